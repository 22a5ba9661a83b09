// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the program writes: the user's file read first wherever it exists, writes into
// the program's own folder only for a build folder or --folder that can be written (or into
// the user's file when it holds the key), never below an installed copy's prefix; a file
// that cannot be used reported at start, and a failed write with its file and reason.
#include "i18n/user_settings.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fixtures/temp_folder.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/text_encoding.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Exercises the settings functions on a temporary shipped folder and home folder, with HOME and
// the XDG variables cleared for each test and put back afterwards. Tests of an installed copy call
// MakeShippedReadOnly and UseHome, then read and write inside AsOrdinaryUser, because file modes
// do not hold root back. That body runs in a child process, so it returns its findings as one
// text; the parent compares this text and, where files were written, their bytes.
constexpr uid_t kNobody = 65534;

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvVar {
  public:
    // The old value is copied before the change, because the pointer from getenv may not survive
    // setenv or unsetenv. An empty string sets the variable to empty, which is a different case
    // from nullopt.
    EnvVar(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again, not left empty. Nested objects for
    // the same name unwind in reverse order, so an inner one gives back what the outer one had
    // set.
    ~EnvVar() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Runs body in a child process as an ordinary user: nobody when the tests run as root,
// who writes read-only files and folders alike. The child's text comes back as the result;
// "<setuid failed>" when the user could not be changed.
std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return "<pipe failed>";
    }
    // The child works on a copy of the memory. The body can read what it captured by reference,
    // but its changes to variables never reach the parent; only files and the pipe do.
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string out;
        // The groups go first and the user last: once setuid has given up root, the process may no
        // longer change its groups. Without root the body runs as the current user.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            out = "<setuid failed>";
        } else {
            out = body();
        }
        const char* p = out.data();
        size_t left = out.size();
        // write may take only part of the text, so the loop goes on from where it stopped.
        while (left > 0) {
            const ssize_t n = write(pipeFds[1], p, left);
            if (n <= 0) {
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        // _exit skips the exit handlers and the flushing of stdio buffers, which the child
        // inherited as copies and would otherwise run or print a second time.
        _exit(0);
    }
    // The parent must close its own write end, or read would never see the end of the text and the
    // loop below would hang.
    close(pipeFds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // The wait comes after the reading: a child with more text than the pipe holds would block in
    // write while the parent waited for it.
    waitpid(pid, &status, 0);
    return result;
}

// Hands a file of the user's folder to nobody, the ordinary user of the tests run as root;
// a test run as another user owns it already.
void GiveToNobody(const std::string& path) {
    if (geteuid() == 0) {
        (void)!chown(path.c_str(), kNobody, kNobody);
    }
}

// An installed copy: the shipped setting.ini in a folder the user cannot write, and a home
// folder of the user's own.
class UserSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        // The ordinary user needs search permission on this folder to reach the two below it.
        chmod(m_dir.Path().c_str(), 0755);
        m_shippedFolder = m_dir.Path() + "/share";
        m_home = m_dir.Path() + "/home";
        ASSERT_EQ(mkdir(m_shippedFolder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(m_home.c_str(), 0755), 0);
        // Root made the home folder, so it is handed to the user the child will become; otherwise
        // that user could not write there.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(m_home.c_str(), kNobody, kNobody), 0);
        }
        m_shipped = m_shippedFolder + "/setting.ini";
        WriteBytes(m_shipped, kShipped);
        SetProgramFolder(m_shippedFolder);
    }
    // Write permission comes back before m_dir is destroyed, since entries cannot be removed from
    // a folder that is not writable.
    void TearDown() override {
        chmod(m_shippedFolder.c_str(), 0755);
        chmod(m_home.c_str(), 0755);
    }

    // Both modes matter: a read-only file in a writable folder could still be replaced by a new
    // file of the same name.
    void MakeShippedReadOnly() {
        chmod(m_shipped.c_str(), 0444);
        chmod(m_shippedFolder.c_str(), 0555);
    }
    // Holds for HOME set to m_home and XDG_CONFIG_HOME unset, the state after UseHome.
    std::string UserFile() const { return m_home + "/.config/tavrik/setting.ini"; }

    // Tests compare the file with this text byte for byte, so the comment line and the untouched
    // sections also show whether a write spilled over.
    static constexpr const char* kShipped =
        "; shipped with the program\n[setup]\ncom=3\nsearchcom=1\nname=1\n"
        "[ports]\n1=/dev/ttyS9\n2=/dev/ttyUSB7\n[ModelInfo]\ndata0=x\n";

    TempFolder m_dir;
    std::string m_shippedFolder;
    std::string m_home;
    std::string m_shipped;
    // These members are built before SetUp runs, so no test sees the settings of the person
    // running it.
    EnvVar m_homeVar{"HOME", std::nullopt};
    EnvVar m_configVar{"XDG_CONFIG_HOME", std::nullopt};
    EnvVar m_dataVar{"XDG_DATA_HOME", std::nullopt};

  public:
    // A plain setenv is enough, as m_homeVar puts the original value back when the fixture ends.
    void UseHome() { setenv("HOME", m_home.c_str(), 1); }
};

