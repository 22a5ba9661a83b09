// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli read and write on several virtual radios at once, and write --watch taking
// radios as they appear: a failing radio never stops or spoils the others, each good
// radio holds the image, one device never gets two transfers, and Ctrl+C ends the watch
// with a count.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "link_harness.h"

namespace tavrik {
namespace {

using testing::Child;
using testing::ReadFile;
using testing::Sim;
using testing::TempDir;

namespace fs = std::filesystem;

// The CLI with stdout and stderr on one pipe: summary lines, log lines and messages in
// the order they were written.
Child SpawnCli(const std::vector<std::string>& args) {
    return Child::Spawn(testing::BinPath("tavrik-cli"), args, {STDOUT_FILENO, STDERR_FILENO});
}

struct Output {
    int status = -1;
    std::string text;
    bool Has(const std::string& part) const { return text.find(part) != std::string::npos; }
    int Lines(const std::string& part) const {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

class CliFleetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        testing::WriteSettings(dir, 1, "0", {});
        ASSERT_EQ(Run({"new", "-o", dir / "in.8Q"}).status, 0);
        image = ReadFile(dir / "in.8Q").substr(48, 2048);
    }

    // Radio n (1-based) on port n, saving into saved<n>.8Q and logging into sim<n>.log.
    void StartSims(const std::vector<std::vector<std::string>>& faults) {
        std::map<int, std::string> ports;
        for (size_t i = 0; i < faults.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            std::vector<std::string> args = {"--no-pacing",
                                             "--load",
                                             dir / ("radio" + n + ".8Q"),
                                             "--save",
                                             dir / ("saved" + n + ".8Q"),
                                             "--log",
                                             dir / ("sim" + n + ".log")};
            testing::WriteFile(dir / ("radio" + n + ".8Q"),
                               testing::DataFile(testing::RandomBytes(2048, 40 + i)));
            args.insert(args.end(), faults[i].begin(), faults[i].end());
            sims.push_back(std::make_unique<Sim>(args));
            ASSERT_FALSE(sims.back()->device().empty());
            ports[static_cast<int>(i + 1)] = sims.back()->device();
        }
        testing::WriteSettings(dir, 1, "0", ports);
    }

    Output Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        Child c = SpawnCli(args);
        Output o;
        o.text = c.ReadAll(60000);
        o.status = c.Wait(60000);
        c.Kill();
        return o;
    }

    std::string Radio(int n) {
        return ReadFile(dir / ("saved" + std::to_string(n) + ".8Q")).substr(48, 2048);
    }

    int BackupsNamed(const std::string& part) { return testing::BackupsNamed(dir / "data", part); }

