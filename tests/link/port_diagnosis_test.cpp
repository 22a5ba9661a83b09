// SPDX-License-Identifier: GPL-3.0-or-later
// Why a transfer found no radio, and which port and search rule the settings stand for:
// the answers both the window and the command line give.
#include "link/port_diagnosis.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "../fixtures/as_nobody.h"
#include "i18n/language.h"
#include "link/serial_port.h"
#include "link/transfer.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using testing::TempDir;

// A pseudo-terminal slave that opens like a cable on which nobody answers.
class Pty {
  public:
    Pty() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) {
            m_slave = ptsname(m_master);
        }
    }
    ~Pty() {
        if (m_master >= 0) {
            close(m_master);
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& slave() const { return m_slave; }

  private:
    int m_master = -1;
    std::string m_slave;
};

// Another process that holds a device open and locked, as a terminal program would.
class Holder {
  public:
    explicit Holder(const std::string& device) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_release) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // Only our own ends stay open, so that the parent's close reaches us; a parent
            // that dies is not waited for longer than a test may take.
            close(ready[0]);
            close(m_release[1]);
            const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!write(ready[1], &ok, 1);
            pollfd p{m_release[0], POLLIN, 0};
            poll(&p, 1, 60000);
            _exit(0);
        }
        close(ready[1]);
        close(m_release[0]);
        char ok = '0';
        m_held = m_pid > 0 && read(ready[0], &ok, 1) == 1 && ok == '1';
        close(ready[0]);
    }
    ~Holder() {
        if (m_pid > 0) {
            close(m_release[1]);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return m_held; }

  private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_held = false;
};

// A reason the window shows must be in both shipped languages, and the English file must
// say what the command line says.
void ExpectShipped(const Error& error) {
    EXPECT_EQ(testing::ShippedText(error.key, "english.lang"), error.english) << error.key;
    EXPECT_FALSE(testing::ShippedText(error.key, "chinese.lang").empty()) << error.key;
}

gid_t DialoutGroup() {
    const group* g = getgrnam("dialout");
    return g != nullptr ? g->gr_gid : static_cast<gid_t>(-1);
}