TEST_F(UserSettingsTest, UserFolderFollowsTheXdgRules) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string config;
        std::string data;
    };
    const Case cases[] = {
        {"home only", std::nullopt, "/home/ann", "/home/ann/.config/tavrik",
         "/home/ann/.local/share/tavrik"},
        {"absolute variable", "/srv/ann/cfg/", "/home/ann", "/srv/ann/cfg/tavrik",
         "/srv/ann/cfg/tavrik"},
        {"relative variable ignored", "cfg", "/home/ann", "/home/ann/.config/tavrik",
         "/home/ann/.local/share/tavrik"},
        {"empty variable ignored", "", "/home/ann", "/home/ann/.config/tavrik",
         "/home/ann/.local/share/tavrik"},
        {"no home at all", std::nullopt, std::nullopt, "", ""},
        {"relative home", std::nullopt, "ann", "", ""},
        // A system account's home is the root folder itself.
        {"home is the root", std::nullopt, "/", "/.config/tavrik", "/.local/share/tavrik"},
        {"home with a slash", std::nullopt, "/home/ann/", "/home/ann/.config/tavrik",
         "/home/ann/.local/share/tavrik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar home("HOME", c.home);
        EnvVar config("XDG_CONFIG_HOME", c.xdg);
        EnvVar data("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(settings::UserConfigFolder(), c.config);
        EXPECT_EQ(settings::UserDataFolder(), c.data);
    }
}

TEST_F(UserSettingsTest, ReadOnlyShippedFileIsReadAfterTheUsersFile) {
    MakeShippedReadOnly();
    UseHome();
    struct Case {
        const char* name;
        const char* userFile;  // nullptr: none
        std::string expectedCom;
        int expectedIntCom;
    };
    const Case cases[] = {
        {"no user file", nullptr, "3", 3},
        {"user's value first", "[setup]\ncom=5\n", "5", 5},
        {"names match without case", "[SETUP]\nCOM=7\n", "7", 7},
        {"empty value counts as absent", "[setup]\ncom=\n", "3", 3},
        {"other keys only", "[setup]\nlanguage=chinese\n", "3", 3},
    };
    const std::string got = AsOrdinaryUser([&] {
        std::string out;
        for (const Case& c : cases) {
            // Removes the file of the previous case, so that "no user file" and the others do not
            // depend on their order.
            unlink(UserFile().c_str());
            if (c.userFile) {
                settings::WriteUserOnly("placeholder", "x", "1");  // makes the folders
                WriteBytes(UserFile(), c.userFile);
            }
            // The defaults "d" and 99 are in no expected line, so a value that came from neither
            // file would stand out.
            out += std::string(c.name) + ": " + settings::ReadString("setup", "com", "d") + " " +
                   std::to_string(settings::ReadInt("setup", "com", 99)) + "\n";
        }
        // Keys nobody writes, and a missing key, still come from the shipped file.
        out += "name " + settings::ReadString("setup", "name", "") + ", missing " +
               settings::ReadString("setup", "none", "def") + "\n";
        return out;
    });
    // Built in the same order and format as the child's text, since the two are compared as one
    // string.
    std::string expected;
    for (const Case& c : cases) {
        expected += std::string(c.name) + ": " + c.expectedCom + " " +
                    std::to_string(c.expectedIntCom) + "\n";
    }
    expected += "name 1, missing def\n";
    EXPECT_EQ(got, expected);
}

TEST_F(UserSettingsTest, WritesOfAnInstalledCopyGoToAPrivateUserFile) {
    MakeShippedReadOnly();
    UseHome();
    const std::string got = AsOrdinaryUser([&] {
        std::string out;
        const settings::WriteResult first = settings::Write("setup", "com", "5");
        out += std::string(first.ok ? "ok " : "failed ") + first.path + " " + first.reason + "\n";
        // A line the user added by hand stays through the next write.
        WriteBytes(UserFile(), ReadBytes(UserFile()) + "; mine\n");
        // The second write meets an existing file: the new key must go to the end of [setup],
        // ahead of the hand-written line, and com must stay.
        settings::Write("setup", "language", "chinese");
        struct stat st {};
        stat((m_home + "/.config/tavrik").c_str(), &st);
        // Printed in decimal, as is the expected value: octal 0700 appears as 448 on both sides.
        out += "mode " + std::to_string(st.st_mode & 0777) + "\n";
        out += "com " + std::to_string(settings::ReadInt("setup", "com", 0)) + "\n";
        return out;
    });
    // The reason is empty after a success, which leaves the space before the line break.
    EXPECT_EQ(got, "ok " + UserFile() + " \nmode " + std::to_string(0700) + "\ncom 5\n");
    EXPECT_EQ(ReadBytes(UserFile()), "[setup]\ncom=5\nlanguage=chinese\n; mine\n");
    EXPECT_EQ(ReadBytes(m_shipped), kShipped);
}

TEST_F(UserSettingsTest, FailedWriteNamesTheFileAndTheReason) {
    MakeShippedReadOnly();
    UseHome();
    chmod(m_home.c_str(), 0555);
    // SetUp gave the home folder to the ordinary user; root takes it back, since an owner could
    // change the mode again.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(m_home.c_str(), 0, 0), 0);
    }
    const std::string got = AsOrdinaryUser([&] {
        const settings::WriteResult r = settings::Write("setup", "com", "5");
        return std::string(r.ok ? "ok" : "failed") + "|" + r.path + "|" + r.reason;
    });
    // The path names the settings file that was wanted, while the reason names the first folder
    // that could not be made on the way to it.
    EXPECT_EQ(got, "failed|" + UserFile() + "|cannot make the folder " + m_home +
                       "/.config: Permission denied");
    EXPECT_EQ(ReadBytes(m_shipped), kShipped);

    // Without any home folder the shipped file is all there is; its refusal is told, and
    // so is the lack of a place for the user's own keys.
    EnvVar noHome("HOME", std::nullopt);
    const std::string homeless = AsOrdinaryUser([&] {
        const settings::WriteResult r = settings::Write("setup", "com", "5");
        const settings::WriteResult own = settings::WriteUserOnly("window", "geometry", "x");
        return std::string(r.ok ? "ok" : "failed") + "|" + r.path + "|" + r.reason + "\n" +
               (own.ok ? "ok" : "failed") + "|" + own.reason;
    });
    // With no user folder, Write turns to the shipped file and reports its path with the system's
    // reason. WriteUserOnly has no such second choice and fails with a reason of its own.
    EXPECT_EQ(homeless, "failed|" + m_shipped +
                            "|Permission denied\nfailed|there is no home folder for the user's "
                            "settings");
}

