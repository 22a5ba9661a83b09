// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli export and import: files, exit status and the report on stderr.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "cli_support.h"
#include "exchange/channel_csv.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::ShellQuote;
using testing::TempFolder;

// Runs the built tavrik-cli as a child process and checks its exit status, its two output streams
// and the files it leaves. SetUp builds a folder with setting.ini, the shipped language file and
// radio.8Q, and Run points the program at that folder and brings back a Result. The tests then
// read the written files in-process through CTavrikDoc, or compare them byte for byte, so the
// program's own report is not the sole evidence. Export and import share one rule on status: 0 for
// work done, even with rows skipped, 1 for work that failed and 2 for wrong usage.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Copies byte for byte, so carriage returns and NULs survive and the tests can compare whole
// outputs exactly.
std::string AsText(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// GoogleTest makes a new fixture for each test, so a test may overwrite files in its folder
// without disturbing the others.
class CliCsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = folder.Write(
            "setting.ini", "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174/400-480\r\n");
        // The language file the program's folder holds, so that the reports read as shipped.
        const auto english = TempFolder::Read(std::string(TAVRIK_BIN_DIR) + "/english.lang");
        // A fatal failure here ends SetUp and the test body is not run, so a missing language file
        // shows up as itself and not as a series of wrong report texts.
        ASSERT_FALSE(english.empty());
        folder.Write("english.lang", AsText(english));
        // A data file with a repeater channel and a receive-only one beside the defaults.
        CTavrikDoc doc(settings);
        doc.NewDocument();
        // Channel 2's transmit field holds an offset, not a frequency: with shift 1 the export
        // reads it as minus 0.600000 MHz from 145.500000. Tone code 13 comes out as 100.0. The
        // export test looks for exactly these values, so change both together.
        RawEdit(doc)->SetFreqText(2, true, "145.50000");
        RawEdit(doc)->SetFreqText(2, false, "000.60000");
        RawEdit(doc)->SetShift(2, 1);
        RawEdit(doc)->SetToneCode(2, false, 13);
        RawEdit(doc)->SetName(2, EncodeName("RPT"));
        RawEdit(doc)->SetNamePresent(2, 1);
        // Channel 7 has the same shift of 1, but its transmit field equals its receive frequency.
        // Taken as an offset that leaves 0, and the export writes the channel as "off", the
        // receive-only case.
        RawEdit(doc)->SetFreqText(7, true, "162.55000");
        RawEdit(doc)->SetFreqText(7, false, "162.55000");
        RawEdit(doc)->SetShift(7, 1);
        doc.PrepareSave();
        ASSERT_TRUE(doc.Store(folder.File("radio.8Q")));
    }

    // Builds one shell command line, sends both streams to files in the fixture's folder and reads
    // them back once the program has ended. The same two files are used by every run, so a Result
    // keeps copies of their contents. An empty dataFolder means the fixture's own folder; a test
    // passes another one to take setting.ini away.
    Result Run(const std::vector<std::string>& args, const std::string& dataFolder = {}) const {
        std::string command = ShellQuote(std::string(TAVRIK_BIN_DIR) + "/tavrik-cli") +
                              " --folder " +
                              ShellQuote(dataFolder.empty() ? folder.Path() : dataFolder);
        for (const std::string& a : args) {
            // Each argument is quoted by itself, so a path with a space stays one argument and the
            // shell interprets nothing in it.
            command += " " + ShellQuote(a);
        }
        const std::string outPath = folder.File("stdout.txt");
        const std::string errPath = folder.File("stderr.txt");
        command += " >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);
        Result r;
        const int raw = std::system(command.c_str());
        // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512. A command that did not exit normally is reported as -1, which no expected status
        // matches.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = AsText(TempFolder::Read(outPath));
        r.err = AsText(TempFolder::Read(errPath));
        return r;
    }

    TempFolder folder;
    // The path of setting.ini, which documents opened inside the tests use too, so they and the
    // program work from the same model data.
    std::string settings;
};

