// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli on a standard output that takes nothing: a full disk or a reader that went
// away. Whatever a command prints, it must not end as a success when its output was lost.
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../fixtures/as_nobody.h"
#include "../fixtures/temp_folder.h"
#include "cli_support.h"
#include "exchange/backups.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::ShellQuote;
using testing::TempFolder;

constexpr int kExitOutput = 13;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Standard output of a run: a file, /dev/full, or a pipe whose reading end is closed.
enum class Target { File, Full, ClosedPipe };

class CliOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = folder.Write(
            "setting.ini", "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174/400-480\r\n");
        folder.Write("a.8Q", testing::SoundFile(settings, 0, "145.50000", 3));
        folder.Write("b.8Q", testing::SoundFile(settings, 0, "146.00000", 5));
        // One stock list of the four: the others are reported missing.
        std::filesystem::create_directory(folder.File("stock"));
        std::filesystem::copy_file(std::string(TAVRIK_BIN_DIR) + "/stock/pmr446.csv",
                                   folder.File("stock/pmr446.csv"));
        // A backup for the backups command to list.
        setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
        CTavrikDoc doc(settings);
        doc.NewDocument();
        ASSERT_TRUE(backups::Store(doc.Header(), doc.Image(), backups::Direction::Read, "COM1"));
    }

    Outcome Cli(const std::vector<std::string>& args, Target target) const {
        std::string command = ShellQuote(std::string(TAVRIK_BIN_DIR) + "/tavrik-cli") +
                              " --folder " + ShellQuote(folder.Path());
        for (const std::string& a : args) {
            command += " " + ShellQuote(a);
        }
        const std::string outPath = folder.File("stdout.txt");
        int pipeFds[2] = {-1, -1};
        switch (target) {
            case Target::File:
                command += " >" + ShellQuote(outPath);
                break;
            case Target::Full:
                command += " >/dev/full";
                break;
            case Target::ClosedPipe:
                // No reader is left when the command starts: its first write is an EPIPE.
                EXPECT_EQ(pipe(pipeFds), 0);
                close(pipeFds[0]);
                command += " >&" + std::to_string(pipeFds[1]);
                break;
        }
        const std::string errPath = folder.File("stderr.txt");
        command += " 2>" + ShellQuote(errPath);
        Outcome r;
        const int raw = std::system(command.c_str());
        if (pipeFds[1] >= 0) {
            close(pipeFds[1]);
        }
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = target == Target::File ? testing::ReadBytes(outPath) : std::string();
        r.err = testing::ReadBytes(errPath);
        std::filesystem::remove(outPath);
        return r;
    }

    TempFolder folder;
    std::string settings;
};