// Where a read comes from and where a write goes, for each kind of program folder. The
// user's file is read first whenever it exists; only a folder of the program's own takes
// writes, and a key the user's file holds is written there, so the value read back is the
// value written.
TEST_F(UserSettingsTest, LayeringIsTheSameForEveryKindOfFolder) {
    UseHome();
    enum class Who { Root, Nobody };
    struct Case {
        const char* name;
        FolderOrigin origin;
        bool shippedReadOnly;
        Who who;
        const char* userFile;  // nullptr: none
        const char* expectedRead;
        bool writesShipped;
    };
    const Case cases[] = {
        {"build folder, no user file", FolderOrigin::Own, false, Who::Root, nullptr, "3", true},
        {"build folder, user file with other keys", FolderOrigin::Own, false, Who::Root,
         "[setup]\nlanguage=chinese\n", "3", true},
        {"build folder, user's key read first and written", FolderOrigin::Own, false, Who::Root,
         "[ports]\n1=x\n[setup]\ncom=9\n", "9", false},
        {"read-only --folder", FolderOrigin::Own, true, Who::Nobody, nullptr, "3", false},
        {"installed, as a user", FolderOrigin::Installed, true, Who::Nobody, nullptr, "3", false},
        {"installed, as a user with a file", FolderOrigin::Installed, true, Who::Nobody,
         "[setup]\ncom=7\n", "7", false},
        // Root may write the shipped file, and still leaves it to the package.
        {"installed, as root", FolderOrigin::Installed, false, Who::Root, nullptr, "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_shipped, kShipped);
        chmod(m_shipped.c_str(), 0644);
        chmod(m_shippedFolder.c_str(), 0755);
        unlink(UserFile().c_str());
        if (c.userFile) {
            ASSERT_TRUE(settings::MakeFolders(m_home + "/.config/tavrik").ok());
            WriteBytes(UserFile(), c.userFile);
        }
        GiveToNobody(m_home + "/.config");
        GiveToNobody(m_home + "/.config/tavrik");
        GiveToNobody(UserFile());
        if (c.shippedReadOnly) {
            MakeShippedReadOnly();
        }
        SetProgramFolder(m_shippedFolder, c.origin);
        auto run = [&] {
            const std::string read = settings::ReadString("setup", "com", "d");
            const settings::WriteResult w = settings::Write("setup", "com", "6");
            return read + " " + (w.ok ? "ok " : "failed ") + w.path + " " +
                   std::to_string(settings::ReadInt("setup", "com", 0));
        };
        const std::string got = c.who == Who::Root ? run() : AsOrdinaryUser(run);
        EXPECT_EQ(got, std::string(c.expectedRead) + " ok " +
                           (c.writesShipped ? m_shipped : UserFile()) + " 6");
        if (!c.writesShipped) {
            EXPECT_EQ(ReadBytes(m_shipped), kShipped);
        }
    }
    SetProgramFolder(m_shippedFolder);
}

// Without --folder the program folder of an installed copy is its shipped-files folder
// beside bin/, and that one is never written, root or not; any other folder is the
// program's own.
TEST_F(UserSettingsTest, TheInstalledFolderIsKnownByWhereItLies) {
    ASSERT_NE(access((ExecutableFolder() + "/setting.ini").c_str(), F_OK), 0)
        << "the tests' folder must look like an installed bin/";
    SetProgramFolder(InstalledDataFolder() + "/");
    EXPECT_TRUE(ProgramFolderIsInstalled());
    EXPECT_TRUE(settings::Store(SettingsPath()).ShippedInstalled());
    SetProgramFolder(m_shippedFolder);
    EXPECT_FALSE(ProgramFolderIsInstalled());
    EXPECT_FALSE(settings::Store(SettingsPath()).ShippedInstalled());
    // Only the program folder's own file counts as the installed one.
    SetProgramFolder(m_shippedFolder, FolderOrigin::Installed);
    EXPECT_FALSE(settings::Store(m_dir.Path() + "/other/setting.ini").ShippedInstalled());
    SetProgramFolder(m_shippedFolder);
}

// A user's file that exists but cannot be used is told at start with its reason; its keys
// are not read, and the shipped settings apply.
TEST_F(UserSettingsTest, UnusableUserFileIsReportedAtStart) {
    UseHome();
    ASSERT_TRUE(settings::MakeFolders(m_home + "/.config/tavrik").ok());
    EXPECT_TRUE(settings::StartupFindings().empty());  // no user file is no finding
    struct Case {
        const char* what;
        std::function<void()> make;
        ErrorCode code;
        bool asNobody;
    };
    const Case cases[] = {
        {"a folder", [&] { mkdir(UserFile().c_str(), 0700); }, ErrorCode::NotRegularFile, false},
        {"over 4 MiB",
         [&] { WriteBytes(UserFile(), "[setup]\ncom=9\n" + std::string(5 << 20, ';')); },
         ErrorCode::TooLarge, false},
        {"unreadable",
         [&] {
             WriteBytes(UserFile(), "[setup]\ncom=9\n");
             chmod(UserFile().c_str(), 0);
         },
         ErrorCode::Permission, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rmdir(UserFile().c_str());
        unlink(UserFile().c_str());
        c.make();
        GiveToNobody(m_home + "/.config");
        GiveToNobody(m_home + "/.config/tavrik");
        GiveToNobody(UserFile());
        auto findings = [&] {
            std::string out;
            for (const Error& e : settings::StartupFindings()) {
                out += std::to_string(static_cast<int>(e.code)) + " " + e.key + " " + ErrorText(e) +
                       "\n";
            }
            return out + "com " + settings::ReadString("setup", "com", "");
        };
        const std::string got = c.asNobody ? AsOrdinaryUser(findings) : findings();
        EXPECT_NE(got.find(std::to_string(static_cast<int>(c.code)) + " IDS_ERR_USER_SETTINGS " +
                           "Your settings file " + UserFile() + " cannot be used"),
                  std::string::npos)
            << got;
        EXPECT_NE(got.find("\ncom 3"), std::string::npos) << got;
    }
}

// The shipped model table gives the frequency limits; without one they would silently be
// 100-520 MHz, and a list of frequencies outside the radio's bands would be stored.
TEST_F(UserSettingsTest, SettingsWithoutAModelTableAreReported) {
    EXPECT_TRUE(settings::CheckModelTable(m_shipped).ok());
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"no [ModelInfo]", "[setup]\ncom=1\n"},
        {"empty data0", "[ModelInfo]\ndata0=\ndata1=36104171\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_shipped, c.content);
        const Status table = settings::CheckModelTable(m_shipped);
        ASSERT_FALSE(table.ok());
        EXPECT_EQ(table.error().key, "IDS_ERR_NO_MODEL_TABLE");
        const std::vector<Error> findings = settings::StartupFindings();
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].key, "IDS_ERR_NO_MODEL_TABLE");
    }
    // A UTF-16 file's table is found like any other.
    std::string wide;
    ASSERT_TRUE(Utf8ToUtf16("[ModelInfo]\r\ndata0=36104171\r\n", false, &wide));
    WriteBytes(m_shipped, "\xFF\xFE" + wide);
    EXPECT_TRUE(settings::CheckModelTable(m_shipped).ok());
}

