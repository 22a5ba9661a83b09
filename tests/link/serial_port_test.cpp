// SPDX-License-Identifier: GPL-3.0-or-later
// SerialPort on a pseudo-terminal pair: the read and write rules the protocol counts on,
// and why an open failed.
#include "link/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "../fixtures/as_nobody.h"
#include "i18n/language.h"
#include "link/trace_log.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using namespace std::chrono;
using testing::TempDir;

// The master side of a pseudo-terminal; the port opens the slave.
class PtyPair : public ::testing::Test {
  protected:
    // Granting and unlocking the master must both come before OpenDevice, since a slave that is
    // still locked cannot be opened. If an ASSERT stops this method, the test body is skipped but
    // TearDown still runs.
    void SetUp() override {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        // ptsname returns a pointer to static storage that a later call may overwrite, so the name
        // is copied into a string the tests can reuse.
        m_slave = ptsname(m_master);
        ASSERT_EQ(port.OpenDevice(m_slave, 9600), 1) << ErrorText(port.LastError());
    }
    // Runs even when SetUp failed part way, hence the check: m_master stays negative if no
    // pseudo-terminal could be had.
    void TearDown() override {
        port.Close();
        if (m_master >= 0) {
            close(m_master);
        }
    }
    // A failed ASSERT here only returns from Feed; it marks the test as failed, but the caller
    // carries on. Some tests call it from a second thread while the main thread is blocked in a
    // read.
    void Feed(const std::string& bytes) {
        ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Collects what the port sent until at least count bytes are there. Each poll waits up to 2 s
    // for more, so missing bytes give a short string and a failed comparison instead of a hang.
    // One read may take up to 64 bytes, so surplus bytes already waiting can show up too.
    std::string Drain(size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) {
                break;
            }
            char buf[64];
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    SerialPort port;
    int m_master = -1;
    std::string m_slave;
};

// The steady clock does not jump when the system time is set, and the double keeps fractions: a
// wait of 199.6 ms does not pass a check for 200.
double MsSince(steady_clock::time_point start) {
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

TEST_F(PtyPair, ReadByteWithoutLimitMakesOneAttempt) {
    const auto start = steady_clock::now();
    EXPECT_EQ(port.ReadByte(0), -1);
    EXPECT_LT(MsSince(start), 100.0);

    Feed("\xA5\x06");
    poll(nullptr, 0, 20);  // let the pty move the bytes across
    // The byte must come back unsigned: 0xA5 is 165, while a sign-extended char would give -91.
    // That leaves -1 free to mean that nothing arrived.
    EXPECT_EQ(port.ReadByte(0), 0xA5);
    EXPECT_EQ(port.ReadByte(0), 0x06);
    EXPECT_EQ(port.ReadByte(0), -1);
}

TEST_F(PtyPair, ReadByteWaitsForALateByteAndGivesUpAfterItsLimit) {
    std::thread late([&] {
        poll(nullptr, 0, 100);
        Feed("\x42");
    });
    EXPECT_EQ(port.ReadByte(5000), 0x42);
    // The thread uses the fixture and must be finished before the second half, which needs a line
    // with nothing on the way.
    late.join();

    const auto start = steady_clock::now();
    EXPECT_EQ(port.ReadByte(200), -1);
    // Only a lower bound is checked, because a busy machine can stretch a wait but must not cut it
    // short.
    EXPECT_GE(MsSince(start), 200.0);
}

TEST_F(PtyPair, ReadBytesReturnsAsSoonAsAllHaveArrivedEvenInPieces) {
    // Pieces of 7, 10 and 3 bytes make up the 20 asked for. The 50 ms gaps make it likely that one
    // read call sees only part of them, so ReadBytes has to go on gathering.
    std::thread pieces([&] {
        Feed("0123456");
        poll(nullptr, 0, 50);
        Feed("789abcdefg");
        poll(nullptr, 0, 50);
        Feed("hij");
    });
    uint8_t buf[20] = {};
    const auto start = steady_clock::now();
    EXPECT_EQ(port.ReadBytes(buf, 20, 10000), 20);
    EXPECT_LT(MsSince(start), 5000.0);  // far below the limit: it did not wait it out
    pieces.join();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 20), "0123456789abcdefghij");
}

