// A readable record of everything that crossed the serial line, for bug reports:
//   "   0.112 PC>  05 50 52 4F 47 52 41 4D"
//   "   0.371 RAD< 06"
// Seconds since the log was opened, then the direction and the bytes in hex. Bytes that
// follow each other closely in one direction share a line; every record is flushed at
// once, so the file is complete up to the last byte even if the program dies.
//
// A record that cannot be written (a full disk) ends the recording: the file keeps what
// went before it, nothing more is tried, and Finish() tells the first failure. The
// transfer being recorded is never held up or told of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavrik {

class TraceLog {
  public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Creates (truncates) path. On failure returns false with the reason in *error.
    bool Open(const std::string& path, std::string* error = nullptr);
    // Records into memory instead of a file, for a window that keeps the trace of its last
    // transfer; Contents() gives the text, also after Close() and until the next Open.
    bool OpenInMemory();
    std::string Contents();
    bool IsOpen() const { return m_file != nullptr; }
    // Ends the recording and closes the file. Fails with the first record that could not
    // be written, or with the close (IDS_ERR_FILE_WRITE, the path and the reason); the
    // failure is kept until the next Open.
    Status Finish();
    void Close() { (void)Finish(); }

    void Sent(const uint8_t* bytes, int count);
    void Received(const uint8_t* bytes, int count);
    // A line of plain text ("open /dev/ttyUSB0 at 9600"), time-stamped like the bytes.
    void Note(std::string_view text);

    // Seconds since Open, on the clock the time stamps use.
    double Elapsed() const;

  private:
    enum class Direction { None, Sent, Received };
    void Record(Direction direction, const uint8_t* bytes, int count);
    void EndLine();
    // After writing into m_file: flushes it and keeps the reason of a failure, which ends
    // the recording.
    void Flush();
    // Keeps the first failure; reason is an errno value.
    void Failed(int reason);

    std::FILE* m_file = nullptr;
    char* m_memory = nullptr;  // buffer of an in-memory trace while it is open
    size_t m_memorySize = 0;
    std::string m_closedText;  // what an in-memory trace held when it was closed
    std::string m_path;        // of the file; "" in memory
    std::optional<Error> m_failure;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::time_point m_lastByte{};
    Direction m_lineDirection = Direction::None;
    int m_lineBytes = 0;
};

}  // namespace tavrik
