#include "link/trace_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrik {
namespace {

// Bytes of one message arrive about 1 ms apart at 9600 bit/s and the program command goes
// out with 25 ms between its bytes; a longer gap starts a new line.
constexpr auto kSameLineGap = std::chrono::milliseconds(30);
constexpr int kBytesPerLine = 24;

}  // namespace

TraceLog::~TraceLog() {
    Close();
}

bool TraceLog::Open(const std::string& path, std::string* error) {
    Close();
    m_closedText.clear();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        if (error != nullptr) {
            *error = "cannot create " + path + ": " + std::strerror(errno);
        }
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_file = f;
    m_path = path;
    m_failure.reset();
    m_start = std::chrono::steady_clock::now();
    m_lineDirection = Direction::None;
    m_lineBytes = 0;
    return true;
}

bool TraceLog::OpenInMemory() {
    Close();
    std::lock_guard lock(m_mutex);
    m_closedText.clear();
    m_path.clear();
    m_failure.reset();
    m_file = open_memstream(&m_memory, &m_memorySize);
    if (m_file == nullptr) {
        return false;
    }
    m_start = std::chrono::steady_clock::now();
    m_lineDirection = Direction::None;
    m_lineBytes = 0;
    return true;
}

std::string TraceLog::Contents() {
    std::lock_guard lock(m_mutex);
    if (m_file != nullptr && m_memory != nullptr) {
        std::fflush(m_file);
        std::string text(m_memory, m_memorySize);
        // A line still being gathered is complete as far as it goes.
        if (m_lineDirection != Direction::None) {
            text += '\n';
        }
        return text;
    }
    return m_closedText;
}

Status TraceLog::Finish() {
    std::lock_guard lock(m_mutex);
    if (m_file != nullptr) {
        if (!m_failure) {
            errno = 0;
            EndLine();
            Flush();
        }
        // A close can be the first to hear of a full disk (a network file system).
        errno = 0;
        if (std::fclose(m_file) != 0) {
            Failed(errno);
        }
        m_file = nullptr;
        if (m_memory != nullptr) {
            m_closedText.assign(m_memory, m_memorySize);
            std::free(m_memory);
            m_memory = nullptr;
            m_memorySize = 0;
        }
    }
    if (m_failure) {
        return *m_failure;
    }
    return Status::Ok();
}

double TraceLog::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void TraceLog::Sent(const uint8_t* bytes, int count) {
    Record(Direction::Sent, bytes, count);
}

void TraceLog::Received(const uint8_t* bytes, int count) {
    Record(Direction::Received, bytes, count);
}

void TraceLog::Flush() {
    if (std::fflush(m_file) != 0 || std::ferror(m_file) != 0) {
        Failed(errno);
    }
}

void TraceLog::Failed(int reason) {
    if (!m_failure) {
        m_failure = Error(ErrorCode::Io, "IDS_ERR_FILE_WRITE", "cannot write %1: %2",
                          {m_path.empty() ? std::string("the trace") : m_path,
                           std::strerror(reason != 0 ? reason : EIO)});
    }
}

void TraceLog::EndLine() {
    if (m_lineDirection != Direction::None) {
        std::fputc('\n', m_file);
        m_lineDirection = Direction::None;
        m_lineBytes = 0;
    }
}

void TraceLog::Note(std::string_view text) {
    std::lock_guard lock(m_mutex);
    if (m_file == nullptr || m_failure) {
        return;
    }
    errno = 0;
    EndLine();
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(m_file, "%8.3f --   %.*s\n", t, static_cast<int>(text.size()), text.data());
    Flush();
}

void TraceLog::Record(Direction direction, const uint8_t* bytes, int count) {
    if (count <= 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_file == nullptr || m_failure) {
        return;
    }
    errno = 0;
    const auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (m_lineDirection != direction || m_lineBytes >= kBytesPerLine ||
            now - m_lastByte > kSameLineGap) {
            EndLine();
            const double t = std::chrono::duration<double>(now - m_start).count();
            std::fprintf(m_file, "%8.3f %s", t, direction == Direction::Sent ? "PC> " : "RAD<");
            m_lineDirection = direction;
        }
        std::fprintf(m_file, " %02X", bytes[i]);
        ++m_lineBytes;
        m_lastByte = now;
    }
    Flush();
}

}  // namespace tavrik