TEST(PortDiagnosis, TellsWhyTheConfiguredPortFailed) {
    Pty silent;
    Pty held;
    ASSERT_FALSE(silent.slave().empty());
    ASSERT_FALSE(held.slave().empty());
    Holder holder(held.slave());
    ASSERT_TRUE(holder.held());

    const struct {
        const char* name;
        std::string device;
        const char* search;
        ErrorCode code;
        bool opened;
        std::string text;
        bool holderSeen;
    } cases[] = {
        {"missing device", "/dev/tavrik-no-such-port", "0", ErrorCode::NotFound, false,
         "COM1: cannot open /dev/tavrik-no-such-port: no such device", false},
        {"missing device, search on", "/dev/tavrik-no-such-port", "1", ErrorCode::NotFound, false,
         "COM1: cannot open /dev/tavrik-no-such-port: no such device, nor on any other port "
         "from COM1 to COM255",
         false},
        {"not a serial port", "/dev/null", "0", ErrorCode::Invalid, false,
         "COM1: cannot open /dev/null: not a serial port", false},
        {"held by another process", held.slave(), "0", ErrorCode::InUse, false,
         "COM1: cannot open " + held.slave() + ": in use by another program", true},
        {"no answer", silent.slave(), "0", ErrorCode::Timeout, true,
         "no radio answered on COM1 (" + silent.slave() + ")", false},
        {"no answer, search on", silent.slave(), "1", ErrorCode::Timeout, true,
         "no radio answered on COM1 (" + silent.slave() +
             "), nor on any other port from COM1 to COM255",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string ini = testing::WriteSettings(dir, 1, c.search, {{1, c.device}});
        const PortDiagnosis d = DiagnosePortFailure(ini);
        EXPECT_EQ(d.portNumber, 1);
        EXPECT_EQ(d.device, c.device);
        EXPECT_EQ(d.opened, c.opened);
        EXPECT_EQ(d.searched, std::string(c.search) == "1");
        EXPECT_EQ(d.error.code, c.code);
        EXPECT_EQ(ErrorText(d.error), c.text);
        ExpectShipped(d.error);
        if (!c.opened) {
            EXPECT_EQ(d.openError.code, c.code);
            ExpectShipped(d.openError);
        }
        EXPECT_EQ(!d.holder.empty(), c.holderSeen) << d.holder;
    }
    // The look leaves the silent port free for the next transfer.
    SerialPort port;
    EXPECT_EQ(port.OpenDevice(silent.slave(), 9600), 1) << ErrorText(port.LastError());
}

// A refused port as an ordinary user meets it: a node of root's in the group dialout,
// which nobody is not in. Returns the exit status of body run as nobody; -1 when the tests
// cannot change user (not root).
int AsNobodyWithoutDialout(const std::string& node, const std::function<int()>& body) {
    if (chown(node.c_str(), 0, DialoutGroup()) != 0 || chmod(node.c_str(), 0660) != 0) {
        return geteuid() == 0 ? 102 : -1;
    }
    return testing::AsNobody(body);
}

TEST(PortDiagnosis, PermissionDeniedNamesTheGroup) {
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const std::string node = dir / "ttyLocked";
    testing::WriteFile(node, "");
    const std::string ini = testing::WriteSettings(dir, 1, "0", {{1, node}});
    const int status = AsNobodyWithoutDialout(node, [&] {
        const PortDiagnosis d = DiagnosePortFailure(ini);
        const std::string text = ErrorText(d.error);
        if (d.opened || d.error.code != ErrorCode::Permission || d.group != "dialout" ||
            text != "COM1: cannot open " + node +
                        ": permission denied (add your user to the group dialout, then log in "
                        "again)" ||
            FailureAdvice(d).find("sudo adduser $USER dialout") == std::string::npos) {
            std::fprintf(stderr, "%s | %s\n", text.c_str(), FailureAdvice(d).c_str());
            return 1;
        }
        return 0;
    });
    if (status == -1) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    EXPECT_EQ(status, 0);
}

// The cable on COM2, the configured COM1 missing: the search could not open COM2 and must
// say so, with the group to join, instead of "COM1: no such device".
TEST(PortDiagnosis, SearchNamesThePortItMayNotOpen) {
    Pty cable;
    ASSERT_FALSE(cable.slave().empty());
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const std::string ini =
        testing::WriteSettings(dir, 1, "1", {{1, "/dev/tavrik-no-such-port"}, {2, cable.slave()}});
    chmod(ini.c_str(), 0644);
    const int status = AsNobodyWithoutDialout(cable.slave(), [&] {
        SerialPort port;
        std::vector<uint8_t> image(4096, 0);
        TransferState state;
        state.port = &port;
        state.settingsPath = ini;
        state.image = image.data();
        TransferRunner runner;
        if (!runner.Start(state)) {
            return 1;
        }
        runner.Join();
        const std::string text = ErrorText(state.error);
        const std::string advice = FailureAdvice(state.portFailure);
        const std::string expected = "COM2: cannot open " + cable.slave() +
                                     ": permission denied (add your user to the group dialout, "
                                     "then log in again); no radio answered on any other port "
                                     "from COM1 to COM255";
        if (state.status.load() != TS_PORT_ERROR || state.error.code != ErrorCode::Permission ||
            text != expected || state.portFailure.portNumber != 2 ||
            advice.find("sudo adduser $USER dialout") == std::string::npos) {
            std::fprintf(stderr, "%s | %s\n", text.c_str(), advice.c_str());
            return 2;
        }
        ExpectShipped(state.error);
        return ::testing::Test::HasFailure() ? 3 : 0;
    });
    if (status == -1) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    EXPECT_EQ(status, 0);
}

// A port given for one transfer is the only one looked at, and is never searched past.
TEST(PortDiagnosis, GivenPortIsNamedAsGiven) {
    Pty silent;
    ASSERT_FALSE(silent.slave().empty());
    TempDir dir;
    const std::string ini =
        testing::WriteSettings(dir, 1, "1", {{1, "/dev/tavrik-configured"}, {7, silent.slave()}});
    const struct {
        const char* name;
        int port;
        std::string device;
        bool opened;
        std::string text;
    } cases[] = {
        {"number that opens", 7, "", true, "no radio answered on COM7 (" + silent.slave() + ")"},
        {"device that opens", 0, silent.slave(), true, "no radio answered on " + silent.slave()},
        {"number that does not", 3, "", false, "cannot open /dev/ttyUSB2: no such device"},
        {"device that does not", 0, "/dev/tavrik-given", false,
         "cannot open /dev/tavrik-given: no such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortDiagnosis d = DiagnosePortFailure(ini, c.port, c.device);
        EXPECT_EQ(d.portNumber, c.port);
        EXPECT_EQ(d.opened, c.opened);
        EXPECT_FALSE(d.searched);
        EXPECT_EQ(ErrorText(d.error), c.text);
        ExpectShipped(d.error);
    }
}

// What [setup] com and searchcom stand for, read the same way by the transfer, the status
// bar, the port dialog and the command line.
TEST(ConfiguredPortRules, ComAndSearchcomAsTheTransferReadsThem) {
    const struct {
        const char* com;  // nullptr: no such key
        int port;
    } ports[] = {{"3", 3}, {"255", 255}, {"0", 1},      {"256", 1},  {"-2", 1},
                 {"", 1},  {"abc", 1},   {"12abc", 12}, {nullptr, 1}};
    for (const auto& c : ports) {
        SCOPED_TRACE(c.com ? c.com : "(missing)");
        TempDir dir;
        const std::string ini = dir / "setting.ini";
        testing::WriteFile(ini, c.com ? "[setup]\r\ncom=" + std::string(c.com) + "\r\n" : "");
        EXPECT_EQ(ConfiguredPortNumber(ini), c.port);
    }

    const struct {
        const char* searchcom;  // nullptr: no such key; blanks around a value are not in it
        bool search;
    } searches[] = {{"1", true}, {"0", false},  {"00", false}, {"01", false}, {"0abc", false},
                    {"", true},  {"abc", true}, {"-1", true},  {" 0", false}, {nullptr, true}};
    for (const auto& c : searches) {
        SCOPED_TRACE(c.searchcom ? c.searchcom : "(missing)");
        TempDir dir;
        const std::string ini = dir / "setting.ini";
        testing::WriteFile(ini, c.searchcom
                                    ? "[setup]\r\nsearchcom=" + std::string(c.searchcom) + "\r\n"
                                    : "[setup]\r\ncom=1\r\n");
        EXPECT_EQ(PortSearchEnabled(ini), c.search);
    }
}

// A configured value that is no port number is diagnosed on the port the transfer used.
TEST(ConfiguredPortRules, OutOfRangeComIsDiagnosedAsComOne) {
    TempDir dir;
    const std::string ini = testing::WriteSettings(dir, 300, "0", {{1, "/dev/tavrik-first"}});
    const PortDiagnosis d = DiagnosePortFailure(ini);
    EXPECT_EQ(d.portNumber, 1);
    EXPECT_EQ(ErrorText(d.error), "COM1: cannot open /dev/tavrik-first: no such device");
}

}  // namespace
}  // namespace tavrik