    TempDir dir;
    std::string image;
    std::vector<std::unique_ptr<Sim>> sims;
};

TEST_F(CliFleetTest, OneFailingRadioLeavesTheOthersWrittenAndSetsTheExitStatus) {
    struct Case {
        const char* what;
        std::vector<std::string> fault;  // of the second radio
        bool missing;                    // the second port leads to no device at all
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"a block not acknowledged", {"--no-ack", "0x0100"}, false, 7, "may now hold a mix"},
        {"a port with no device", {}, true, 4, "no such device"},
        {"a stored byte that differs", {"--corrupt-store", "0x7C2:9"}, false, 9, "squelch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sims.clear();
        std::error_code ec;
        fs::remove_all(fs::path(dir / "data"), ec);
        StartSims({{}, c.fault, {}});
        if (c.missing) {
            testing::WriteSettings(
                dir, 1, "0",
                {{1, sims[0]->device()}, {2, dir / "unplugged"}, {3, sims[2]->device()}});
        }
        const Output o = Run({"write", "--verify", "-p", "1", "-p", "2", "-p", "3", dir / "in.8Q"});
        EXPECT_EQ(o.status, c.status) << o.text;
        EXPECT_EQ(o.Lines("COM1 (" + sims[0]->device() + "): done in "), 1) << o.text;
        EXPECT_EQ(o.Lines("COM3 (" + sims[2]->device() + "): done in "), 1) << o.text;
        EXPECT_EQ(o.Lines("COM2 ("), 1) << o.text;
        EXPECT_TRUE(o.Has("): failed after ")) << o.text;
        EXPECT_TRUE(o.Has(c.reason)) << o.text;
        EXPECT_EQ(Radio(1), image);
        EXPECT_EQ(Radio(3), image);
        // A backup for each radio that took the image, none for the one that failed.
        EXPECT_EQ(BackupsNamed("_write_COM1"), 1);
        EXPECT_EQ(BackupsNamed("_write_COM2"), 0);
        EXPECT_EQ(BackupsNamed("_write_COM3"), 1);
    }
}

TEST_F(CliFleetTest, OneDeviceNeverGetsTwoTransfers) {
    StartSims({{}, {}});
    const std::string first = sims[0]->device();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {"a port twice in a write", {"write", "-p", "1", "-p", "1", dir / "in.8Q"}, "given twice"},
        {"one device by its number and by its path",
         {"write", "-p", "1", "-p", first, dir / "in.8Q"},
         "leads to a device given before"},
        {"a port twice in a read",
         {"read", "-p", "2", "-p", "1", "-p", "2", "-o", dir / "out"},
         "given twice"},
        {"a port given to --watch", {"write", "--watch", "-p", "1", dir / "in.8Q"}, "--watch"},
        {"--trace with several ports",
         {"write", "-p", "1", "-p", "2", "--trace", dir / "t.txt", dir / "in.8Q"},
         "--trace"},
        {"--backup-first with several ports",
         {"write", "-p", "1", "-p", "2", "--backup-first", dir / "in.8Q"},
         "--backup-first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Output o = Run(c.args);
        EXPECT_EQ(o.status, 2) << o.text;
        EXPECT_TRUE(o.Has(c.reason)) << o.text;
    }
    // Nothing was started on either radio.
    EXPECT_EQ(testing::CountLog(dir / "sim1.log", "wake"), 0) << ReadFile(dir / "sim1.log");
    EXPECT_EQ(testing::CountLog(dir / "sim2.log", "wake"), 0);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CliFleetTest, ReadingSeveralPortsKeepsOneFilePerPortInAFolder) {
    StartSims({{}, {}});
    const Output o = Run({"read", "-p", "1", "-p", "2", "-o", dir / "out"});
    ASSERT_EQ(o.status, 0) << o.text;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const std::string file = dir / ("out/COM" + std::to_string(n) + ".8Q");
        EXPECT_EQ(ReadFile(file).substr(48, 2048),
                  ReadFile(dir / ("radio" + std::to_string(n) + ".8Q")).substr(48, 2048));
        EXPECT_EQ(BackupsNamed("_read_COM" + std::to_string(n)), 1);
    }
    // -o must be a folder: a file there is not overwritten.
    testing::WriteFile(dir / "plain", "keep");
    const Output refused = Run({"read", "-p", "1", "-p", "2", "--no-backup", "-o", dir / "plain"});
    EXPECT_EQ(refused.status, 3) << refused.text;
    EXPECT_EQ(ReadFile(dir / "plain"), "keep");
}

// A radio is done only once its file is stored: a port whose file cannot be written fails
// with the file's status and says why, the others are kept, and what was read is still
// kept as a backup.
TEST_F(CliFleetTest, APortWhoseFileCannotBeStoredIsNotDone) {
    StartSims({{}, {}});
    fs::create_directories(fs::path(dir / "out") / "COM2.8Q");  // where port 2's file goes
    const Output o = Run({"read", "-p", "1", "-p", "2", "-o", dir / "out"});
    EXPECT_EQ(o.status, 3) << o.text;
    EXPECT_EQ(o.Lines("COM1 (" + sims[0]->device() + "): done in "), 1) << o.text;
    EXPECT_TRUE(o.Has(", kept in " + (dir / "out/COM1.8Q") + "\n")) << o.text;
    EXPECT_EQ(o.Lines("COM2 ("), 1) << o.text;
    EXPECT_EQ(o.Lines("COM2 (" + sims[1]->device() + "): failed after "), 1) << o.text;
    EXPECT_TRUE(o.Has("read, but not kept: ")) << o.text;
    EXPECT_TRUE(o.Has(dir / "out/COM2.8Q")) << o.text;
    EXPECT_EQ(ReadFile(dir / "out/COM1.8Q").substr(48, 2048),
              ReadFile(dir / "radio1.8Q").substr(48, 2048));
    EXPECT_TRUE(fs::is_directory(fs::path(dir / "out") / "COM2.8Q"));
    EXPECT_EQ(BackupsNamed("_read_COM1"), 1);
    EXPECT_EQ(BackupsNamed("_read_COM2"), 1);
}

