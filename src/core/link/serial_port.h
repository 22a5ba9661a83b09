// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port the programming protocol talks through: raw 8N1, no flow control,
// DTR and RTS raised, exclusive while open. Reads wait in poll(), never spin.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "util/result.h"

namespace tavrik {

class TraceLog;

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port n is key "n" of [ports] in settingsPath when present, else /dev/ttyUSB(n-1).
    void SetSettingsPath(std::string path) { m_settingsPath = std::move(path); }
    int Open(int portNumber, int speed);
    int OpenDevice(const std::string& device, int speed);
    int IsOpen() const { return m_fd >= 0 ? 1 : 0; }
    int Write(const uint8_t* buffer, int length, int pauseMs, int perByte);
    int WriteByte(uint8_t value, int pauseMs);
    // Gathers count bytes, waiting on the descriptor at most limitMs in all; returns how
    // many came (fewer only once the time is up). A hung-up line is waited out to the limit
    // all the same, so the caller's timing holds.
    int ReadBytes(uint8_t* buffer, int count, int limitMs);
    // The same wait for one byte: the byte, or -1 when none came in time.
    int ReadByte(int limitMs);
    void Close();

    // Waits until the driver has put everything written on the line (its output queue is
    // empty), at most limitMs and less when cancel (if given) turns non-zero, looking in
    // short poll() slices that a hang-up ends at once. Returns the bytes still queued (0
    // once all went out), or -1 when the line hung up or the port is not open. A driver
    // that cannot tell its queue (a pseudo-terminal has none) counts as drained.
    int Drain(int limitMs, const std::atomic<int>* cancel);
    // Watches the line for ms: true as soon as it hangs up (POLLHUP or POLLERR, a read
    // failing with EIO, the device gone) or when the port is not open; false once ms have
    // passed, or cancel (if given) turned non-zero, with the line still up. What arrives
    // meanwhile is read and dropped (and traced), never left to keep poll() waking.
    bool WatchForHangUp(int ms, const std::atomic<int>* cancel);

    // Why the last Open failed: NotFound, Permission, InUse, Invalid (no serial port, no
    // usable speed) or Io, with a sentence a user can act on. Meaningless after a
    // successful Open.
    const Error& LastError() const { return m_lastError; }
    const std::string& DevicePath() const { return m_device; }

    // Every byte both ways with a millisecond time stamp; nullptr switches it off.
    void SetTrace(TraceLog* trace) { m_trace = trace; }

  private:
    // Waits on the descriptor for the time the line needs to carry bytes (at most
    // limitMs); true when that time passed with the line still up.
    bool WaitForLineTime(int bytes, int limitMs);

    int m_fd = -1;
    long long m_byteTimeNs = 0;  // of the speed the port was opened at
    std::string m_settingsPath;
    std::string m_device;
    Error m_lastError;
    TraceLog* m_trace = nullptr;
    // The line settings found at open, put back at close: a [ports] entry may name a
    // terminal that someone uses for other things between transfers.
    termios m_savedLine{};
    bool m_haveSavedLine = false;
    // Set while a TransferRunner has a worker on this port (see link/transfer.h).
    friend class TransferRunner;
    std::atomic<bool> m_claimed{false};
};

// Port numbers run from 1 to 255, as far as the port search goes.
constexpr int kFirstPortNumber = 1;
constexpr int kLastPortNumber = 255;
constexpr bool IsPortNumber(long long n) {
    return n >= kFirstPortNumber && n <= kLastPortNumber;
}

// The device behind port number n (see SerialPort::Open); empty when n is no port number.
std::string PortDevice(int portNumber, const std::string& settingsPath);

// The port that a value of [setup] com stands for: the number itself, or the default COM1
// when the value is no port number (ReadInt delivers whatever number the text starts with).
int ConfiguredPort(int comValue);
// What to tell the user about such a value; empty when the value is a port number.
std::string ConfiguredPortWarning(int comValue);
// The same for [setup] com of the settings, quoting the value as it is written there: a
// number too large for ReadInt would otherwise be told as whatever it wrapped to.
std::string ConfiguredPortWarning(const std::string& settingsPath);

// The port the transfers use: [setup] com of the settings (the user's file first), with
// the rule above.
int ConfiguredPortNumber(const std::string& settingsPath);

// Whether a transfer may search the other ports when the configured one gives no answer:
// [setup] searchcom read as text, off only when its first character is '0' ("0", "00",
// "01"), on in every other case, a missing or empty key included.
bool PortSearchEnabled(const std::string& settingsPath);

}  // namespace tavrik
