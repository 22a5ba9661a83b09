// SPDX-License-Identifier: GPL-3.0-or-later
// What tavrik-cli write checks before it touches a radio, against the virtual radio: the
// read before the write and its flags, a radio of another model, frequencies the model
// cannot use, the dry run, a radio nobody picked, and putting back the backup of a write
// that was cancelled half-way.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../cli/cli_support.h"
#include "i18n/profile.h"
#include "image/radio_image.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using testing::Child;
using testing::ReadFile;
using testing::Sim;
using testing::TempDir;

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    bool Said(const std::string& part) const { return err.find(part) != std::string::npos; }
};

// The radio's 2048 bytes of a data file.
std::string RadioPart(const std::string& file) {
    return file.substr(48, 2048);
}

class CliWriteGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        settings = dir / "setting.ini";
        Settings({});
        held = testing::SoundFile(settings);
    }

    // setting.ini with two models (136-174 and 400-470 MHz), com, searchcom, [ports] and,
    // when given, the remembered choice of reading the radio before a write.
    void Settings(const std::map<int, std::string>& ports, int com = 1,
                  const std::string& search = "0", const std::string& backupFirst = "") {
        testing::WriteSettings(dir, com, search, ports);
        std::string more = "[ModelInfo]\r\ndata0=6013401700000000\r\ndata1=0040004700000000\r\n";
        if (!backupFirst.empty()) {
            more += "[transfer]\r\nbackupfirst=" + backupFirst + "\r\n";
        }
        testing::WriteFile(settings, ReadFile(settings) + more);
    }

    // Radio n (from 1) holding memory, saving into saved<n>.8Q and logging into sim<n>.log.
    // Paced like a real line when asked, else answering at once.
    void StartSim(const std::string& memory, std::vector<std::string> options = {},
                  bool paced = false) {
        const std::string n = std::to_string(sims.size() + 1);
        testing::WriteFile(dir / ("radio" + n + ".8Q"), memory);
        std::vector<std::string> args = {"--load", dir / ("radio" + n + ".8Q"),
                                         "--save", dir / ("saved" + n + ".8Q"),
                                         "--log",  dir / ("sim" + n + ".log")};
        if (!paced) {
            args.push_back("--no-pacing");
        }
        args.insert(args.end(), options.begin(), options.end());
        sims.push_back(std::make_unique<Sim>(args));
        ASSERT_FALSE(sims.back()->device().empty());
    }
    std::string Device(int n) const { return sims[n - 1]->device(); }
    std::string Saved(int n) { return ReadFile(dir / ("saved" + std::to_string(n) + ".8Q")); }
    int Logged(int n, const std::string& what) {
        return testing::CountLog(dir / ("sim" + std::to_string(n) + ".log"), what);
    }

    std::string File(const std::string& name, const std::string& bytes) {
        testing::WriteFile(dir / name, bytes);
        return dir / name;
    }
    // bytes (a data file) with edit applied to the image, the derived bytes following.
    static std::string Edited(const std::string& bytes,
                              const std::function<void(RadioImage&)>& edit) {
        ImageBytes image{};
        std::copy(bytes.begin() + 48, bytes.begin() + 48 + 4096, image.begin());
        RadioImage changed(image);
        edit(changed);
        changed.UpdateImageIndexes();
        return bytes.substr(0, 48) + std::string(changed.begin(), changed.end());
    }

    // The command line with stdout and stderr apart; bounded only to catch a hang.
    CliRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        std::string command = testing::ShellQuote(testing::BinPath("tavrik-cli"));
        for (const std::string& a : args) {
            command += " " + testing::ShellQuote(a);
        }
        command += " 2>" + testing::ShellQuote(dir / "stderr.txt");
        Child c = Child::Spawn("/bin/sh", {"-c", command}, STDOUT_FILENO);
        CliRun r;
        r.out = c.ReadAll(60000);
        r.status = c.Wait(60000);
        c.Kill();
        r.err = ReadFile(dir / "stderr.txt");
        return r;
    }

    int Backups(const std::string& part) { return testing::BackupsNamed(dir / "data", part); }

    TempDir dir;
    std::string settings;
    std::string held;  // what the radios hold: model 0, channels 2, 7 and 50, squelch 3
    std::vector<std::unique_ptr<Sim>> sims;
};

