// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli diff and backups, and the backups that read and write leave, against files
// and the virtual radio; a radio that acknowledges a block but keeps another byte is
// found by reading it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../link/link_harness.h"
#include "cli_support.h"
#include "exchange/backups.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

using testing::ReadFile;
using testing::ShellQuote;
using testing::Sim;
using testing::TempDir;

// A run of the command line with its stdout, where diff prints.
struct CliRun {
    // Stays -1 when the program did not exit normally, which no expected status equals.
    int status = -1;
    std::string out;
    std::string err;
};

// Gives a test its own scratch folder and points XDG_DATA_HOME into it; the programs started from
// here inherit the variable and so keep their backups away from the user's. Tests that need a
// radio start the simulator themselves.
class CliDiffBackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        backupFolder = dir / "data/tavrik/backups";
        testing::WriteSettings(dir, 1, "0", {});
    }
    // Starts a simulated radio loaded with the image file in load; the caller's options follow the
    // fixed ones. ASSERT needs a void function, so callers take the port from sim->device()
    // afterwards instead of from a return value.
    void StartSim(std::vector<std::string> options, const std::string& load) {
        std::vector<std::string> args = {"--no-pacing", "--load", load};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<Sim>(args);
        ASSERT_FALSE(sim->device().empty());
    }
    CliRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        const std::string errFile = dir / "stderr.txt";
        // stdout through the harness pipe, stderr to a file.
        std::string command = ShellQuote(testing::BinPath("tavrik-cli"));
        for (const std::string& a : args) {
            command += " " + ShellQuote(a);
        }
        command += " 2>" + ShellQuote(errFile);
        CliRun r;
        FILE* pipe = popen(command.c_str(), "r");
        char buf[4096];
        size_t n = 0;
        // Reads until the program's stdout ends; closing the pipe earlier would lose output and
        // could end the program by SIGPIPE.
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
            r.out.append(buf, n);
        }
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Complete now that pclose has waited for the program.
        r.err = ReadFile(errFile);
        return r;
    }
    // Stores the image as a data file in the scratch folder and returns its path for the command
    // line.
    std::string File(const std::string& name, const RadioImage& image) {
        std::vector<uint8_t> bytes(image.begin(), image.end());
        testing::WriteFile(dir / name, testing::DataFile(bytes));
        return dir / name;
    }
    // One programmed channel in an image otherwise filled with 0xFF: receive 145.50000, transmit
    // 145.50000 - 0.60000 = 144.90000, squelch 2. The diffs below quote these values, and FF is
    // what a byte outside the fields shows.
    static RadioImage Programmed() {
        RadioImage image;
        image.MutableBytes().fill(0xFF);
        image.ResetRecordFields(1);
        image.SetFreqText(1, true, "145.50000");
        image.SetFreqText(1, false, "000.60000");
        image.SetShift(1, 1);
        image.SetSquelch(2);
        image.UpdateImageIndexes();
        return image;
    }

    TempDir dir;
    std::string backupFolder;
    // Declared after dir, so destroyed before it: the folder outlives the simulator that uses
    // files in it.
    std::unique_ptr<Sim> sim;
};

