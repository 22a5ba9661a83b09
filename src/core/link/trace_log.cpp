// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/trace_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrik {
namespace {

// Bytes of one message arrive about 1 ms apart at 9600 bit/s and the program command goes
// out with 25 ms between its bytes; a longer gap starts a new line.
constexpr auto kSameLineGap = std::chrono::milliseconds(30);
// The count runs per output line: a 25th byte in the same direction opens a new stamped line even
// when it follows without a gap.
constexpr int kBytesPerLine = 24;

// Room for a whole read with its wake-up, taken once at the start: about 25 calls per
// block of 16 bytes when the answers trickle in byte by byte.
constexpr size_t kReservedEntries = 4096;
// A starting size, not a limit: a longer trace makes the buffers grow while it records.
constexpr size_t kReservedBytes = 8192;

// Sorts the errno of a failed fopen by what the user can change: the path, the access rights, or
// neither (Io).
ErrorCode CodeOf(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return ErrorCode::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorCode::Permission;
        default:
            return ErrorCode::Io;
    }
}

// Right-aligned in 8 columns with milliseconds: 1.5 gives "   1.500", so the stamps line up until
// 9999.999 seconds.
void AppendSeconds(std::string& out, double seconds) {
    char stamp[32];
    const int n = std::snprintf(stamp, sizeof stamp, "%8.3f", seconds);
    out.append(stamp, static_cast<size_t>(n > 0 ? n : 0));
}

}  // namespace

TraceLog::~TraceLog() {
    Close();
}

Status TraceLog::Open(const std::string& path) {
    Close();
    m_closedText.clear();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        const int e = errno;
        return Error(CodeOf(e), "IDS_ERR_FILE_CREATE", "cannot create %1: %2",
                     {path, std::strerror(e)});
    }
    std::lock_guard lock(m_mutex);
    m_file = f;
    m_path = path;
    m_failure.reset();
    // Zero of the time stamps, which are all differences from this moment.
    m_start = Clock::now();
    m_line = Line();
    return Status::Ok();
}

// Records only raw bytes, note text and times; the formatting waits for Contents or Finish, which
// keeps the work done during a transfer small.
bool TraceLog::OpenInMemory() {
    Close();
    std::lock_guard lock(m_mutex);
    m_closedText.clear();
    m_path.clear();
    m_failure.reset();
    m_entries.clear();
    m_bytes.clear();
    m_notes.clear();
    m_entries.reserve(kReservedEntries);
    m_bytes.reserve(kReservedBytes);
    m_inMemory = true;
    m_start = Clock::now();
    return true;
}

// Replays the entries through the same formatters the file trace uses, so both give the same
// layout. The line state is local, so a call changes nothing and can be repeated while recording
// goes on. The caller holds m_mutex.
std::string TraceLog::FormatMemory(bool endLine) const {
    std::string text;
    // An estimate: a byte takes three characters (a space and two hex digits), and the string
    // grows if stamps and tags need more.
    text.reserve(m_bytes.size() * 3 + m_entries.size() * 8 + m_notes.size());
    Line line;
    for (const Entry& e : m_entries) {
        if (e.direction == Direction::None) {
            FormatNote(line, text, e.time, std::string_view(m_notes).substr(e.begin, e.count));
        } else {
            FormatRecord(line, text, e.time, e.direction, m_bytes.data() + e.begin,
                         static_cast<int>(e.count));
        }
    }
    if (endLine) {
        EndLine(line, text);
    }
    return text;
}

// After Finish this is the text kept from memory; a trace to a file leaves it empty.
std::string TraceLog::Contents() {
    std::lock_guard lock(m_mutex);
    if (m_inMemory) {
        // A line still being gathered is complete as far as it goes.
        return FormatMemory(true);
    }
    return m_closedText;
}

Status TraceLog::Finish() {
    std::lock_guard lock(m_mutex);
    if (m_inMemory) {
        m_closedText = FormatMemory(true);
        m_inMemory = false;
        // The room goes back: the text is all that is asked for from now on.
        std::vector<Entry>().swap(m_entries);
        // Swapping with an empty temporary gives up the capacity too, which clear() would keep.
        std::vector<uint8_t>().swap(m_bytes);
        std::string().swap(m_notes);
    }
    if (m_file != nullptr) {
        if (!m_failure) {
            m_scratch.clear();
            // Records leave their last line open for more bytes, so its newline is written only
            // here.
            EndLine(m_line, m_scratch);
            Put(m_scratch);
        }
        // A close can be the first to hear of a full disk (a network file system).
        errno = 0;
        if (std::fclose(m_file) != 0) {
            Failed(errno);
        }
        // fclose gives up the stream even when it fails, so the pointer must not be used again
        // either way.
        m_file = nullptr;
    }
    if (m_failure) {
        return *m_failure;
    }
    return Status::Ok();
}