// Waits for the next line of the watching CLI that holds part; "" when none came in time.
std::string NextLineWith(Child& cli, const std::string& part) {
    for (int i = 0; i < 20; ++i) {
        const std::string line = cli.ReadLine(30000);
        if (line.empty() || line.find(part) != std::string::npos) {
            return line;
        }
    }
    return {};
}

TEST_F(CliFleetTest, WatchWritesEachRadioAsItAppearsUntilCtrlC) {
    const std::string a = dir / "cable-a";
    const std::string b = dir / "cable-b";
    testing::WriteSettings(dir, 1, "0", {{5, a}, {6, b}});
    // Already plugged in at the start: left alone.
    std::vector<std::string> simArgs = {
        "--no-pacing", "--save", dir / "saved-a.8Q", "--log", dir / "sim-a.log", "--link", a};
    auto first = std::make_unique<Sim>(simArgs);
    ASSERT_FALSE(first->device().empty());

    Child cli = SpawnCli({"--folder", dir.path().string(), "write", "--watch", dir / "in.8Q"});
    ASSERT_NE(NextLineWith(cli, "waiting for radios"), "");
    EXPECT_EQ(testing::CountLog(dir / "sim-a.log", "wake"), 0);

    // Pulled and plugged in again: now it is new, and written once however long it stays.
    first.reset();
    first = std::make_unique<Sim>(simArgs);
    std::string line = NextLineWith(cli, "COM5");
    EXPECT_NE(line.find("COM5 (" + a + "): done in "), std::string::npos) << line;

    // A radio that fails is logged and does not stop the watch.
    auto bad = std::make_unique<Sim>(
        std::vector<std::string>{"--no-pacing", "--ident", "wrong", "--link", b});
    line = NextLineWith(cli, "COM6");
    EXPECT_NE(line.find("COM6 (" + b + "): failed after "), std::string::npos) << line;
    EXPECT_NE(line.find("not of the expected type"), std::string::npos) << line;
    bad.reset();

    auto good = std::make_unique<Sim>(std::vector<std::string>{
        "--no-pacing", "--save", dir / "saved-b.8Q", "--log", dir / "sim-b.log", "--link", b});
    line = NextLineWith(cli, "COM6");
    EXPECT_NE(line.find("COM6 (" + b + "): done in "), std::string::npos) << line;
    // "2026-12-23 17:15:02 COM6 ...": the time first.
    EXPECT_EQ(line.size() > 20 ? line.substr(4, 1) + line.substr(13, 1) : "", "-:") << line;

    ASSERT_GT(cli.pid, 0);
    cli.Signal(SIGINT);
    EXPECT_EQ(NextLineWith(cli, "programmed"), "2 radios programmed, 1 failed");
    EXPECT_EQ(cli.Wait(30000), 5);
    cli.Kill();
    EXPECT_EQ(testing::CountLog(dir / "sim-a.log", "wake"), 1) << ReadFile(dir / "sim-a.log");
    EXPECT_EQ(ReadFile(dir / "saved-a.8Q").substr(48, 2048), image);
    EXPECT_EQ(ReadFile(dir / "saved-b.8Q").substr(48, 2048), image);
}

}  // namespace
}  // namespace tavrik