TEST_F(CliWriteGuardTest, TheReadBeforeAWriteFollowsTheFlagsElseTheRememberedChoice) {
    const std::string file = File("in.8Q", testing::SoundFile(settings, 0, "146.00000"));
    const struct {
        const char* what;
        const char* remembered;  // [transfer] backupfirst, or "" for none
        std::vector<std::string> flags;
        bool several;  // to both radios at once
        bool readFirst;
    } cases[] = {
        {"by default", "", {}, false, true},
        {"remembered off", "0", {}, false, false},
        {"remembered off, forced on", "0", {"--backup-first"}, false, true},
        {"remembered on, off for this run", "1", {"--no-backup-first"}, false, false},
        {"several radios never", "1", {}, true, false},
        {"several radios take the flag", "", {"--no-backup-first"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sims.clear();
        StartSim(held);
        StartSim(held);
        Settings({{1, Device(1)}, {2, Device(2)}}, 1, "0", c.remembered);
        const std::string before = ReadFile(settings);
        std::vector<std::string> args = {"write"};
        if (c.several) {
            args.insert(args.end(), {"-p", "1", "-p", "2"});
        }
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(file);
        const CliRun r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (int n = 1; n <= (c.several ? 2 : 1); ++n) {
            EXPECT_EQ(Logged(n, "read 0x0000"), c.readFirst ? 1 : 0);
            EXPECT_EQ(RadioPart(Saved(n)), RadioPart(ReadFile(file)));
        }
        EXPECT_EQ(r.Said("its model is not checked"), !c.readFirst) << r.err;
        // A flag holds for its run: the window's remembered choice stays.
        EXPECT_EQ(ReadFile(settings), before);
    }
}

TEST_F(CliWriteGuardTest, ARadioOfAnotherModelIsRefusedUnlessAllowed) {
    StartSim(held);
    Settings({{1, Device(1)}});
    const std::string file = File("uhf.8Q", testing::SoundFile(settings, 1, "435.12500"));

    CliRun r = Cli({"write", file});
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_TRUE(r.Said("tavrik-cli: the radio is a 136-174 MHz model, the file is for ")) << r.err;
    EXPECT_TRUE(r.Said("--allow-model-change")) << r.err;
    // The backup is kept and named; the radio got nothing.
    EXPECT_EQ(Backups("_read_COM1"), 1);
    EXPECT_TRUE(r.Said("the radio's memory was kept in " + (dir / "data/tavrik/backups/")))
        << r.err;
    EXPECT_EQ(Logged(1, "write"), 0);
    EXPECT_EQ(RadioPart(Saved(1)), RadioPart(held));

    r = Cli({"write", "--allow-model-change", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Said("warning: the radio is a 136-174 MHz model")) << r.err;
    EXPECT_EQ(RadioPart(Saved(1)), RadioPart(ReadFile(file)));
}

TEST_F(CliWriteGuardTest, AFrequencyItsModelCannotUseStopsEveryWriteBeforeAnyContact) {
    StartSim(held);
    StartSim(held);
    Settings({{1, Device(1)}, {2, Device(2)}});
    const std::string file =
        File("wide.8Q",
             Edited(held, [](RadioImage& image) { image.SetFreqText(7, true, "300.00000"); }));
    const std::string finding = "channel 7 receive frequency 300.00000: above 173.99500\n";
    const std::vector<std::string> refused[] = {
        {"write", file},
        {"write", "--no-backup-first", file},
        {"write", "-p", "1", "-p", "2", file},
        {"write", "--watch", file},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[1]);
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 11) << r.err;
        EXPECT_TRUE(
            r.Said("frequencies of the file lie outside what its model (136-174 MHz) "
                   "can use:\n"))
            << r.err;
        EXPECT_TRUE(r.Said(finding)) << r.err;
        EXPECT_TRUE(r.Said("--force")) << r.err;
    }
    EXPECT_EQ(Logged(1, "wake"), 0);
    EXPECT_EQ(Logged(2, "wake"), 0);

    const CliRun r = Cli({"write", "--force", "--port", "2", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Said("tavrik-cli: warning: ")) << r.err;
    EXPECT_TRUE(r.Said(finding)) << r.err;
    EXPECT_EQ(RadioPart(Saved(2)), RadioPart(ReadFile(file)));
}

// The refusal is told in the user's language, the names of the fields included.
TEST_F(CliWriteGuardTest, TheRefusalNamesTheFieldsInTheUsersLanguage) {
    std::filesystem::copy_file(std::string(TAVRIK_BIN_DIR) + "/chinese.lang", dir / "chinese.lang");
    const std::filesystem::path user = dir / "config";
    std::filesystem::create_directories(user / "tavrik");
    std::ofstream(user / "tavrik" / "setting.ini") << "[setup]\nlanguage=chinese\n";
    const char* was = std::getenv("XDG_CONFIG_HOME");
    const std::string before = was != nullptr ? was : "";
    setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    const std::string file =
        File("wide.8Q",
             Edited(held, [](RadioImage& image) { image.SetFreqText(7, true, "300.00000"); }));
    const CliRun r = Cli({"write", "--no-backup-first", file});
    if (was != nullptr) {
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(r.status, 11) << r.err;
    EXPECT_TRUE(r.Said("接收频率")) << r.err;
    EXPECT_FALSE(r.Said("receive frequency")) << r.err;
}

TEST_F(CliWriteGuardTest, ADryRunPrintsWhatTheWriteWouldChangeAndWritesNothing) {
    StartSim(held);
    Settings({{1, Device(1)}});
    const struct {
        const char* what;
        std::string file;
        int status;
        std::string out;   // the whole of stdout, or its first line with a note
        std::string note;  // a warning the checks give instead of refusing
    } cases[] = {
        {"nothing to change", held, 0, "", ""},
        {"a channel and an option",
         Edited(held,
                [](RadioImage& image) {
                    image.SetFreqText(7, true, "146.00000");
                    image.SetSquelch(5);
                }),
         1,
         "channel 7 receive frequency: 145.50000 -> 146.00000\n"
         "channel 7 transmit frequency: 140.50000 -> 141.00000\n"
         "option squelch: 3 -> 5\n",
         ""},
        {"another model", testing::SoundFile(settings, 1, "435.12500"), 1,
         "model: ", "warning: the radio is a 136-174 MHz model"},
        {"a frequency out of limits",
         Edited(held, [](RadioImage& image) { image.SetFreqText(7, true, "300.00000"); }), 1,
         "channel 7 receive frequency: 145.50000 -> 300.00000\n",
         "channel 7 receive frequency 300.00000: above 173.99500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = Cli({"write", "--dry-run", File("in.8Q", c.file)});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.note.empty()) {
            EXPECT_EQ(r.out, c.out);
        } else {
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
            EXPECT_TRUE(r.Said(c.note)) << r.err;
        }
    }
    EXPECT_EQ(Logged(1, "read 0x0000"), 4);
    EXPECT_EQ(Logged(1, "write"), 0);
    EXPECT_EQ(RadioPart(Saved(1)), RadioPart(held));
    EXPECT_FALSE(fs::exists(dir / "data/tavrik/backups"));
}

// A write without --port whose configured port is dead while a radio answers on port 2.
TEST_F(CliWriteGuardTest, AWriteGoesOnlyToARadioSomebodyPicked) {
    const std::string file = File("in.8Q", testing::SoundFile(settings, 0, "146.00000"));
    const struct {
        std::vector<std::string> flags;
        int status;
        int backups;  // kept of that radio, named after the port that answered
    } cases[] = {
        {{}, 12, 0},
        {{"--no-backup-first"}, 12, 0},
        {{"--dry-run"}, 12, 0},
        {{"--port-search"}, 0, 2},
        {{"--port-search", "--no-backup-first"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "no flag" : c.flags[0] + " " + c.flags.back());
        sims.clear();
        std::error_code ec;
        fs::remove_all(fs::path(dir / "data"), ec);
        StartSim(held);
        Settings({{1, dir / "unplugged"}, {2, Device(1)}}, 1, "1");
        const std::string before = ReadFile(settings);
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(file);
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 12) {
            EXPECT_TRUE(r.Said("tavrik-cli: no radio answered on COM1; a radio answered on COM2\n"))
                << r.err;
            EXPECT_TRUE(r.Said("give --port 2")) << r.err;
            EXPECT_TRUE(r.Said("--port-search")) << r.err;
            EXPECT_EQ(Logged(1, "write"), 0);
            EXPECT_EQ(ReadFile(settings), before);
        } else {
            EXPECT_EQ(RadioPart(Saved(1)), RadioPart(ReadFile(file)));
            EXPECT_EQ(profile::ReadInt("setup", "com", 0, settings), 2);
        }
        EXPECT_EQ(Backups("_COM2"), c.backups);
        EXPECT_EQ(Backups(".8Q"), c.backups);
    }
}

TEST_F(CliWriteGuardTest, ContradictoryFlagsAreUsageErrors) {
    StartSim(held);
    Settings({{1, Device(1)}});
    const std::string file = File("in.8Q", held);
    const std::vector<std::string> cases[] = {
        {"write", "--backup-first", "--no-backup-first", file},
        {"write", "--dry-run", "-p", "1", "-p", "2", file},
        {"write", "--dry-run", "--watch", file},
        {"write", "--port-search", "--port", "1", file},
        {"write", "--port-search", "--watch", file},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        EXPECT_EQ(Cli(args).status, 2);
    }
    EXPECT_EQ(Logged(1, "wake"), 0);
}

// Ctrl+C part-way through a write: the radio may hold a mix, and the backup read before
// the write puts back every byte with the command the message gives.
TEST_F(CliWriteGuardTest, ACancelledWriteCanBePutBackFromItsBackup) {
    // Paced like a real line: the rest of the write lasts long after the signal is sent.
    StartSim(held, {}, true);
    Settings({{1, Device(1)}});
    // Channels 2 and 7 lie in the first third of the memory, the squelch near its end.
    const std::string file = File("in.8Q", testing::SoundFile(settings, 0, "146.00000", 5));
    Child cli = Child::Spawn(testing::BinPath("tavrik-cli"),
                             {"--folder", dir.path().string(), "write", "--port", "1", file},
                             STDERR_FILENO);
    std::string err;
    for (;;) {
        const std::string line = cli.ReadLine(30000);
        err += line + "\n";
        if (line.empty() || (line.rfind("writing: ", 0) == 0 && std::stoi(line.substr(9)) >= 30)) {
            break;
        }
    }
    cli.Signal(SIGINT);
    const int status = cli.Wait(30000);
    err += cli.ReadAll(5000);
    cli.Kill();
    EXPECT_EQ(status, 130) << err;
    EXPECT_NE(err.find("tavrik-cli: cancelled after "), std::string::npos) << err;
    EXPECT_NE(err.find("; the radio may now hold a mix of old and new contents\n"),
              std::string::npos)
        << err;

    // It does: the first channels are the file's, the squelch is still the radio's own.
    ASSERT_EQ(Cli({"read", "--no-backup", "--port", "1", "-o", dir / "mixed.8Q"}).status, 0);
    const std::string mixed = RadioPart(ReadFile(dir / "mixed.8Q"));
    EXPECT_EQ(mixed.substr(0x20, 16), RadioPart(ReadFile(file)).substr(0x20, 16));
    EXPECT_NE(mixed.substr(0x20, 16), RadioPart(held).substr(0x20, 16));
    EXPECT_EQ(mixed[0x7C2], RadioPart(held)[0x7C2]);
    EXPECT_NE(mixed[0x7C2], RadioPart(ReadFile(file))[0x7C2]);

    const std::string marker = "; to put it back: tavrik-cli ";
    const size_t at = err.find(marker);
    ASSERT_NE(at, std::string::npos) << err;
    std::istringstream words(
        err.substr(at + marker.size(), err.find('\n', at) - at - marker.size()));
    std::vector<std::string> args;
    for (std::string word; words >> word;) {
        args.push_back(word);
    }
    ASSERT_GE(args.size(), 4u) << err;
    EXPECT_EQ(Backups("_read_COM1"), 1);
    EXPECT_TRUE(fs::exists(args.back())) << args.back();
    Child putBack = Child::Spawn(testing::BinPath("tavrik-cli"), args, STDERR_FILENO);
    const std::string said = putBack.ReadAll(60000);
    EXPECT_EQ(putBack.Wait(60000), 0) << said;
    putBack.Kill();
    EXPECT_EQ(RadioPart(Saved(1)), RadioPart(held));
}

}  // namespace
}  // namespace tavrik