TEST_F(CliOutputTest, EveryCommandThatPrintsFailsWhenItsOutputIsLost) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;      // with an output that takes everything
        int lostStatus;  // with one that takes nothing
    } cases[] = {
        {"show", {"show", folder.File("a.8Q")}, 0, kExitOutput},
        // "They differ" is no answer when the differences were not shown.
        {"diff of files that differ",
         {"diff", folder.File("a.8Q"), folder.File("b.8Q")},
         1,
         kExitOutput},
        // A failure of the command's own keeps its status.
        {"stock with lists missing", {"stock", folder.File("a.8Q")}, 1, 1},
        {"ports", {"ports"}, 0, kExitOutput},
        {"export", {"export", folder.File("a.8Q")}, 0, kExitOutput},
        {"backups", {"backups"}, 0, kExitOutput},
        {"the version", {"--version"}, 0, kExitOutput},
        {"the overview", {"--help"}, 0, kExitOutput},
        {"a command's help", {"read", "--help"}, 0, kExitOutput},
    };
    const struct {
        Target target;
        const char* reason;
    } losses[] = {
        {Target::Full, "No space left on device"},
        {Target::ClosedPipe, "Broken pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome whole = Cli(c.args, Target::File);
        EXPECT_EQ(whole.status, c.status) << whole.err;
        ASSERT_FALSE(whole.out.empty());
        for (const auto& loss : losses) {
            SCOPED_TRACE(loss.reason);
            const Outcome lost = Cli(c.args, loss.target);
            EXPECT_EQ(lost.status, c.lostStatus);
            // What the command says on stderr besides stays, and the loss is one line more.
            EXPECT_EQ(lost.err, whole.err + "tavrik-cli: cannot write to standard output: " +
                                    loss.reason + "\n");
        }
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The command line speaks the language the window would: the same setting (the user's own
// settings first), the same locale rule, the same English when the file cannot be used.
TEST_F(CliOutputTest, MessagesFollowTheLanguageTheWindowWouldChoose) {
    for (const char* lang : {"english.lang", "chinese.lang"}) {
        std::filesystem::copy_file(std::string(TAVRIK_BIN_DIR) + "/" + lang, folder.File(lang));
    }
    folder.Write("broken.lang", "[String]\nnothing=here\n");
    const std::string userFolder = folder.File("config");
    std::filesystem::create_directories(userFolder + "/tavrik");
    const std::string shipped = testing::ReadBytes(settings);
    const std::string missing = folder.File("missing.8Q");
    struct Case {
        const char* what;
        const char* setting;      // [setup] language in the shipped file; "" for none
        const char* userSetting;  // the same in the user's file; "" for none
        const char* locale;
        std::string firstLine;  // of stderr
        bool warned;            // a line about the language file before it
    };
    const Case cases[] = {
        {"chinese by the setting", "chinese", "", "C",
         "tavrik-cli: 无法打开 " + missing + "：No such file or directory", false},
        {"the user's choice first", "english", "chinese", "C",
         "tavrik-cli: 无法打开 " + missing + "：No such file or directory", false},
        {"chinese by the locale", "", "", "zh_CN.UTF-8",
         "tavrik-cli: 无法打开 " + missing + "：No such file or directory", false},
        {"english elsewhere", "", "", "zh_TW.UTF-8",
         "tavrik-cli: cannot open " + missing + ": No such file or directory", false},
        {"an unusable file gives English and says so", "broken", "", "C",
         "tavrik-cli: cannot open " + missing + ": No such file or directory", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("setting.ini", shipped + (*c.setting ? std::string("[setup]\r\nlanguage=") +
                                                                c.setting + "\r\n"
                                                          : std::string()));
        folder.Write("config/tavrik/setting.ini",
                     *c.userSetting ? std::string("[setup]\nlanguage=") + c.userSetting + "\n"
                                    : std::string());
        setenv("XDG_CONFIG_HOME", userFolder.c_str(), 1);
        setenv("LC_ALL", c.locale, 1);
        const Outcome r = Cli({"show", missing}, Target::File);
        const Outcome unknown = Cli({"frobnicate"}, Target::File);
        unsetenv("LC_ALL");
        unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), c.warned ? 2u : 1u) << r.err;
        EXPECT_EQ(lines.back(), c.firstLine);
        if (c.warned) {
            EXPECT_NE(lines.front().find("broken.lang"), std::string::npos) << lines.front();
        }
        EXPECT_EQ(unknown.status, 2);
        const bool chinese = c.firstLine.find("无法") != std::string::npos;
        EXPECT_NE(
            unknown.err.find(chinese ? "未知命令“frobnicate”" : "unknown command 'frobnicate'"),
            std::string::npos)
            << unknown.err;
    }
}

// What the settings cannot give is told on the command line too: the user's own file when
// it cannot be used, and a missing model table where it would let a list store
// frequencies the radio's bands may not hold.
TEST_F(CliOutputTest, SettingsThatCannotBeUsedAreTold) {
    const std::string userFolder = folder.File("config");
    std::filesystem::create_directories(userFolder + "/tavrik/setting.ini");  // a folder
    setenv("XDG_CONFIG_HOME", userFolder.c_str(), 1);
    const Outcome shown = Cli({"show", folder.File("a.8Q")}, Target::File);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "tavrik-cli: warning: Your settings file " + userFolder +
                             "/tavrik/setting.ini cannot be used, so the shipped settings apply: "
                             "cannot open " +
                             userFolder +
                             "/tavrik/setting.ini: not an ordinary file (a folder, a device, a "
                             "pipe or a socket)\n");
    unsetenv("XDG_CONFIG_HOME");

    folder.Write("setting.ini", "[setup]\r\ncom=1\r\n");
    folder.Write("list.csv", "Location,Frequency\n1,300.000\n");
    const std::string before = testing::ReadBytes(folder.File("a.8Q"));
    const Outcome imported =
        Cli({"import", folder.File("a.8Q"), folder.File("list.csv")}, Target::File);
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find("has no model table"), std::string::npos) << imported.err;
    EXPECT_EQ(testing::ReadBytes(folder.File("a.8Q")), before);
    // Commands that store no frequency from outside still work, without a word.
    const Outcome listed = Cli({"show", folder.File("a.8Q")}, Target::File);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
}

// A transfer that found no radio tells what to do, as the window does, and still ends with
// the one line that names what failed.
TEST_F(CliOutputTest, NoRadioFoundCarriesTheWindowsAdvice) {
    const std::string device = folder.File("ttyNone");
    const Outcome r = Cli({"read", "--port", device, "-o", folder.File("r.8Q")}, Target::File);
    EXPECT_EQ(r.status, 4) << r.err;  // no radio found
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[lines.size() - 2],
              "tavrik-cli: There is no such device. Check that the cable is plugged in, then "
              "choose its port in the communication port dialog.");
    EXPECT_EQ(lines.back(), "tavrik-cli: cannot open " + device + ": no such device");
}

// tavrik-cli ports says what the port dialog says: a cable the user may not open is named
// with the group to join, and what to do about the configured port follows the list.
TEST_F(CliOutputTest, PortsTellWhatKeepsAPortFromBeingOpened) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string cable = ptsname(master);
    const group* dialout = getgrnam("dialout");
    if (geteuid() != 0 || dialout == nullptr || chown(cable.c_str(), 0, dialout->gr_gid) != 0 ||
        chmod(cable.c_str(), 0660) != 0) {
        ::close(master);
        GTEST_SKIP() << "needs root and a group dialout to hand the cable to";
    }
    folder.Write("setting.ini", "[setup]\r\ncom=2\r\n[ports]\r\n2=" + cable + "\r\n");
    chmod(folder.Path().c_str(), 0755);
    chmod(folder.File("setting.ini").c_str(), 0644);
    // Made here, for nobody to write into.
    const std::string listing = folder.Write("ports.txt", "");
    chmod(listing.c_str(), 0666);
    const int status = testing::AsNobody([&] {
        const std::string command = ShellQuote(std::string(TAVRIK_BIN_DIR) + "/tavrik-cli") +
                                    " --folder " + ShellQuote(folder.Path()) + " ports >" +
                                    ShellQuote(listing) + " 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 100;
    });
    ::close(master);
    ASSERT_EQ(status, 0) << testing::ReadBytes(listing);
    const std::string out = testing::ReadBytes(listing);
    EXPECT_NE(out.find("* COM2   " + cable), std::string::npos) << out;
    EXPECT_NE(out.find("(permission denied: join group dialout)"), std::string::npos) << out;
    EXPECT_NE(out.find("\nCOM2: Permission denied. Add your user to the group dialout (for "
                       "example with: sudo adduser $USER dialout), then log out and in again.\n"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace tavrik
