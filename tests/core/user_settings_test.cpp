// The keys the program writes: the user's file first and the shipped setting.ini second
// where the shipped one is read-only (an installed copy), the shipped file alone where it
// can be written (a build folder), and a failed write reported with its file and reason.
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
#include "i18n/profile.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr uid_t kNobody = 65534;

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvVar {
  public:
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
    ~EnvVar() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

  private:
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
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string out;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            out = "<setuid failed>";
        } else {
            out = body();
        }
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            const ssize_t n = write(pipeFds[1], p, left);
            if (n <= 0) {
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

// An installed copy: the shipped setting.ini in a folder the user cannot write, and a home
// folder of the user's own.
class UserSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        chmod(m_dir.Path().c_str(), 0755);
        m_shippedFolder = m_dir.Path() + "/share";
        m_home = m_dir.Path() + "/home";
        ASSERT_EQ(mkdir(m_shippedFolder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(m_home.c_str(), 0755), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(m_home.c_str(), kNobody, kNobody), 0);
        }
        m_shipped = m_shippedFolder + "/setting.ini";
        WriteBytes(m_shipped, kShipped);
        SetProgramFolder(m_shippedFolder);
    }
    void TearDown() override {
        chmod(m_shippedFolder.c_str(), 0755);
        chmod(m_home.c_str(), 0755);
    }

    void MakeShippedReadOnly() {
        chmod(m_shipped.c_str(), 0444);
        chmod(m_shippedFolder.c_str(), 0555);
    }
    std::string UserFile() const { return m_home + "/.config/tavrik/setting.ini"; }

    static constexpr const char* kShipped =
        "; shipped with the program\n[setup]\ncom=3\nsearchcom=1\nname=1\n"
        "[ports]\n1=/dev/ttyS9\n2=/dev/ttyUSB7\n[ModelInfo]\ndata0=x\n";

    TempFolder m_dir;
    std::string m_shippedFolder;
    std::string m_home;
    std::string m_shipped;
    EnvVar m_homeVar{"HOME", std::nullopt};
    EnvVar m_configVar{"XDG_CONFIG_HOME", std::nullopt};
    EnvVar m_dataVar{"XDG_DATA_HOME", std::nullopt};

  public:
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
            unlink(UserFile().c_str());
            if (c.userFile) {
                settings::WriteUserOnly("placeholder", "x", "1");  // makes the folders
                WriteBytes(UserFile(), c.userFile);
            }
            out += std::string(c.name) + ": " + settings::ReadString("setup", "com", "d") + " " +
                   std::to_string(settings::ReadInt("setup", "com", 99)) + "\n";
        }
        // Keys nobody writes, and a missing key, still come from the shipped file.
        out += "name " + settings::ReadString("setup", "name", "") + ", missing " +
               settings::ReadString("setup", "none", "def") + "\n";
        return out;
    });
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
        settings::Write("setup", "language", "chinese");
        struct stat st {};
        stat((m_home + "/.config/tavrik").c_str(), &st);
        out += "mode " + std::to_string(st.st_mode & 0777) + "\n";
        out += "com " + std::to_string(settings::ReadInt("setup", "com", 0)) + "\n";
        return out;
    });
    EXPECT_EQ(got, "ok " + UserFile() + " \nmode " + std::to_string(0700) + "\ncom 5\n");
    EXPECT_EQ(ReadBytes(UserFile()), "[setup]\ncom=5\nlanguage=chinese\n; mine\n");
    EXPECT_EQ(ReadBytes(m_shipped), kShipped);
}

TEST_F(UserSettingsTest, FailedWriteNamesTheFileAndTheReason) {
    MakeShippedReadOnly();
    UseHome();
    chmod(m_home.c_str(), 0555);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(m_home.c_str(), 0, 0), 0);
    }
    const std::string got = AsOrdinaryUser([&] {
        const settings::WriteResult r = settings::Write("setup", "com", "5");
        return std::string(r.ok ? "ok" : "failed") + "|" + r.path + "|" + r.reason;
    });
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
    EXPECT_EQ(homeless, "failed|" + m_shipped +
                            "|Permission denied\nfailed|there is no home folder for the user's "
                            "settings");
}

TEST_F(UserSettingsTest, WritableShippedFileIsTheOnlyFileAsBefore) {
    UseHome();
    // A user file left by an installed copy is not looked at by a build folder.
    ASSERT_TRUE(settings::WriteUserOnly("setup", "com", "9").ok);
    const std::string userBefore = ReadBytes(UserFile());

    EXPECT_EQ(settings::ReadInt("setup", "com", 0), 3);
    const settings::WriteResult r = settings::Write("setup", "com", "6");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.path, m_shipped);
    EXPECT_EQ(profile::ReadInt("setup", "com", 0, m_shipped), 6);
    EXPECT_EQ(ReadBytes(UserFile()), userBefore);
}

TEST_F(UserSettingsTest, PortMappingMergesTheUsersPortsOverTheShippedOnes) {
    MakeShippedReadOnly();
    UseHome();
    const std::string got = AsOrdinaryUser([&] {
        settings::Write("ports", "2", "/dev/ttyACM0");
        settings::Write("ports", "12", "/dev/serial/by-id/usb-cable");
        std::string out;
        for (const std::string& key : settings::Store(m_shipped).KeyNames("PORTS")) {
            out += key + "=" + PortDevice(std::stoi(key), m_shipped) + "\n";
        }
        return out;
    });
    EXPECT_EQ(got, "2=/dev/ttyACM0\n12=/dev/serial/by-id/usb-cable\n1=/dev/ttyS9\n");
}

TEST_F(UserSettingsTest, WindowPlaceNeverGoesToTheShippedFile) {
    UseHome();  // the shipped file is writable here, and still left alone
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
    EnvVar dataHome("XDG_DATA_HOME", data);
    WriteBytes(data + "/tavrik/klingon.lang", "[Face]\ndisp=tlhIngan\n");
    WriteBytes(data + "/tavrik/english.lang", "[Face]\ndisp=My English\n");
    WriteBytes(m_shippedFolder + "/english.lang", "[Face]\ndisp=English\n");
    WriteBytes(m_shippedFolder + "/chinese.lang", "[Face]\ndisp=Chinese\n");
    struct Case {
        const char* language;
        std::string expected;
    };
    const Case cases[] = {
        {"klingon", data + "/tavrik/klingon.lang"},
        {"english", data + "/tavrik/english.lang"},  // the user's own stands in
        {"chinese", m_shippedFolder + "/chinese.lang"},
        {"missing", m_shippedFolder + "/missing.lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(profile::WriteString("setup", "language", c.language, m_shipped));
        EXPECT_EQ(ChooseLanguageAtStartup(), c.language);
        EXPECT_EQ(LanguagePath(), c.expected);
    }
}

}  // namespace
}  // namespace tavrik