TEST_F(PtyPair, ReadBytesKeepsWhatCameWhenTheLimitPasses) {
    Feed("ABCDEFG");
    // Zeroed so that the last check can tell whether anything was written behind the 7 bytes that
    // arrived.
    uint8_t buf[20] = {};
    const auto start = steady_clock::now();
    EXPECT_EQ(port.ReadBytes(buf, 20, 500), 7);
    EXPECT_GE(MsSince(start), 500.0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 7), "ABCDEFG");
    EXPECT_EQ(buf[7], 0);
}

TEST_F(PtyPair, WriteSendsEverythingAndPausesBeforeEachByte) {
    const uint8_t command[8] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
    const auto start = steady_clock::now();
    EXPECT_EQ(port.Write(command, 8, 25, 1), 8);
    // Eight pauses of 25 ms make 200 ms. Pausing only between the bytes would give 7 * 25 = 175 ms
    // and fail, so this also proves the pause before the first byte.
    EXPECT_GE(MsSince(start), 8 * 25.0);
    EXPECT_EQ(Drain(8), std::string("\x05PROGRAM"));

    EXPECT_EQ(port.Write(command, 8, 1, 0), 8);
    EXPECT_EQ(port.WriteByte(0x62, 1), 1);
    // The 8 command bytes and the single 0x62, which is the letter b, arrive in the order of the
    // two calls.
    EXPECT_EQ(Drain(9), std::string("\x05PROGRAMb"));
    EXPECT_EQ(port.Write(command, 0, 1, 1), 0);
}

TEST_F(PtyPair, ClosedPortFailsQuietlyAndCloseTwiceIsHarmless) {
    port.Close();
    port.Close();
    EXPECT_EQ(port.IsOpen(), 0);
    const uint8_t b = 1;
    EXPECT_EQ(port.Write(&b, 1, 0, 0), 0);
    EXPECT_EQ(port.WriteByte(1, 0), 0);
    const auto start = steady_clock::now();
    EXPECT_EQ(port.ReadByte(50), -1);
    uint8_t buf[4];
    EXPECT_EQ(port.ReadBytes(buf, 4, 50), 0);
    // The two reads each sit out their 50 ms although the port is closed, so a caller that polls
    // in a loop does not spin. The clock was started after the writes, which therefore do not
    // count towards the 100 ms.
    EXPECT_GE(MsSince(start), 100.0);

    // Closing gives the device back: it opens again at once.
    EXPECT_EQ(port.OpenDevice(m_slave, 9600), 1) << ErrorText(port.LastError());
}

// The fixture's port already holds the slave, so the refusal must work even between two SerialPort
// objects of the same process.
TEST_F(PtyPair, ASecondOpenOfAHeldDeviceIsBusy) {
    SerialPort other;
    EXPECT_EQ(other.OpenDevice(m_slave, 9600), 0);
    EXPECT_EQ(other.LastError().code, ErrorCode::InUse);
    EXPECT_EQ(ErrorText(other.LastError()),
              "cannot open " + m_slave + ": in use by another program");
    EXPECT_EQ(other.IsOpen(), 0);
}

