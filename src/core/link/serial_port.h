// The serial port the programming protocol talks through: raw 8N1, no flow control,
// DTR and RTS raised, exclusive while open. Reads wait in poll(), never spin.
#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

class TraceLog;

class SerialPort {
public:
    enum class OpenError { None, NoSuchDevice, PermissionDenied, Busy, NotATerminal, Other };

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
    int ReadBytes(uint8_t* buffer, int count, int limitMs);
    int ReadByte(int limitMs);
    void Close();

    // Why the last Open failed, and a sentence a user can act on.
    OpenError LastError() const { return m_lastError; }
    const std::string& LastErrorText() const { return m_lastErrorText; }
    const std::string& DevicePath() const { return m_device; }

    // Every byte both ways with a millisecond time stamp; nullptr switches it off.
    void SetTrace(TraceLog* trace) { m_trace = trace; }

private:
    int m_fd = -1;
    std::string m_settingsPath;
    std::string m_device;
    OpenError m_lastError = OpenError::None;
    std::string m_lastErrorText;
    TraceLog* m_trace = nullptr;
};

// The device behind port number n (see SerialPort::Open).
std::string PortDevice(int portNumber, const std::string& settingsPath);

}  // namespace tavrik