double TraceLog::Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

void TraceLog::Sent(const uint8_t* bytes, int count) {
    Record(Direction::Sent, bytes, count);
}

void TraceLog::Received(const uint8_t* bytes, int count) {
    Record(Direction::Received, bytes, count);
}

// Needs m_mutex held and m_file open. Flushing each time hands every record to the system at once,
// so a crash of the program does not lose it.
void TraceLog::Put(const std::string& text) {
    if (text.empty()) {
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
        std::fflush(m_file) != 0 || std::ferror(m_file) != 0) {
        Failed(errno);
    }
}

// Only the first failure is kept. Once it is set, Note and Record write nothing more to the file,
// and Finish returns it.
void TraceLog::Failed(int reason) {
    if (!m_failure) {
        m_failure = Error(ErrorCode::Io, "IDS_ERR_FILE_WRITE", "cannot write %1: %2",
                          {m_path.empty() ? std::string("the trace") : m_path,
                           std::strerror(reason != 0 ? reason : EIO)});
    }
}

// Direction::None means that no line is open, so a second call adds no blank line.
void TraceLog::EndLine(Line& line, std::string& out) {
    if (line.direction != Direction::None) {
        out += '\n';
        line.direction = Direction::None;
        line.bytes = 0;
    }
}

void TraceLog::FormatNote(Line& line, std::string& out, Clock::time_point now,
                          std::string_view text) const {
    // Also makes the next record start a line with its own stamp, even if it follows at once in
    // the same direction.
    EndLine(line, out);
    AppendSeconds(out, std::chrono::duration<double>(now - m_start).count());
    out += " --   ";
    out += text;
    out += '\n';
}

// All bytes of one call share one time, so only the first can start a line because of the gap. 30
// bytes after a note give a line of 24 and a line of 6, both with the same stamp.
void TraceLog::FormatRecord(Line& line, std::string& out, Clock::time_point now,
                            Direction direction, const uint8_t* bytes, int count) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        if (line.direction != direction || line.bytes >= kBytesPerLine ||
            now - line.lastByte > kSameLineGap) {
            EndLine(line, out);
            AppendSeconds(out, std::chrono::duration<double>(now - m_start).count());
            // Both tags are five characters wide; with the space before each byte, the hex starts
            // in the column where a note's text does.
            out += direction == Direction::Sent ? " PC> " : " RAD<";
            line.direction = direction;
        }
        out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
        ++line.bytes;
        line.lastByte = now;
    }
}

void TraceLog::Note(std::string_view text) {
    // Taken before the lock, so waiting for another thread does not shift the stamp.
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    if (m_inMemory) {
        // begin is an offset into m_notes for a note and into m_bytes for a record, so it must be
        // taken before the text is appended.
        m_entries.push_back({now, Direction::None, static_cast<uint32_t>(m_notes.size()),
                             static_cast<uint32_t>(text.size())});
        m_notes += text;
        return;
    }
    if (m_file == nullptr || m_failure) {
        return;
    }
    m_scratch.clear();
    FormatNote(m_line, m_scratch, now, text);
    Put(m_scratch);
}

void TraceLog::Record(Direction direction, const uint8_t* bytes, int count) {
    // SerialPort::Write reports even a write that got no byte out; such a call leaves no trace.
    if (count <= 0) {
        return;
    }
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    if (m_inMemory) {
        m_entries.push_back(
            {now, direction, static_cast<uint32_t>(m_bytes.size()), static_cast<uint32_t>(count)});
        // The bytes are copied because callers pass buffers that they reuse or that end with their
        // function.
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        return;
    }
    if (m_file == nullptr || m_failure) {
        return;
    }
    m_scratch.clear();
    FormatRecord(m_line, m_scratch, now, direction, bytes, count);
    Put(m_scratch);
}

}  // namespace tavrik