TEST_F(PtyPair, TraceRecordsBothDirectionsWithTimeStamps) {
    TempDir dir;
    TraceLog trace;
    ASSERT_TRUE(trace.Open(dir / "trace.txt"));
    port.SetTrace(&trace);
    port.WriteByte(0x41, 0);
    Drain(1);
    Feed("\x06\x07");
    EXPECT_EQ(port.ReadByte(2000), 0x06);
    EXPECT_EQ(port.ReadByte(2000), 0x07);
    // The trace is a local object and is gone before TearDown closes the port, so the port must
    // let go of the pointer first.
    port.SetTrace(nullptr);

    // Flushed as it goes: readable before the log is closed.
    EXPECT_EQ(testing::TraceBytes(dir / "trace.txt", "PC>"), std::vector<uint8_t>{0x41});
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(testing::TraceBytes(dir / "trace.txt", "RAD<"), (std::vector<uint8_t>{0x06, 0x07}));
    const std::string text = testing::ReadFile(dir / "trace.txt");
    EXPECT_NE(text.find(" PC>  41\n"), std::string::npos) << text;
    // No line end is asked for after 07, as further received bytes could still join that line. The
    // PC> line above was ended by the change of direction.
    EXPECT_NE(text.find(" RAD< 06 07"), std::string::npos) << text;
    // The stamp fills 8 columns: four for the seconds, the point at index 4, then three digits of
    // milliseconds.
    EXPECT_EQ(text.substr(0, 8).find('.'), 4u) << "seconds with milliseconds first: " << text;
}

// The first path does not exist at all. /dev/null does exist and can be opened, but it is not a
// terminal, so it needs a check of its own and a different reason.
TEST(SerialPortOpen, FailuresSayWhy) {
    struct Case {
        const char* device;
        ErrorCode error;
        const char* text;
    } cases[] = {
        {"/dev/tavrik-no-such-port", ErrorCode::NotFound,
         "cannot open /dev/tavrik-no-such-port: no such device"},
        {"/dev/null", ErrorCode::Invalid, "cannot open /dev/null: not a serial port"},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_EQ(port.OpenDevice(c.device, 9600), 0) << c.device;
        EXPECT_EQ(port.IsOpen(), 0);
        EXPECT_EQ(port.LastError().code, c.error) << c.device;
        EXPECT_EQ(ErrorText(port.LastError()), c.text);
    }
}

TEST(SerialPortOpen, PermissionDeniedNamesTheGroupToJoin) {
    TempDir dir;
    // Other users must be able to pass through the folder, so that the refusal comes from the mode
    // of the node and not from the folder around it.
    chmod(dir.path().c_str(), 0755);
    // A node of the group dialout that only its members may open stands in for a cable;
    // nobody is not a member.
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr) << "the system has no group dialout";
    const std::string node = dir / "ttyLocked";
    testing::WriteFile(node, "");
    ASSERT_EQ(chown(node.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(node.c_str(), 0660), 0);
    const int status = testing::AsNobody([&] {
        SerialPort port;
        const int opened = port.OpenDevice(node, 9600);
        const std::string text = ErrorText(port.LastError());
        if (opened != 0 || port.LastError().code != ErrorCode::Permission ||
            text != "cannot open " + node +
                        ": permission denied (add your user to the group dialout, then log in "
                        "again)") {
            std::fprintf(stderr, "%d: %s\n", opened, text.c_str());
            return 1;
        }
        return 0;
    });
    if (status == -1) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    EXPECT_EQ(status, 0);
}

TEST(SerialPortNumbers, MappedInSettingsOrTheUsbAdapters) {
    TempDir dir;
    const std::string ini = testing::WriteSettings(dir, 1, "1", {{3, "/dev/pts/77"}});
    EXPECT_EQ(PortDevice(3, ini), "/dev/pts/77");
    EXPECT_EQ(PortDevice(1, ini), "/dev/ttyUSB0");
    // A number without an entry in the settings maps to the USB adapter one lower, as adapters
    // count from 0: COM10 is ttyUSB9.
    EXPECT_EQ(PortDevice(10, ini), "/dev/ttyUSB9");
    EXPECT_EQ(PortDevice(2, ""), "/dev/ttyUSB1");

    SerialPort port;
    port.SetSettingsPath(ini);
    EXPECT_EQ(port.Open(3, 9600), 0);
    // The path that was tried stays readable after the failed open.
    EXPECT_EQ(port.DevicePath(), "/dev/pts/77");
}

TEST(SerialPortNumbers, OnlyOneTo255AreTaken) {
    TempDir dir;
    const std::string ini = testing::WriteSettings(dir, 1, "1", {{255, "/dev/pts/77"}});
    EXPECT_EQ(PortDevice(255, ini), "/dev/pts/77");
    // The values next to both ends of the range, and the extremes of int. Code that worked out n -
    // 1 before checking the range would overflow at INT_MIN.
    for (const int n : {0, -1, 256, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(PortDevice(n, ini), "");
        SerialPort port;
        port.SetSettingsPath(ini);
        EXPECT_EQ(port.Open(n, 9600), 0);
        EXPECT_EQ(port.IsOpen(), 0);
        EXPECT_EQ(port.LastError().code, ErrorCode::NotFound);
        EXPECT_EQ(ErrorText(port.LastError()),
                  "cannot open COM" + std::to_string(n) + ": not a port number from 1 to 255");
    }

    // What [setup] com stands for: out of range means the default COM1, with a warning.
    const struct {
        int com;
        int port;
    } cases[] = {{1, 1},   {255, 255}, {12, 12},     {0, 1},
                 {256, 1}, {-1, 1},    {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(ConfiguredPort(c.com), c.port);
        // A warning appears exactly when the value was replaced: 255 stays 255 without one, 256
        // becomes 1 with one.
        EXPECT_EQ(ConfiguredPortWarning(c.com).empty(), c.com == c.port);
    }
    EXPECT_EQ(ConfiguredPortWarning(0),
              "the setting \"com\" is 0, not a port number from 1 to 255; COM1 is used");

    // From the settings, the value is quoted as written, however large.
    const std::string settings = dir / "quoted.ini";
    // This number does not fit a 32-bit int, so the message has to quote the text of the file
    // instead of a converted value.
    testing::WriteFile(settings, "[setup]\r\ncom=99999999999\r\n");
    EXPECT_EQ(ConfiguredPortWarning(settings),
              "the setting \"com\" is \"99999999999\", not a port number from 1 to 255; COM1 "
              "is used");
    testing::WriteFile(settings, "[setup]\r\ncom=7\r\n");
    EXPECT_EQ(ConfiguredPortWarning(settings), "");
}

// A [ports] entry may name a terminal that is used for other things between transfers.
TEST(SerialPortClose, PutsBackTheLineSettingsItFound) {
    const struct {
        const char* name;
        void (*setUp)(termios*);
    } cases[] = {
        {"an ordinary terminal", [](termios*) {}},
        {"1200 bit/s, odd parity, no echo",
         [](termios* t) {
             cfsetispeed(t, B1200);
             cfsetospeed(t, B1200);
             t->c_cflag |= PARENB | PARODD;
             t->c_lflag &= ~static_cast<tcflag_t>(ECHO);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The master reads and sets the terminal settings of its slave.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        termios found{};
        ASSERT_EQ(tcgetattr(master, &found), 0);
        c.setUp(&found);
        ASSERT_EQ(tcsetattr(master, TCSANOW, &found), 0);
        // Read back because tcsetattr reports success even if only some of the changes were made.
        // The comparison after Close needs what the line really holds, not what was requested.
        ASSERT_EQ(tcgetattr(master, &found), 0);

        SerialPort port;
        ASSERT_EQ(port.OpenDevice(ptsname(master), 9600), 1) << ErrorText(port.LastError());
        termios raw{};
        ASSERT_EQ(tcgetattr(master, &raw), 0);
        // With echo and line mode off, received bytes are not sent back to the radio and are not
        // held until a line end.
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_EQ(cfgetospeed(&raw), static_cast<speed_t>(B9600));

        port.Close();
        termios after{};
        ASSERT_EQ(tcgetattr(master, &after), 0);
        // The fields are compared one by one, since the struct may contain padding that says
        // nothing about the settings.
        EXPECT_EQ(after.c_iflag, found.c_iflag);
        EXPECT_EQ(after.c_oflag, found.c_oflag);
        EXPECT_EQ(after.c_cflag, found.c_cflag);
        EXPECT_EQ(after.c_lflag, found.c_lflag);
        EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&found));
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&found));
        EXPECT_EQ(std::memcmp(after.c_cc, found.c_cc, sizeof after.c_cc), 0);
        close(master);
    }
}

}  // namespace
}  // namespace tavrik
