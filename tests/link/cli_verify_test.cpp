// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli write --verify and --backup-first against the virtual radio: a radio that
// acknowledges a block but keeps another byte is caught and named, and a radio that
// cannot be read for the backup is never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../cli/cli_support.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::Sim;
using testing::TempDir;

class CliVerifyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::WriteSettings(dir, 1, "0", {});
        // Of the file's model, so that the write may follow the read before it.
        const std::string held = testing::SoundFile(dir / "setting.ini");
        radio.assign(held.begin() + 48, held.begin() + 48 + 2048);
        testing::WriteFile(dir / "radio.8Q", held);
        // A new document: every option holds a value in range, so a changed byte shows.
        ASSERT_EQ(Cli({"new", "-o", dir / "in.8Q"}).status, 0);
    }
    void StartSim(std::vector<std::string> options) {
        std::vector<std::string> args = {"--no-pacing",    "--load", dir / "radio.8Q", "--save",
                                         dir / "saved.8Q", "--log",  dir / "sim.log"};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<Sim>(args);
        ASSERT_FALSE(sim->device().empty());
        testing::WriteSettings(dir, 1, "0", {{1, sim->device()}});
    }
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        return testing::RunCli(args);
    }
    std::vector<std::filesystem::path> Backups() {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(
                 std::filesystem::path(dir / "data") / "tavrik" / "backups", ec)) {
            found.push_back(e.path());
        }
        return found;
    }

    TempDir dir;
    std::vector<uint8_t> radio;
    std::unique_ptr<Sim> sim;
};

TEST_F(CliVerifyTest, AReadBackThatDiffersIsNamedAndHasItsOwnExitCode) {
    struct Case {
        const char* corrupt;  // --corrupt-store of the radio, or "" for a sound one
        int status;
        const char* named;  // what the last line must name
    };
    const Case cases[] = {
        {"", 0, ""},
        // Each area named by what it means: an option, an FM preset, and a byte of an
        // empty channel's record, which has no value to show, by the field of the record
        // it holds and its address.
        {"0x7C2:9", 9, "option squelch: 5 -> 9"},
        {"0x7F0", 9, "FM preset 9"},
        {"0x3C", 9, "channel 3 name (byte 0x03C): FF -> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corrupt);
        sim.reset();
        StartSim(*c.corrupt ? std::vector<std::string>{"--corrupt-store", c.corrupt}
                            : std::vector<std::string>{});
        // The sessions counted are the write's and its read-back's.
        const CliResult r =
            Cli({"write", "--verify", "--no-backup", "--no-backup-first", dir / "in.8Q"});
        EXPECT_EQ(r.status, c.status) << r.err;
        // The read-back is a session of its own, wake-up and all.
        EXPECT_EQ(testing::CountLog(dir / "sim.log", "wake"), 2) << ReadFile(dir / "sim.log");
        if (c.status != 0) {
            // One sentence, as the window shows it.
            EXPECT_EQ(r.LastLine().rfind("tavrik-cli: Verification failed: the radio does not "
                                         "hold what was written (written -> read back): ",
                                         0),
                      0u)
                << r.LastLine();
            EXPECT_NE(r.LastLine().find(c.named), std::string::npos) << r.LastLine();
            EXPECT_TRUE(r.LastLine().ends_with(" (1 in all).")) << r.LastLine();
        }
    }
}

TEST_F(CliVerifyTest, AReadBackThatFailsTellsThatTheWriteWentThrough) {
    // Reads of block 0x0200 go unanswered; the write before them does not read at all, and
    // neither may a read before the write.
    StartSim({"--drop-block", "0x0200"});
    const CliResult r =
        Cli({"write", "--verify", "--no-backup", "--no-backup-first", dir / "in.8Q"});
    EXPECT_EQ(r.status, 9) << r.err;
    EXPECT_EQ(testing::CountLog(dir / "sim.log", "wake"), 2) << ReadFile(dir / "sim.log");
    EXPECT_EQ(r.LastLine(),
              "tavrik-cli: Verification failed: the write went through, but reading the radio "
              "back failed: reading failed at block 0x0200.");
}

TEST_F(CliVerifyTest, WithoutVerifyTheSameRadioPassesAfterOneSession) {
    StartSim({"--corrupt-store", "0x7C2:9"});
    const CliResult r = Cli({"write", "--no-backup", "--no-backup-first", dir / "in.8Q"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::CountLog(dir / "sim.log", "wake"), 1);
}

TEST_F(CliVerifyTest, BackupFirstKeepsWhatTheRadioHeldOrWritesNothing) {
    StartSim({});
    CliResult r = Cli({"write", "--backup-first", "--no-backup", dir / "in.8Q"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto kept = Backups();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].filename().string().find("_read_"), std::string::npos);
    EXPECT_EQ(ReadFile(kept[0]).substr(48, 2048), std::string(radio.begin(), radio.end()));

    // A radio that cannot be read: nothing is sent to it.
    sim.reset();
    StartSim({"--drop-block", "0x0100"});
    r = Cli({"write", "--backup-first", dir / "in.8Q"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.LastLine(),
              "tavrik-cli: nothing was written: the radio could not be read for the backup first");
    EXPECT_EQ(testing::CountLog(dir / "sim.log", "write"), 0) << ReadFile(dir / "sim.log");
}

}  // namespace
}  // namespace tavrik
