// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli new and show, run as the built program against a scratch folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::TempFolder;

// Runs the command line through the shell and checks what it prints and the files it leaves. A
// fresh folder gets the settings below before each test, and the program is pointed at that
// folder. Where a test needs a particular image, it builds one in process with CTavrikDoc from the
// same settings, then stores it for show to read or compares its bytes with what new wrote. Each
// run overwrites the same two capture files, which are read into the result before the next run
// starts.
const char kSettings[] =
    "[setup]\nname=1\n[ModelInfo]\n"
    "data0=6013401700000000\nFreq0=136-174MHz\n"
    "data1=0040004700000000\nFreq1=400-470MHz\n"
    "data2=6013401700400048\nFreq2=136-174/400-480MHz\n";

// status is the exit code, or -1 when the program did not exit normally, so a crash never passes
// for 0.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class CliNewShowTest : public ::testing::Test {
  protected:
    void SetUp() override { folder.Write("setting.ini", kSettings); }

    // The arguments go to the shell as they stand, so callers put their own single quotes around
    // paths.
    CliRun Cli(const std::string& arguments) {
        const std::string out = folder.File("stdout.txt");
        const std::string err = folder.File("stderr.txt");
        const std::string command = std::string("'") + TAVRIK_BIN_DIR + "/tavrik-cli' --folder '" +
                                    folder.Path() + "' " + arguments + " >'" + out + "' 2>'" + err +
                                    "'";
        const int raw = std::system(command.c_str());
        CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
        return run;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts line ends, not lines: a message without its final newline counts as 0, so expecting 1
    // also checks that the newline is there.
    static int Lines(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    TempFolder folder;
};

TEST_F(CliNewShowTest, NewWritesTheStartUpDocumentAsSaveDoes) {
    const std::string path = folder.File("new.8Q");
    const CliRun run = Cli("new -o '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The same steps in process, with the same settings, give the image to compare with. The
    // header in front of it is not compared.
    CTavrikDoc expected(folder.File("setting.ini"));
    expected.NewDocument();
    expected.PrepareSave();
    const auto bytes = TempFolder::Read(path);
    // The size must be asserted first, since the comparisons below step into the buffer by fixed
    // offsets.
    ASSERT_EQ(bytes.size(), size_t{kFileSize});
    EXPECT_TRUE(
        std::equal(expected.Image().begin(), expected.Image().end(), bytes.begin() + kHeaderSize));
    EXPECT_EQ(bytes[kHeaderSize + 0x7D0], 0x01);  // channel 1 in the in-use bitmap
}

TEST_F(CliNewShowTest, NewWithAModelStartsFromAClearedImage) {
    const std::string path = folder.File("m1.8Q");
    ASSERT_EQ(Cli("new --model 1 -o '" + path + "'").status, 0);
    const auto bytes = TempFolder::Read(path);
    ASSERT_EQ(bytes.size(), size_t{kFileSize});
    const std::vector<unsigned char> band(bytes.begin() + kHeaderSize + 0x780,
                                          bytes.begin() + kHeaderSize + 0x788);
    // The first four bytes of data1 in the settings, 00 40 00 47, are expected in the last four
    // places, and its zero half in front of them.
    EXPECT_EQ(band, (std::vector<unsigned char>{0, 0, 0, 0, 0x00, 0x40, 0x00, 0x47}));

    const CliRun show = Cli("show '" + path + "'");
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("Model             1  400-470MHz\n"), std::string::npos) << show.out;
    // The upper limit is shown 5 kHz below the band edge: 470 MHz becomes 469.99500.
    EXPECT_NE(show.out.find("400.00000 to 469.99500 MHz"), std::string::npos);
    EXPECT_NE(show.out.find("\n1     400.00000  400.00000  off     off     wide      high\n"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("\nB     400.00000"), std::string::npos);
    EXPECT_NE(show.out.find("\nA     -\n"), std::string::npos);
}

TEST_F(CliNewShowTest, ShowListsChannelsOptionsAndPresets) {
    CTavrikDoc doc(folder.File("setting.ini"));
    doc.NewDocument();
    // Clears the start-up contents before the model is chosen, so what show prints comes from the
    // model and the edits below.
    doc.DeleteContents();
    doc.SelectModel(2);
    RawEdit(doc)->SetFreqText(3, true, "145.00000");
    RawEdit(doc)->SetFreqText(3, false, "000.60000");
    // With shift 1 the second frequency is an offset to subtract: 145.00000 - 0.60000 gives the
    // 144.40000 expected in the transmit column.
    RawEdit(doc)->SetShift(3, 1);
    RawEdit(doc)->SetToneCode(3, true, 9);
    RawEdit(doc)->SetToneCode(3, false, 51);
    RawEdit(doc)->SetWide(3, 0);
    RawEdit(doc)->SetHighPower(3, 0);
    RawEdit(doc)->SetName(3, EncodeName("rpt1"));
    RawEdit(doc)->SetFreqText(7, true, "433.50000");
    RawEdit(doc)->SetFreqText(7, false, "433.50000");  // receive only
    RawEdit(doc)->SetToneCode(7, true, 200);
    // Above the highest level show prints: 12 is expected to come out as 9.
    RawEdit(doc)->SetSquelch(12);
    RawEdit(doc)->SetTxLimit(0);
    RawEdit(doc)->SetKeyBeep(1);
    RawEdit(doc)->SetPriorityChannel(3);
    // These words hold tenths of a MHz above 65 MHz: 225 gives 87.5, shown as 87M5, and 430 gives
    // 108.0. The word 0xFFFF marks an empty preset, shown as a dash.
    RawEdit(doc)->SetWordBE(1996, 1, 225);
    RawEdit(doc)->SetWordBE(2016, 15, 430);
    RawEdit(doc)->SetWordBE(2016, 2, 0xFFFF);
    const std::string path = folder.File("prog.8Q");
    ASSERT_TRUE(doc.Store(path));

    const CliRun run = Cli("show '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    // The newlines at both ends of the channel rows pin the whole line, so a shifted column fails.
    // Only channels 3 and 7 are edited above, so the count of 3 includes one that was there
    // before. Channel 7 has a dash for its transmit tone, not "off", because it does not transmit.
    const char* expected[] = {
        "Model             2  136-174/400-480MHz\n",
        "Frequency limits  136.00000 to 479.99500 MHz\n",
        "Gap between bands 174.00000 to 400.00000 MHz\n",
        "  Squelch level      9\n",
        "  TX time limit      off\n",
        "  Key beep           on\n",
        "  Priority channel   3\n",
        "\n3     145.00000  144.40000  88.5    D023N   narrow    low   \"RPT1\"\n",
        "\n7     433.50000  -          D261I   -       wide      high\n",
        "(3 of 99 channels programmed)\n",
        "FM radio          87M5\n",
        "     2  -\n",
        "    15  108M0\n",
    };
    for (const char* line : expected) {
        EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
    }
}

// What a file or a user's text files hold cannot garble the tables: names keep their
// trailing blanks inside quotes, bytes a terminal would act on are written \xNN, and a cell
// wider than its column widens the column for every row instead of pushing one row out.
TEST_F(CliNewShowTest, ShowKeepsNamesAndColumnsWhateverTheBytesHold) {
    // Replaces the settings from SetUp with a model name that holds an escape byte.
    folder.Write("setting.ini",
                 "[setup]\nname=1\n[ModelInfo]\ndata0=6013401700000000\nFreq0=136-174\x1b[2JMHz\n");
    folder.Write("english.lang", "[Step]\n0=\xE6\xAD\xA5\xE8\xBF\x9B\n1=5K\x07\n");
    CTavrikDoc doc(folder.File("setting.ini"));
    doc.NewDocument();
    RawEdit(doc)->SetName(1, EncodeName("AB  "));  // channel 1 of a new document
    RawEdit(doc)->SetFreqText(5, true, "145.00000");
    RawEdit(doc)->SetShift(5, 1);
    {
        RawEdit edit(doc);
        for (int b = 0; b < 4; ++b) {
            // Channel records are 16 bytes long, so this fills bytes 85 to 88 of the image, the
            // offset of channel 5. The shift of 1 set above makes it subtract from 145 MHz.
            edit[16 * 5 + 5 + b] = 0x99;  // an offset no editor writes: below 0 MHz
        }
    }
    // Selects step 1, whose label in english.lang ends in a control byte, so that the label
    // reaches the output.
    RawEdit(doc)->SetStep(kVfoA, 1);
    const std::string path = folder.File("odd.8Q");
    ASSERT_TRUE(doc.Store(path));

    const CliRun run = Cli("show '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    for (char c : out) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 labels, would
        // otherwise be negative and fail. Newline is the one control byte below 0x20 let through,
        // so tabs fail too.
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c) << "\n" << out;
    }
    EXPECT_NE(out.find("136-174\\x1B[2JMHz"), std::string::npos) << out;
    EXPECT_NE(out.find(" \"AB  \"\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 1 (5K\\x07)\n"), std::string::npos) << out;

    // In each table the bandwidth column starts at the same place on every line.
    std::stringstream lines(out);
    std::vector<size_t> vfo, channels;
    bool inChannels = false;
    for (std::string line; std::getline(lines, line);) {
        // Stays true from the channel header onwards, which sends every later match to the channel
        // list and earlier ones to the VFO list.
        inChannels = inChannels || line.rfind("Ch ", 0) == 0;
        for (const char* word : {"Bandwidth", " wide ", " narrow "}) {
            if (const size_t at = line.find(word); at != std::string::npos) {
                (inChannels ? channels : vfo).push_back(at + (word[0] == ' ' ? 1 : 0));
            }
        }
    }
    // The sizes are asserted before indexing, and they also show that no row was missed.
    ASSERT_EQ(vfo.size(), 2u) << out;       // header, VFO A
    ASSERT_EQ(channels.size(), 3u) << out;  // header, channels 1 and 5
    EXPECT_EQ(vfo[1], vfo[0]) << out;
    EXPECT_EQ(std::count(channels.begin(), channels.end(), channels[0]), 3) << out;
}

TEST_F(CliNewShowTest, BadFilesGiveOneLineOnStderr) {
    CTavrikDoc doc(folder.File("setting.ini"));
    doc.NewDocument();
    ASSERT_TRUE(doc.Store(folder.File("good.8Q")));
    const auto good = TempFolder::Read(folder.File("good.8Q"));
    folder.Write("short.8Q", std::string(good.begin(), good.begin() + 100));
    // As long as a real file but with the wrong content, so a check of the length alone would let
    // it through.
    folder.Write("foreign.8Q", std::string(kFileSize, 'x'));

    for (const char* name : {"missing.8Q", "short.8Q", "foreign.8Q"}) {
        const CliRun run = Cli(std::string("show '") + folder.File(name) + "'");
        EXPECT_NE(run.status, 0) << name;
        EXPECT_EQ(run.out, "") << name;
        EXPECT_EQ(Lines(run.err), 1) << name << ": " << run.err;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    }
}

TEST_F(CliNewShowTest, UsageErrors) {
    const std::string out = folder.File("x.8Q");
    // The settings define models 0 to 2, which makes 3 the first number out of range. The case
    // with an extra word is otherwise valid, so it shows that the arguments are checked before
    // anything is written.
    struct Case {
        std::string arguments;
    } cases[] = {
        {"new"},
        {"new --model 3 -o '" + out + "'"},
        {"new --model one -o '" + out + "'"},
        {"new --model -1 -o '" + out + "'"},
        {"new -o '" + out + "' extra"},
        {"new -o '" + folder.File("no/such/dir.8Q") + "'"},
        {"show"},
        {"show a.8Q b.8Q"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_EQ(Lines(run.err), 1) << c.arguments << ": " << run.err;
    }
    // Checked after the whole loop: none of the refused commands may have left the output file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // Comes last because the cases above need the settings in place to fail for their own reasons.
    std::filesystem::remove(folder.File("setting.ini"));
    const CliRun noSettings = Cli("new -o '" + out + "'");
    EXPECT_NE(noSettings.status, 0);
    EXPECT_NE(noSettings.err.find("setting.ini"), std::string::npos);
}

// Help that was asked for is a success and goes to stdout, unlike the usage errors, which are
// expected on stderr.
TEST_F(CliNewShowTest, HelpForEachCommand) {
    for (const char* command : {"new", "show"}) {
        const CliRun run = Cli(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(std::string("usage: tavrik-cli ") + command), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrik
