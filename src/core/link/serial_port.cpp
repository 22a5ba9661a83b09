// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "link/port_info.h"
#include "link/trace_log.h"

namespace tavrik {
namespace {

using Clock = std::chrono::steady_clock;

// A write that cannot get rid of a single byte for this long is given up: a real line at
// 9600 bit/s drains a byte in about a millisecond, so only a dead device gets here.
constexpr int kWriteStallMs = 2000;

// An interrupted sleep writes the time left back into ts, so the loop resumes with the remainder
// and signals do not cut the pause short.
void SleepMs(int ms) {
    if (ms <= 0) {
        return;
    }
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

// B0 stands for an unsupported speed and must be checked before use, because setting it on a line
// means hanging up.
speed_t SpeedConstant(int speed) {
    switch (speed) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;
    }
}

// After a read that found nothing: a hung-up line (a USB adapter pulled, the far end of a
// pseudo-terminal gone) polls readable for ever without delivering, and an error or a
// readiness for anything but input will not bring a byte either.
bool NothingWillCome(const pollfd& p) {
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || (p.revents & POLLIN) == 0;
}

// Milliseconds left until limit since start, rounded up so that poll never returns early.
int RemainingMs(Clock::time_point start, int limitMs) {
    // With 1500 microseconds left the result is 2 ms, and with 1 microsecond it is 1 ms. Rounding
    // down would give 0 early and end the caller's wait before its limit.
    const auto left = std::chrono::milliseconds(limitMs) - (Clock::now() - start);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    return us <= 0 ? 0 : static_cast<int>((us + 999) / 1000);
}

// The waits that watch the line look at a cancel this often; a hang-up ends them at once.
constexpr int kWatchSliceMs = 10;

bool HungUpEvents(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The errors of a read, write or ioctl on a line that hung up or whose device went away.
bool HungUpErrno(int e) {
    return e == EIO || e == ENODEV || e == ENXIO || e == EBADF;
}

bool CancelSet(const std::atomic<int>* cancel) {
    return cancel != nullptr && cancel->load() != 0;
}

// An error about the device, which the texts name first.
Error PortError(ErrorCode code, const char* key, const char* english, const std::string& device,
                std::vector<std::string> details = {}) {
    details.insert(details.begin(), device);
    return Error(code, key, english, std::move(details));
}

Error InUse(const std::string& device) {
    return PortError(ErrorCode::InUse, "IDS_ERR_PORT_INUSE",
                     "cannot open %1: in use by another program", device);
}

Error SystemError(const std::string& device, int e) {
    return PortError(ErrorCode::Io, "IDS_ERR_PORT_SYSTEM", "cannot open %1: %2", device,
                     {std::strerror(e)});
}

// Why the device could not be opened, in words that say what to do about it.
Error OpenFailure(const std::string& device, int e) {
    switch (e) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return PortError(ErrorCode::NotFound, "IDS_ERR_PORT_NODEVICE",
                             "cannot open %1: no such device", device);
        case EACCES:
        case EPERM: {
            const std::string group = DeviceGroup(device);
            if (group.empty() || group == "root") {
                return PortError(ErrorCode::Permission, "IDS_ERR_PORT_NOACCESS",
                                 "cannot open %1: permission denied (ask for read and write "
                                 "access to it)",
                                 device);
            }
            return PortError(ErrorCode::Permission, "IDS_ERR_PORT_NOACCESS_GROUP",
                             "cannot open %1: permission denied (add your user to the group %2, "
                             "then log in again)",
                             device, {group});
        }
        case EBUSY:
            return InUse(device);
        default:
            return SystemError(device, e);
    }
}

// The advisory lock keeps two programs (or two of our own ports) off one device even for
// root, whom TIOCEXCL does not stop. 0, or the errno of a lock that could not be taken.
int LockExclusive(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno;
    }
    ioctl(fd, TIOCEXCL);
    return 0;
}

// Raw 8N1 at speed, no flow control, reads that never wait in the driver, and the modem
// lines raised. False when the line's settings could not be read (nothing to restore then).
bool MakeLineRaw(int fd, speed_t speed, termios* saved) {
    termios tio{};
    const bool haveLine = tcgetattr(fd, &tio) == 0;
    if (haveLine) {
        *saved = tio;
        cfmakeraw(&tio);
        tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(fd, TCSANOW, &tio);
    }
    // A pseudo-terminal has no modem lines (ENOTTY); a cable works without them too.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    return haveLine;
}

}  // namespace

// A non-empty [ports] entry wins over the default rule, under which port 3 is /dev/ttyUSB2. An
// invalid number gives "".
std::string PortDevice(int portNumber, const std::string& settingsPath) {
    if (!IsPortNumber(portNumber)) {
        return {};
    }
    if (!settingsPath.empty()) {
        std::string mapped =
            settings::Store(settingsPath).ReadString("ports", std::to_string(portNumber), "", 1024);
        if (!mapped.empty()) {
            return mapped;
        }
    }
    return "/dev/ttyUSB" + std::to_string(portNumber - 1);
}

// A value out of range falls back to the first port, and ConfiguredPortWarning puts that same
// fallback into words; keep the two in step.
int ConfiguredPort(int comValue) {
    return IsPortNumber(comValue) ? comValue : kFirstPortNumber;
}

std::string ConfiguredPortWarning(int comValue) {
    if (IsPortNumber(comValue)) {
        return {};
    }
    return "the setting \"com\" is " + std::to_string(comValue) + ", not a port number from " +
           std::to_string(kFirstPortNumber) + " to " + std::to_string(kLastPortNumber) + "; COM" +
           std::to_string(kFirstPortNumber) + " is used";
}

std::string ConfiguredPortWarning(const std::string& settingsPath) {
    const settings::Store store(settingsPath);
    if (IsPortNumber(store.ReadInt("setup", "com", 1))) {
        return {};
    }
    return "the setting \"com\" is \"" + store.ReadString("setup", "com", "1", 64) +
           "\", not a port number from " + std::to_string(kFirstPortNumber) + " to " +
           std::to_string(kLastPortNumber) + "; COM" + std::to_string(kFirstPortNumber) +
           " is used";
}

int ConfiguredPortNumber(const std::string& settingsPath) {
    return ConfiguredPort(settings::Store(settingsPath).ReadInt("setup", "com", 1));
}

bool PortSearchEnabled(const std::string& settingsPath) {
    const std::string text = settings::Store(settingsPath).ReadString("setup", "searchcom", "1", 8);
    // Only the first character counts: "0" turns the search off, while an empty value or other
    // text leaves it on.
    return text.empty() || text[0] != '0';
}

SerialPort::~SerialPort() {
    Close();
}

int SerialPort::Open(int portNumber, int speed) {
    if (!IsPortNumber(portNumber)) {
        // Closing here matches OpenDevice: after a failed open the object holds no port, not the
        // previous one.
        Close();
        m_device = "COM" + std::to_string(portNumber);
        m_lastError =
            Error(ErrorCode::NotFound, "IDS_ERR_PORT_NONUMBER",
                  "cannot open %1: not a port number from %2 to %3",
                  {m_device, std::to_string(kFirstPortNumber), std::to_string(kLastPortNumber)});
        return 0;
    }
    return OpenDevice(PortDevice(portNumber, m_settingsPath), speed);
}

int SerialPort::OpenDevice(const std::string& device, int speed) {
    Close();
    m_device = device;
    auto fail = [&](Error error) {
        m_lastError = std::move(error);
        if (m_trace != nullptr) {
            // The trace is read by developers: always the English.
            m_trace->Note(FormatText(m_lastError.english, m_lastError.details));
        }
        return 0;
    };
    const speed_t speedConstant = SpeedConstant(speed);
    if (speedConstant == B0) {
        return fail(PortError(ErrorCode::Invalid, "IDS_ERR_PORT_SPEED",
                              "cannot open %1: unsupported speed %2", device,
                              {std::to_string(speed)}));
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(OpenFailure(device, errno));
    }
    if (!isatty(fd)) {
        ::close(fd);
        return fail(PortError(ErrorCode::Invalid, "IDS_ERR_PORT_NOTSERIAL",
                              "cannot open %1: not a serial port", device));
    }
    if (const int e = LockExclusive(fd); e != 0) {
        ::close(fd);
        return fail(e == EWOULDBLOCK ? InUse(device) : SystemError(device, e));
    }
    m_haveSavedLine = MakeLineRaw(fd, speedConstant, &m_savedLine);
    m_fd = fd;
    // A byte with its start and stop bits.
    m_byteTimeNs = 10LL * 1000000000LL / speed;
    m_lastError = Error();
    if (m_trace != nullptr) {
        m_trace->Note("open " + device + " at " + std::to_string(speed));
    }
    return 1;
}

// May be called repeatedly. The device name and last error stay readable afterwards.
void SerialPort::Close() {
    if (m_fd < 0) {
        return;
    }
    if (m_haveSavedLine) {
        // TCSANOW: a hung-up or stalled line must not keep the close waiting.
        tcsetattr(m_fd, TCSANOW, &m_savedLine);
        m_haveSavedLine = false;
    }
    // Exclusive mode outlives our descriptor when someone else keeps the tty open.
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    if (m_trace != nullptr) {
        m_trace->Note("close " + m_device);
    }
}

// With perByte 0 the pause comes once before the whole block, otherwise before each byte: 3 bytes
// with a 5 ms pause wait 5 ms or 15 ms in all. Returns the number of bytes the device accepted,
// which falls short of length on failure.
int SerialPort::Write(const uint8_t* buffer, int length, int pauseMs, int perByte) {
    auto writeAll = [&](const uint8_t* bytes, int count) {
        int done = 0;
        while (m_fd >= 0 && done < count) {
            const ssize_t w = ::write(m_fd, bytes + done, static_cast<size_t>(count - done));
            if (w > 0) {
                done += static_cast<int>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{m_fd, POLLOUT, 0};
                // The stall limit starts anew for each wait, so a slow line that keeps taking
                // bytes is not given up.
                if (poll(&p, 1, kWriteStallMs) > 0 && (p.revents & POLLOUT) != 0) {
                    continue;
                }
            }
            break;
        }
        if (m_trace != nullptr) {
            // Only the accepted bytes are traced, even when the block was cut short.
            m_trace->Sent(bytes, done);
        }
        return done;
    };

    if (perByte == 0) {
        SleepMs(pauseMs);
        return length > 0 ? writeAll(buffer, length) : 0;
    }
    int written = 0;
    for (int i = 0; i < length; ++i) {
        SleepMs(pauseMs);
        if (writeAll(buffer + i, 1) != 1) {
            break;
        }
        ++written;
    }
    return written;
}

int SerialPort::WriteByte(uint8_t value, int pauseMs) {
    return Write(&value, 1, pauseMs, 0);
}

int SerialPort::ReadBytes(uint8_t* buffer, int count, int limitMs) {
    const auto start = Clock::now();
    int gathered = 0;
    for (;;) {
        bool arrived = false;
        if (m_fd >= 0 && gathered < count) {
            const ssize_t r =
                ::read(m_fd, buffer + gathered, static_cast<size_t>(count - gathered));
            if (r > 0) {
                if (m_trace != nullptr) {
                    m_trace->Received(buffer + gathered, static_cast<int>(r));
                }
                gathered += static_cast<int>(r);
                arrived = true;
            }
        }
        if (gathered >= count) {
            return count > 0 ? count : 0;
        }
        const int left = RemainingMs(start, limitMs);
        if (left <= 0) {
            return gathered;
        }
        if (m_fd < 0) {
            SleepMs(left);
            continue;
        }
        if (arrived && WaitForLineTime(count - gathered - 1, left)) {
            continue;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, left) > 0 && NothingWillCome(p)) {
            // The caller's time limit still holds.
            SleepMs(RemainingMs(start, limitMs));
        }
    }
}

bool SerialPort::WaitForLineTime(int bytes, int limitMs) {
    if (bytes <= 0 || m_byteTimeNs <= 0) {
        return false;
    }
    // The bytes still to come of an answer that has begun cannot arrive faster than the
    // line carries them: all but the last are waited for at once, not woken for one by one.
    // No events asked for, so only a hang-up ends the wait early.
    const long long ns = std::min(static_cast<long long>(bytes) * m_byteTimeNs,
                                  static_cast<long long>(limitMs) * 1000000LL);
    const timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    pollfd p{m_fd, 0, 0};
    return ppoll(&p, 1, &ts, nullptr) == 0;
}

int SerialPort::ReadByte(int limitMs) {
    uint8_t b = 0;
    return ReadBytes(&b, 1, limitMs) == 1 ? b : -1;
}

int SerialPort::Drain(int limitMs, const std::atomic<int>* cancel) {
    const auto start = Clock::now();
    for (;;) {
        if (m_fd < 0) {
            return -1;
        }
        int queued = 0;
        if (ioctl(m_fd, TIOCOUTQ, &queued) != 0) {
            if (HungUpErrno(errno)) {
                return -1;
            }
            queued = 0;
        }
        const int left = RemainingMs(start, limitMs);
        if (queued <= 0 || left <= 0 || CancelSet(cancel)) {
            return queued > 0 ? queued : 0;
        }
        // No events asked for: poll reports only a hang-up, and sleeps otherwise.
        pollfd p{m_fd, 0, 0};
        if (poll(&p, 1, std::min(left, kWatchSliceMs)) > 0 && HungUpEvents(p.revents)) {
            return -1;
        }
    }
}

bool SerialPort::WatchForHangUp(int ms, const std::atomic<int>* cancel) {
    const auto start = Clock::now();
    auto hungUp = [&] {
        if (m_trace != nullptr) {
            m_trace->Note("hang-up on " + m_device);
        }
        return true;
    };
    for (;;) {
        if (m_fd < 0) {
            return true;
        }
        if (CancelSet(cancel)) {
            return false;
        }
        const int left = RemainingMs(start, ms);
        const int slice = std::min(left, kWatchSliceMs);
        pollfd p{m_fd, POLLIN, 0};
        const int r = poll(&p, 1, slice);
        if (r < 0 && errno != EINTR) {
            return HungUpErrno(errno) ? hungUp() : false;
        }
        if (r > 0 && HungUpEvents(p.revents)) {
            return hungUp();
        }
        if (r > 0 && (p.revents & POLLIN) != 0) {
            uint8_t dropped[256];
            const ssize_t n = ::read(m_fd, dropped, sizeof dropped);
            if (n > 0) {
                if (m_trace != nullptr) {
                    m_trace->Received(dropped, static_cast<int>(n));
                }
            } else if (n < 0 && HungUpErrno(errno)) {
                return hungUp();
            } else {
                // Readable without a byte to read: the rest of the slice is slept, not spun.
                SleepMs(std::min(RemainingMs(start, ms), slice));
            }
        }
        if (RemainingMs(start, ms) <= 0) {
            return false;
        }
    }
}

}  // namespace tavrik