TEST_F(UserSettingsTest, PortMappingMergesTheUsersPortsOverTheShippedOnes) {
    MakeShippedReadOnly();
    UseHome();
    const std::string got = AsOrdinaryUser([&] {
        settings::Write("ports", "2", "/dev/ttyACM0");
        settings::Write("ports", "12", "/dev/serial/by-id/usb-cable");
        std::string out;
        // Asks for "PORTS" although the files have [ports]: section names match without regard to
        // case.
        for (const std::string& key : settings::Store(m_shipped).KeyNames("PORTS")) {
            out += key + "=" + PortDevice(std::stoi(key), m_shipped) + "\n";
        }
        return out;
    });
    // The user's keys come first in the order written, then the shipped keys not yet named. Port 2
    // is in both files and appears once, with the user's device; port 1 comes from the shipped
    // file.
    EXPECT_EQ(got, "2=/dev/ttyACM0\n12=/dev/serial/by-id/usb-cable\n1=/dev/ttyS9\n");
}

TEST_F(UserSettingsTest, WindowPlaceNeverGoesToTheShippedFile) {
    UseHome();  // the shipped file is writable here, and still left alone
    // Write would pick the shipped file in this state, so the returned path shows that
    // WriteUserOnly does not follow the same choice.
    const settings::WriteResult r = settings::WriteUserOnly("window", "geometry", "AbC=");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.path, UserFile());
    EXPECT_EQ(settings::ReadUserOnly("window", "geometry", ""), "AbC=");
    EXPECT_EQ(ReadBytes(m_shipped), kShipped);
}