TEST_F(CliCsvTest, ExportWritesTheListToStdoutOrAFile) {
    CTavrikDoc doc(settings);
    ASSERT_TRUE(doc.Load(folder.File("radio.8Q")));
    // The expected text comes from the library's own export of the same file. The two checks after
    // it pin known rows first; without them an export that was wrong in both places alike would
    // still compare equal.
    const std::string expected = ExportChannelsCsv(doc);
    ASSERT_NE(expected.find("\r\n2,RPT,145.500000,-,0.600000,Tone,100.0"), std::string::npos);
    ASSERT_NE(expected.find("\r\n7,,162.550000,off,"), std::string::npos);

    Result r = Run({"export", folder.File("radio.8Q")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");

    r = Run({"export", folder.File("radio.8Q"), "-o", folder.File("list.csv")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(AsText(TempFolder::Read(folder.File("list.csv"))), expected);
}

TEST_F(CliCsvTest, ExportRefusesMissingAndForeignFiles) {
    // 4144 bytes is the size of a real data file, as the round trip test checks, so this one has
    // to be refused for its content and not for its length.
    folder.Write("foreign.8Q", std::string(4144, 'x'));
    const struct {
        std::vector<std::string> args;
        int status;
        const char* fragment;
    } cases[] = {
        {{"export", folder.File("missing.8Q")}, 1, "cannot open"},
        {{"export", folder.File("foreign.8Q")}, 1, "not a radio program data file"},
        {{"export"}, 2, "usage: tavrik-cli export"},
        {{"export", folder.File("radio.8Q"), "-o", folder.File("no/such/dir/x.csv")},
         1,
         "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        // Standard output stays empty on each failure, so a caller that redirects the list never
        // takes an error message for channel rows.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    }
}

TEST_F(CliCsvTest, ImportStoresTheChannelsAndReportsBadRows) {
    folder.Write("in.csv",
                 "Location,Name,Frequency,Duplex,Offset\n"
                 "2,NEW,440.000000,+,5.000000\n"
                 "3,BAD,600.000000,,0.000000\n"
                 "9,NINE,146.52,,\n");
    const auto original = TempFolder::Read(folder.File("radio.8Q"));
    const Result r = Run(
        {"import", folder.File("radio.8Q"), folder.File("in.csv"), "-o", folder.File("out.8Q")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("line 3: receive frequency 600.000000 MHz is outside"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 channels imported, 1 row skipped"), std::string::npos) << r.err;
    // With -o the input file is only read; its bytes must be the same after the import.
    EXPECT_EQ(TempFolder::Read(folder.File("radio.8Q")), original);

    CTavrikDoc doc(settings);
    ASSERT_TRUE(doc.Load(folder.File("out.8Q")));
    // 440.000000 with "+" and 5.000000 transmits on 445.00000. The old minus shift and 0.6 MHz
    // offset of channel 2 must both be gone for this to hold.
    EXPECT_EQ(doc.Image().GetTransmitText(2), "445.00000");
    EXPECT_EQ(DecodeName(doc.Image().GetName(2).data()), "NEW");
    EXPECT_EQ(doc.Image().GetFreqText(9, true), "146.52000");
    EXPECT_TRUE(doc.Image().IsTxBlank(7));  // not in the list: kept
    EXPECT_TRUE(doc.Image().IsRxEmpty(3));
    // Stored as Save stores: the channel-in-use bitmap covers the imported channel 9.
    EXPECT_EQ(doc.Image()[0x7D1] & 0x01, 0x01);
}

// A long file's report on standard error lists the first issues and counts the rest; the
// summary counts channels stored, however many rows named them.
TEST_F(CliCsvTest, ImportReportOfALongFileIsBounded) {
    std::string rows = "Location,Frequency\n";
    for (int i = 0; i < 3000; ++i) {
        // Even rows are valid and odd rows are refused. As 99 is odd, row i + 99 names the same
        // channel as row i with the other parity, so each channel gets valid rows as well as
        // refused ones: 1500 valid rows cover all 99 channels, and 1500 - 99 = 1401 of them are
        // repeats.
        rows += std::to_string(1 + i % 99) + (i % 2 == 0 ? ",146.52\n" : ",600\n");
    }
    folder.Write("long.csv", rows);
    const Result r = Run(
        {"import", folder.File("radio.8Q"), folder.File("long.csv"), "-o", folder.File("out.8Q")});
    EXPECT_EQ(r.status, 0) << r.err;
    // 100 listed issues, the line that counts the rest and the summary make 102 lines. The rest is
    // 1500 + 1401 - 100 = 2801.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 102) << r.err;
    // 1500 refused rows and 1401 rows that give a channel again, 100 of them listed.
    EXPECT_NE(r.err.find("\n... and 2801 more issues not listed\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n99 channels imported, 1500 rows skipped\n")) << r.err;
}

// Whatever a cell holds, standard error gets the whole report: a NUL in a name is shown
// escaped and the rows after it are still reported, the summary last.
TEST_F(CliCsvTest, ImportReportIsWholeWhateverTheCellsHold) {
    using namespace std::string_literals;
    // The s suffix keeps the text after the NUL; as a plain C string the file would end at "1,A".
    // The second row carries an escape character in its name, but it is refused for its frequency
    // and the name never reaches the report.
    folder.Write("nul.csv", "Location,Name,Frequency\n1,A\0B,146.52\n2,\x1B[2J,600\n3,C,146.52\n"s);
    const Result r = Run(
        {"import", folder.File("radio.8Q"), folder.File("nul.csv"), "-o", folder.File("out.8Q")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so stray control bytes or a lost line would fail. The first row
    // is stored under a shortened name: that is a note, not a skip, and it counts among the 2
    // imported.
    EXPECT_EQ(r.err,
              "line 2: note: name \"A\\0B\" stored as \"A\" (names hold A-Z, 0-9, '-' and space)\n"
              "line 3: receive frequency 600.000000 MHz is outside the radio's range 136.00000 to "
              "479.99500 MHz; row skipped\n"
              "2 channels imported, 1 row skipped\n");
}

// Unlike an import that skips some rows, one that stores no channel at all ends with status 1 and
// writes no output file.
TEST_F(CliCsvTest, ImportFailsWhenNothingCanBeImported) {
    folder.Write("bad.csv", "Location,Frequency\n1,600\n");
    folder.Write("foreign.8Q", std::string(4144, 'x'));
    folder.Write("in.csv", "Location,Frequency\n1,146.52\n");
    // A byte order mark and "Loc" in little-endian UTF-16. The length is given because the text
    // holds NULs: 2 + 3 * 2 = 8 bytes.
    folder.Write("utf16.csv", std::string("\xFF\xFEL\0o\0c\0", 8));
    TempFolder empty;
    const struct {
        std::vector<std::string> args;
        std::string dataFolder;
        int status;
        const char* fragment;
    } cases[] = {
        {{"import", folder.File("radio.8Q"), folder.File("bad.csv"), "-o", folder.File("o.8Q")},
         {},
         1,
         "0 channels imported, 1 row skipped"},
        {{"import", folder.File("missing.8Q"), folder.File("in.csv"), "-o", folder.File("o.8Q")},
         {},
         1,
         "cannot open"},
        {{"import", folder.File("foreign.8Q"), folder.File("in.csv"), "-o", folder.File("o.8Q")},
         {},
         1,
         "not a radio program data file"},
        {{"import", folder.File("radio.8Q"), folder.File("none.csv"), "-o", folder.File("o.8Q")},
         {},
         1,
         "cannot open"},
        {{"import", folder.File("radio.8Q"), folder.File("in.csv")},
         {},
         2,
         "usage: tavrik-cli import"},
        {{"import", folder.File("radio.8Q"), folder.File("utf16.csv"), "-o", folder.File("o.8Q")},
         {},
         1,
         "utf16.csv is UTF-16 text: save the channel list as UTF-8 and import it again"},
        {{"import", folder.File("radio.8Q"), folder.File("in.csv"), "-o", folder.File("o.8Q")},
         empty.Path(),
         1,
         "setting.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        const Result r = Run(c.args, c.dataFolder);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // The cases share one output name, so a file left by one case would also fail those after
        // it.
        EXPECT_FALSE(std::filesystem::exists(folder.File("o.8Q")));
    }
}

TEST_F(CliCsvTest, ExportThenImportGivesTheSameChannels) {
    CTavrikDoc blank(settings);
    blank.NewDocument();
    ASSERT_TRUE(blank.Store(folder.File("blank.8Q")));

    ASSERT_EQ(Run({"export", folder.File("radio.8Q"), "-o", folder.File("list.csv")}).status, 0);
    const Result r = Run(
        {"import", folder.File("blank.8Q"), folder.File("list.csv"), "-o", folder.File("copy.8Q")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The blank file's own channel 1 is overwritten from the list. The report has no notes, so
    // each exported value was taken back unchanged, "off" included.
    EXPECT_EQ(r.err, "3 channels imported\n");

    const auto a = TempFolder::Read(folder.File("radio.8Q"));
    const auto b = TempFolder::Read(folder.File("copy.8Q"));
    // The sizes must be asserted before the comparison: std::equal is given no end for the second
    // file and would read past a shorter one.
    ASSERT_EQ(a.size(), 4144u);
    ASSERT_EQ(b.size(), 4144u);
    // 48 bytes precede the records of 16 bytes each, so record 1 starts at 64 and record 99 ends
    // before 1648. Bytes outside that range are not compared, as the channel list does not carry
    // them.
    const size_t channels = 48 + 16, end = 48 + 16 * 100;  // records 1 to 99
    EXPECT_TRUE(std::equal(a.begin() + channels, a.begin() + end, b.begin() + channels));
}

// A list of a radio that counts from 0, placed by --at and --first-empty, and tried with
// --dry-run first.
TEST_F(CliCsvTest, ImportPlacesTheListWhereAskedAndADryRunWritesNothing) {
    // Semicolons separate the cells here because the frequencies use a decimal comma: "146,52"
    // must be read as 146.52.
    folder.Write("zero.csv", "Location;Name;Frequency\n0;A;146,52\n1;B;146,54\n2;C;146,56\n");
    const std::string radio = folder.File("radio.8Q"), list = folder.File("zero.csv"),
                      out = folder.File("out.8Q");
    const auto original = TempFolder::Read(radio);
    const struct {
        const char* label;
        std::vector<std::string> options;
        std::vector<int> channels;  // where A, B and C land; empty: nothing written
    } cases[] = {
        {"at 10", {"--at", "10"}, {10, 11, 12}},
        // Channels 1, 2 and 7 are programmed.
        {"first empty", {"--first-empty"}, {3, 4, 5}},
        {"at 97 fills up to 99", {"--at", "97"}, {97, 98, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case wrote this file; left in place, it would make the dry run look as if
        // it had written something.
        std::filesystem::remove(out);
        std::vector<std::string> args = {"import", radio, list};
        args.insert(args.end(), c.options.begin(), c.options.end());

        std::vector<std::string> dry = args;
        dry.push_back("--dry-run");
        const Result tried = Run(dry);
        EXPECT_EQ(tried.status, 0) << tried.err;
        // A dry run puts its report on standard output, while the real import below puts the same
        // summary line on standard error.
        EXPECT_EQ(tried.out, "3 channels imported\ndry run: nothing written\n");
        EXPECT_EQ(tried.err, "");
        EXPECT_FALSE(std::filesystem::exists(out));

        args.insert(args.end(), {"-o", out});
        const Result r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "3 channels imported\n");
        CTavrikDoc doc(settings);
        ASSERT_TRUE(doc.Load(out));
        const char* names[] = {"A", "B", "C"};
        const char* rx[] = {"146.52000", "146.54000", "146.56000"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(DecodeName(doc.Image().GetName(c.channels[i]).data()), names[i]);
            EXPECT_EQ(doc.Image().GetFreqText(c.channels[i], true), rx[i]);
        }
        // None of the placements touches channel 2, so its name must survive each of them.
        EXPECT_EQ(DecodeName(doc.Image().GetName(2).data()), "RPT");
    }
    EXPECT_EQ(TempFolder::Read(radio), original);

    // At its Locations the row numbered 0 is refused and says how to place the list.
    const Result located = Run({"import", radio, list, "--dry-run", "-o", out});
    EXPECT_EQ(located.status, 0) << located.err;
    EXPECT_NE(located.out.find("line 2: Location 0: this radio's channels are numbered from 1"),
              std::string::npos)
        << located.out;
    EXPECT_NE(located.out.find("2 channels imported, 1 row skipped\ndry run: nothing written\n"),
              std::string::npos)
        << located.out;
    EXPECT_EQ(TempFolder::Read(radio), original);
}

TEST_F(CliCsvTest, ImportRefusesPlacementsItCannotKeep) {
    folder.Write("in.csv", "Location,Frequency\n1,146.52\n2,146.54\n");
    const std::string radio = folder.File("radio.8Q"), list = folder.File("in.csv"),
                      out = folder.File("o.8Q");
    // --at takes 1 to 99 and cannot be combined with --first-empty or --stock; breaking that is
    // wrong usage, status 2. A valid start with too little room is a failure, status 1: two rows
    // from 99 would need channel 100, and the row that does fit is not stored either.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* fragment;
    } cases[] = {
        {{"import", radio, list, "--at", "0", "-o", out}, 2, "usage: tavrik-cli import"},
        {{"import", radio, list, "--at", "100", "-o", out}, 2, "usage: tavrik-cli import"},
        {{"import", radio, list, "--at", "x", "-o", out}, 2, "usage: tavrik-cli import"},
        {{"import", radio, list, "--at", "5", "--first-empty", "-o", out},
         2,
         "usage: tavrik-cli import"},
        {{"import", radio, "--stock", "calling", "--at", "5", "-o", out},
         2,
         "usage: tavrik-cli import"},
        {{"import", radio, list, "--at", "99", "-o", out},
         1,
         "from channel 99 there is room for 1 (the last is 99); nothing imported"},
        {{"import", radio, list, "--at", "99", "--dry-run"}, 1, "tavrik-cli: nothing imported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        // Both streams are searched together, since a dry run and a real import do not report on
        // the same one.
        EXPECT_NE((r.out + r.err).find(c.fragment), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(CliCsvTest, HelpDescribesEachCommand) {
    for (const char* command : {"export", "import"}) {
        SCOPED_TRACE(command);
        const Result r = Run({command, "--help"});
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can match only at the start, so the usage line has to come first.
        // Help that was asked for goes to standard output with status 0, unlike the usage text
        // after a wrong command line.
        EXPECT_EQ(r.out.rfind(std::string("usage: tavrik-cli ") + command, 0), 0u) << r.out;
    }
    const Result overview = Run({"--help"});
    EXPECT_NE(overview.out.find("export"), std::string::npos);
    EXPECT_NE(overview.out.find("import"), std::string::npos);
}

}  // namespace
}  // namespace tavrik