TEST_F(CliDiffBackupTest, DiffOfFilesNamesFieldsAndExitsByTheResult) {
    const RadioImage base = Programmed();
    RadioImage changed = base;
    // The offset stays stored as 0.60000, so one edit moves two lines of the diff: transmit goes
    // from 144.90000 to 146.00000 - 0.60000 = 145.40000.
    changed.SetFreqText(1, true, "146.00000");
    changed.SetSquelch(4);
    changed.MutableBytes()[0x900] = 0x42;  // beyond the radio's bytes: a file diff sees it
    const std::string a = File("a.8Q", base);
    const std::string b = File("b.8Q", changed);
    testing::WriteFile(dir / "short.8Q", testing::DataFile({}).substr(0, 100));

    // Status 0 means equal, 1 different, 2 wrong usage and 3 a file that cannot be read as a data
    // file. Comparing two files takes no --trace, and in the failing cases stdout stays empty.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"diff", a, a}, 0, ""},
        {{"diff", a, b},
         1,
         "channel 1 receive frequency: 145.50000 -> 146.00000\n"
         "channel 1 transmit frequency: 144.90000 -> 145.40000\n"
         "option squelch: 2 -> 4\n"
         "byte 0x900: FF -> 42\n"},
        {{"diff", a}, 2, ""},
        {{"diff", a, b, b}, 2, ""},
        {{"diff", "--bogus", a, b}, 2, ""},
        {{"diff", "--trace", dir / "t.txt", a, b}, 2, ""},
        {{"diff", a, dir / "missing.8Q"}, 3, ""},
        {{"diff", dir / "short.8Q", a}, 3, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.size() << " " << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // Comparing files is no transfer: it leaves no backup.
    EXPECT_FALSE(std::filesystem::exists(backupFolder));
}

TEST_F(CliDiffBackupTest, ReadAndWriteKeepBackupsUnlessToldNot) {
    const std::string radio = File("radio.8Q", Programmed());
    StartSim({}, radio);
    // The backups counted are those of the transfers themselves, not of a read before a
    // write.
    ASSERT_EQ(Cli({"read", "--port", sim->device(), "-o", dir / "out.8Q"}).status, 0);
    ASSERT_EQ(Cli({"write", "--no-backup-first", "--port", sim->device(), dir / "out.8Q"}).status,
              0);
    ASSERT_EQ(Cli({"read", "--no-backup", "--port", sim->device(), "-o", dir / "o2.8Q"}).status, 0);
    ASSERT_EQ(
        Cli({"write", "--no-backup", "--no-backup-first", "--port", sim->device(), dir / "out.8Q"})
            .status,
        0);

    const std::vector<backups::Entry> list = backups::List(backupFolder);
    ASSERT_EQ(list.size(), 2u);
    int reads = 0;
    for (const backups::Entry& e : list) {
        reads += e.direction == backups::Direction::Read ? 1 : 0;
        EXPECT_EQ(e.channels, 1);
        EXPECT_EQ(e.port, backups::SafePortName(sim->device()));
        // Each is a complete data file of the image that went over the line.
        const std::string bytes = ReadFile(e.path);
        ASSERT_EQ(bytes.size(), 4144u);
        EXPECT_EQ(bytes.substr(48, 2048), ReadFile(dir / "out.8Q").substr(48, 2048));
    }
    EXPECT_EQ(reads, 1);

    const CliRun listed = Cli({"backups"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find(" read "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(" write "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(list[0].fileName), std::string::npos) << listed.out;
}

TEST_F(CliDiffBackupTest, ABackupThatCannotBeStoredDoesNotFailTheTransfer) {
    const std::string radio = File("radio.8Q", Programmed());
    StartSim({}, radio);
    // A file where the data folder should be.
    testing::WriteFile(dir / "data", "in the way");
    // The folders for the backup cannot be made below a plain file. The read itself still has to
    // succeed, with a warning and a full output file.
    const CliRun r = Cli({"read", "--port", sim->device(), "-o", dir / "out.8Q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: the backup could not be stored"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.8Q").size(), 4144u);
}

TEST_F(CliDiffBackupTest, DiffWithTheRadioReadsWithoutChangingEither) {
    const RadioImage inRadio = Programmed();
    RadioImage file = inRadio;
    file.SetSquelch(7);
    const std::string radioFile = File("radio.8Q", inRadio);
    const std::string fileToWrite = File("file.8Q", file);
    const std::string before = ReadFile(fileToWrite);
    // --save makes the simulator write out the image it holds, which is compared below with the
    // one it was loaded with.
    StartSim({"--save", dir / "saved.8Q"}, radioFile);

    CliRun r = Cli({"diff", "--port", sim->device(), fileToWrite});
    EXPECT_EQ(r.status, 1) << r.err;
    // The radio is the left side and the file the right one.
    EXPECT_EQ(r.out, "option squelch: 2 -> 7\n");
    EXPECT_EQ(ReadFile(fileToWrite), before);
    EXPECT_EQ(ReadFile(dir / "saved.8Q").substr(48, 2048), ReadFile(radioFile).substr(48, 2048));

    r = Cli({"diff", "--port", sim->device(), radioFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CliDiffBackupTest, AStoreTheRadioAcknowledgedButGotWrongIsFoundByReadingBack) {
    const RadioImage image = Programmed();
    const std::string file = File("file.8Q", image);
    const std::string blank = File("blank.8Q", RadioImage());
    const struct {
        std::string option;
        std::string expected;
    } cases[] = {
        // The radio's side is the old one. The squelch byte kept as 9: an option the user
        // knows.
        {"0x7C2:9", "option squelch: 9 -> 2\n"},
        // The first byte of channel 1's frequency inverted.
        {"0x10",
         "channel 1 receive frequency: 145.500ff -> 145.50000\n"
         "channel 1 transmit frequency: 000.85500 -> 144.90000\n"},
        // A byte no field uses.
        {"0x700:0x00", "byte 0x700: 00 -> FF\n"},
    };
    for (const auto& c : cases) {
        StartSim({"--corrupt-store", c.option}, blank);
        // A blank radio has no model: the file's goes into it unchecked.
        ASSERT_EQ(Cli({"write", "--no-backup", "--no-backup-first", "--port", sim->device(), file})
                      .status,
                  0)
            << c.option;
        const CliRun r = Cli({"diff", "--no-backup", "--port", sim->device(), file});
        EXPECT_EQ(r.status, 1) << c.option << r.err;
        EXPECT_EQ(r.out, c.expected) << c.option;
        sim.reset();
    }
}

}  // namespace
}  // namespace tavrik
