// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// In memory (the window's trace of its last transfer) the records are kept as they came,
// into room reserved at the start, and turned into the same text only when it is asked
// for: a read must not pay for formatting that nobody may ever look at.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik {

class TraceLog {
  public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Creates (truncates) path; fails with IDS_ERR_FILE_CREATE, the path and the reason.
    Status Open(const std::string& path);
    // Records into memory instead of a file, for a window that keeps the trace of its last
    // transfer; Contents() gives the text, also after Close() and until the next Open.
    bool OpenInMemory();
    std::string Contents();
    bool IsOpen() const { return m_file != nullptr || m_inMemory; }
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
    using Clock = std::chrono::steady_clock;
    enum class Direction : uint8_t { None, Sent, Received };
    // Where the text is in its current line: records close together in one direction
    // share a line.
    struct Line {
        Direction direction = Direction::None;
        int bytes = 0;
        Clock::time_point lastByte{};
    };
    // One call of Sent, Received (count bytes of m_bytes from begin) or Note (Direction::None,
    // count characters of m_notes from begin), as it came.
    struct Entry {
        Clock::time_point time;
        Direction direction;
        uint32_t begin;
        uint32_t count;
    };

    void Record(Direction direction, const uint8_t* bytes, int count);
    // The text of one record or note, appended to out; line is where the text stands.
    void FormatRecord(Line& line, std::string& out, Clock::time_point now, Direction direction,
                      const uint8_t* bytes, int count) const;
    void FormatNote(Line& line, std::string& out, Clock::time_point now,
                    std::string_view text) const;
    static void EndLine(Line& line, std::string& out);
    std::string FormatMemory(bool endLine) const;
    // Writes text into m_file and flushes it, keeping the reason of a failure, which ends
    // the recording.
    void Put(const std::string& text);
    // Keeps the first failure; reason is an errno value.
    void Failed(int reason);

    std::FILE* m_file = nullptr;
    bool m_inMemory = false;
    std::vector<Entry> m_entries;  // of an in-memory trace
    std::vector<uint8_t> m_bytes;
    std::string m_notes;
    std::string m_closedText;  // what an in-memory trace held when it was closed
    std::string m_path;        // of the file; "" in memory
    std::optional<Error> m_failure;
    std::mutex m_mutex;
    Clock::time_point m_start{};
    Line m_line;  // of the file
    std::string m_scratch;
};

}  // namespace tavrik