TEST_F(UserSettingsTest, LanguageFromTheUsersFolderIsFoundAtStartUp) {
    const std::string data = m_dir.Path() + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/tavrik").c_str(), 0755), 0);
    // Replaces the unset value from the fixture for this test only; the language files are looked
    // for in the tavrik folder below it.
    EnvVar dataHome("XDG_DATA_HOME", data);
    WriteBytes(data + "/tavrik/klingon.lang", "[Face]\ndisp=tlhIngan\n");
    WriteBytes(data + "/tavrik/english.lang", "[Face]\ndisp=My English\n");
    WriteBytes(m_shippedFolder + "/english.lang", "[Face]\ndisp=English\n");
    WriteBytes(m_shippedFolder + "/chinese.lang", "[Face]\ndisp=Chinese\n");
    struct Case {
        const char* language;
        std::string expected;
    };
    // The names cover a file in the user's folder only, in both, in the shipped folder only and in
    // neither. The last still gives a path in the shipped folder, though no file is there.
    const Case cases[] = {
        {"klingon", data + "/tavrik/klingon.lang"},
        {"english", data + "/tavrik/english.lang"},  // the user's own stands in
        {"chinese", m_shippedFolder + "/chinese.lang"},
        {"missing", m_shippedFolder + "/missing.lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The shipped file is writable here and so the only one consulted, which is why the
        // language is set in it directly.
        ASSERT_TRUE(profile::WriteString("setup", "language", c.language, m_shipped));
        EXPECT_EQ(ChooseLanguageAtStartup(), c.language);
        EXPECT_EQ(LanguagePath(), c.expected);
    }
}

}  // namespace
}  // namespace tavrik
