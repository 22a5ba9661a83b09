// tavrik-sim: a virtual radio on a pseudo-terminal, for tests, benchmarks and trying the
// program without a radio. It speaks the radio's side of the programming protocol, paces
// its answers like a 9600 bit/s line and can be told to misbehave in the ways a real
// radio or cable does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "version.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRadioBytes = 2048;
constexpr int kHeaderSize = 48;
constexpr int kImageSize = 4096;
constexpr char kHeaderText[] = "VKL-8Q Radio Program data v1.11";
constexpr uint8_t kProgramCommand[8] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
// At 9600 bit/s with start and stop bit a byte takes 1/960 s.
constexpr auto kByteTime = std::chrono::nanoseconds(1000000000LL / 960);

const char kUsage[] =
    "usage: tavrik-sim [options]    (--help, --version)\n"
    "A virtual radio on a pseudo-terminal; prints the device path on the first line.\n"
    "  --load FILE          radio memory from a .8Q file (image offsets 0..2047)\n"
    "  --save FILE          write the memory as a .8Q file at the end of each session\n"
    "  --once               exit after the first session has ended\n"
    "  --no-pacing          answer at once instead of at 9600 bit/s\n"
    "  --no-ack-reply       send nothing after the PC's acknowledge\n"
    "  --log FILE           one line per event (wake, ident, read, write, end)\n"
    "  --ignore-wakeups N   leave the first N program commands unanswered\n"
    "  --ident wrong|none|long\n"
    "                       ident reply with one 'N', none at all, or one that runs on\n"
    "  --drop-block ADDR[:N]  no answer to reading ADDR (the first N tries, or every try)\n"
    "  --short-block ADDR[:N] a 10-byte answer to reading ADDR\n"
    "  --bad-header ADDR[:N]  a full answer to reading ADDR with another address in it\n"
    "  --no-ack ADDR[:N]      no acknowledge for writing ADDR\n"
    "  --corrupt-store ADDR[:VALUE]\n"
    "                       acknowledge the block written over byte ADDR but keep\n"
    "                       VALUE there (default: the written byte inverted)\n"
    "  --silent-after K     stop answering after K blocks\n"
    "  --byte-gap MS[:N]    a slow radio: the bytes of its answers come MS ms apart\n"
    "                       (of the first N answers only, when N is given)\n"
    "  --hang-up-before-end acknowledge the last block written, then take no more bytes\n"
    "                       and hang up, as a cable pulled before the end command\n"
    "  --hang-up-at-end     on the end command of a session that wrote blocks, keep\n"
    "                       nothing of them and hang up at once, as a cable pulled while\n"
    "                       the end command was on its way (a read still ends normally)\n"
    "  --link PATH          also make PATH a symbolic link to the device (PATH must not\n"
    "                       exist); removed at exit, as a cable plugged in and pulled\n";

// Per-address faults: remaining count, or -1 for every try.
class FaultSet {
  public:
    bool Add(const std::string& option) {
        char* end = nullptr;
        const long address = std::strtol(option.c_str(), &end, 0);
        if (end == option.c_str()) {
            return false;
        }
        long count = -1;
        if (*end == ':') {
            count = std::strtol(end + 1, &end, 10);
        }
        if (*end != '\0') {
            return false;
        }
        m_faults[static_cast<int>(address)] = static_cast<int>(count);
        return true;
    }
    bool Hit(int address) {
        auto it = m_faults.find(address);
        if (it == m_faults.end() || it->second == 0) {
            return false;
        }
        if (it->second > 0) {
            --it->second;
        }
        return true;
    }

  private:
    std::map<int, int> m_faults;
};

struct Options {
    std::string load, save, log;
    bool once = false;
    bool pacing = true;
    bool ackReply = true;
    int ignoreWakeups = 0;
    std::string ident = "good";
    FaultSet dropBlock, shortBlock, badHeader, noAck;
    long silentAfter = -1;
    long byteGapMs = 0;
    long slowAnswers = -1;  // how many answers have the gap; -1: all
    bool hangUpBeforeEnd = false;
    bool hangUpAtEnd = false;
    // Bytes that a write acknowledges but stores wrongly: address -> value kept, or -1 for
    // the written byte inverted.
    std::map<int, int> corruptStore;
    std::string link;
};

// The --link path, removed however the radio ends: at exit, or on SIGTERM, SIGINT or SIGHUP.
const char* g_link = nullptr;

extern "C" void RemoveLinkAndDie(int sig) {
    if (g_link != nullptr) {
        unlink(g_link);
    }
    ::signal(sig, SIG_DFL);
    raise(sig);
}

// "N" or "N:M" with N (and M) from 0 to max, digits only.
bool ParseCounts(const std::string& text, long max, long* first, long* second) {
    char* end = nullptr;
    errno = 0;
    *first = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0 || *first < 0 || *first > max) {
        return false;
    }
    if (*end == ':' && second != nullptr) {
        const char* start = end + 1;
        *second = std::strtol(start, &end, 10);
        if (end == start || errno != 0 || *second < 0 || *second > max) {
            return false;
        }
    }
    return *end == '\0';
}

class Radio {
  public:
    Radio(int master, int slave, Options& options)
        : m_master(master), m_slave(slave), m_options(options) {
        m_file.fill(0);
        std::memcpy(m_file.data(), kHeaderText, sizeof kHeaderText - 1);
        // A recognisable default: every byte differs from its neighbours and from 0xFF.
        for (int i = 0; i < kRadioBytes; ++i) {
            m_memory[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
        }
        if (!m_options.log.empty()) {
            m_log = std::fopen(m_options.log.c_str(), "w");
        }
    }

    // After --hang-up-before-end or --hang-up-at-end has done its work the pseudo-terminal
    // is gone.
    bool HungUp() const { return m_master < 0; }

    bool Load(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            return false;
        }
        std::array<uint8_t, kHeaderSize + kImageSize> bytes{};
        const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (n < kHeaderSize + kRadioBytes) {
            return false;
        }
        m_file = bytes;
        std::memcpy(m_memory.data(), bytes.data() + kHeaderSize, kRadioBytes);
        return true;
    }

    // Runs until killed, or with --once until the first session has ended.
    int Run() {
        m_start = Clock::now();
        for (;;) {
            const auto now = Clock::now();
            while (!HungUp() && !m_rx.empty() && m_rx.front().second <= now) {
                const uint8_t b = m_rx.front().first;
                m_rx.pop_front();
                Feed(b);
            }
            if (HungUp()) {
                return 0;
            }
            if (!Flush(now)) {
                return 1;
            }
            if (m_done && m_tx.empty() && m_rx.empty()) {
                return 0;
            }
            if (m_hangUpDue && m_tx.empty() && HangUpOnceAckTaken(now)) {
                return 0;
            }

            Clock::time_point wake = Clock::time_point::max();
            if (m_hangUpDue) {
                wake = now + std::chrono::milliseconds(2);
            }
            if (!m_rx.empty()) {
                wake = m_rx.front().second;
            }
            if (!m_tx.empty() && !m_txBlocked) {
                wake = std::min(wake, m_tx.front().second);
            }
            timespec ts{};
            timespec* timeout = nullptr;
            if (wake != Clock::time_point::max()) {
                auto left = std::max(wake - Clock::now(), Clock::duration::zero());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                ts.tv_sec = ns / 1000000000LL;
                ts.tv_nsec = ns % 1000000000LL;
                timeout = &ts;
            }
            const short in = m_stalled ? 0 : POLLIN;
            pollfd p{m_master, static_cast<short>(in | (m_txBlocked ? POLLOUT : 0)), 0};
            const int r = ppoll(&p, 1, timeout, nullptr);
            if (r < 0 && errno != EINTR) {
                std::perror("tavrik-sim: poll");
                return 1;
            }
            if (r > 0 && (p.revents & POLLOUT) != 0) {
                m_txBlocked = false;
            }
            if (r > 0 && (p.revents & POLLIN) != 0) {
                uint8_t buf[256];
                const ssize_t n = read(m_master, buf, sizeof buf);
                const auto arrived = Clock::now();
                for (ssize_t i = 0; i < n; ++i) {
                    // A byte is only complete once its line time has passed.
                    auto at = arrived;
                    if (m_options.pacing) {
                        at = std::max(arrived, m_rxLineFree) + kByteTime;
                        m_rxLineFree = at;
                    }
                    m_rx.emplace_back(buf[i], at);
                }
            } else if (r > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
                // Cannot happen while we hold the slave open; do not spin if it does.
                poll(nullptr, 0, 10);
            }
        }
    }

  private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (m_log == nullptr) {
            return;
        }
        const double t = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::fprintf(m_log, "%8.3f ", t);
        va_list args;
        va_start(args, format);
        std::vfprintf(m_log, format, args);
        va_end(args);
        std::fputc('\n', m_log);
        std::fflush(m_log);
    }

    void Send(const uint8_t* bytes, int count) {
        const auto now = Clock::now();
        const bool slow = m_options.byteGapMs > 0 &&
                          (m_options.slowAnswers < 0 || m_answers < m_options.slowAnswers);
        ++m_answers;
        const auto gap = std::chrono::milliseconds(slow ? m_options.byteGapMs : 0);
        for (int i = 0; i < count; ++i) {
            // A byte leaves once the line is free, and a slow radio only a gap after the
            // byte before it.
            auto at = std::max(now, m_txLineFree + gap);
            if (m_options.pacing) {
                at += kByteTime;
            }
            m_txLineFree = at;
            m_tx.emplace_back(bytes[i], at);
        }
    }
    void Send(std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> v(bytes);
        Send(v.data(), static_cast<int>(v.size()));
    }

    // Writes every byte whose time has come; false on a broken master.
    bool Flush(Clock::time_point now) {
        uint8_t buf[256];
        int n = 0;
        for (auto it = m_tx.begin(); it != m_tx.end() && it->second <= now && n < 256; ++it) {
            buf[n++] = it->first;
        }
        if (n == 0) {
            return true;
        }
        const ssize_t w = write(m_master, buf, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                m_txBlocked = errno == EAGAIN;
                return true;
            }
            std::perror("tavrik-sim: write");
            return false;
        }
        m_tx.erase(m_tx.begin(), m_tx.begin() + w);
        return true;
    }

    bool Silent() const {
        return m_options.silentAfter >= 0 && m_blocksAnswered >= m_options.silentAfter;
    }

    void Feed(uint8_t b) {
        if (m_frameLength > 0) {
            m_frame.push_back(b);
            if (static_cast<int>(m_frame.size()) == m_frameLength) {
                m_frameLength = 0;
                if (m_frame[0] == 'R') {
                    AnswerRead();
                } else {
                    AnswerWrite();
                }
            }
            return;
        }
        if (b == kProgramCommand[0]) {
            m_match = 1;
            return;
        }
        if (m_match > 0) {
            if (b == kProgramCommand[m_match]) {
                if (++m_match == 8) {
                    m_match = 0;
                    Wake();
                }
                return;
            }
            m_match = 0;
        }
        if (!m_awake || Silent()) {
            return;
        }
        switch (b) {
            case 0x02:
                AnswerIdent();
                break;
            case 'R':
                m_frame.assign(1, b);
                m_frameLength = 4;
                break;
            case 'W':
                m_frame.assign(1, b);
                m_frameLength = 20;
                break;
            case 0x06:
                if (m_options.ackReply) {
                    Send({0x06});
                }
                break;
            case 'b':
                if (m_options.hangUpAtEnd && m_sessionWrites > 0) {
                    LoseEndAndHangUp();
                } else {
                    EndSession();
                }
                break;
            default:
                break;
        }
    }

    void Wake() {
        if (Silent()) {
            return;
        }
        if (m_options.ignoreWakeups > 0) {
            --m_options.ignoreWakeups;
            Log("wake ignored");
            return;
        }
        Log("wake");
        m_awake = true;
        m_sessionWrites = 0;
        Send({0x06});
    }

    void AnswerIdent() {
        Log("ident %s", m_options.ident.c_str());
        if (m_options.ident == "none") {
            return;
        }
        if (m_options.ident == "wrong") {
            Send({0x50, 0x33, 0x52, 0x47, 0x2D, 0x30, 0x38, 0x4E});
            return;
        }
        Send({0x50, 0x4E, 0x52, 0x47, 0x2D, 0x30, 0x38, 0x4E});
        if (m_options.ident == "long") {
            // Runs on after the second 'N' with a filler byte (taken by the PC's wait after
            // its acknowledge) and then something that looks like the answer for block 0.
            std::vector<uint8_t> tail = {0x00, 0x57, 0x00, 0x00, 0x10};
            tail.insert(tail.end(), 16, 0xEE);
            Send(tail.data(), static_cast<int>(tail.size()));
        }
    }

    void AnswerRead() {
        const int address = (m_frame[1] << 8) | m_frame[2];
        if (m_options.dropBlock.Hit(address)) {
            Log("read 0x%04X dropped", address);
            return;
        }
        std::array<uint8_t, 20> reply{0x57, m_frame[1], m_frame[2], 0x10};
        for (int i = 0; i < 16; ++i) {
            reply[4 + i] = m_memory[(address + i) & (kRadioBytes - 1)];
        }
        if (m_options.shortBlock.Hit(address)) {
            Log("read 0x%04X short", address);
            Send(reply.data(), 10);
            return;
        }
        if (m_options.badHeader.Hit(address)) {
            Log("read 0x%04X bad header", address);
            reply[2] ^= 0x10;
            Send(reply.data(), 20);
            return;
        }
        Log("read 0x%04X", address);
        ++m_blocksAnswered;
        Send(reply.data(), 20);
    }

    void AnswerWrite() {
        const int address = (m_frame[1] << 8) | m_frame[2];
        if (m_options.noAck.Hit(address)) {
            Log("write 0x%04X not acknowledged", address);
            return;
        }
        for (int i = 0; i < 16; ++i) {
            const int at = (address + i) & (kRadioBytes - 1);
            m_memory[at] = m_frame[4 + i];
            const auto corrupt = m_options.corruptStore.find(at);
            if (corrupt != m_options.corruptStore.end()) {
                m_memory[at] = corrupt->second < 0 ? static_cast<uint8_t>(~m_frame[4 + i])
                                                   : static_cast<uint8_t>(corrupt->second);
                Log("write 0x%04X: byte 0x%04X stored as 0x%02X", address, at, m_memory[at]);
            }
        }
        Log("write 0x%04X", address);
        ++m_blocksAnswered;
        ++m_sessionWrites;
        if (m_options.hangUpBeforeEnd && address == kRadioBytes - 16) {
            StallLine();
        }
        Send({0x06});
    }

    // Stops taking bytes and fills the line towards us, so that nothing the PC sends after
    // the acknowledge gets through, whenever it comes.
    void StallLine() {
        m_stalled = true;
        m_hangUpDue = true;
        const int flags = fcntl(m_slave, F_GETFL);
        fcntl(m_slave, F_SETFL, flags | O_NONBLOCK);
        // The kernel moves what we wrote on into the line discipline in the background and
        // keeps spare small buffers that a short write still gets, so the line is full only
        // once a round of ever shorter writes after a short rest takes nothing more.
        const std::vector<uint8_t> filler(4096, 0);
        long total = 0;
        for (int round = 0; round < 100; ++round) {
            long taken = 0;
            for (const size_t size : {size_t{4096}, size_t{256}, size_t{1}}) {
                ssize_t w = 0;
                while ((w = write(m_slave, filler.data(), size)) > 0) {
                    taken += w;
                }
            }
            total += taken;
            if (taken == 0 && round > 0) {
                break;
            }
            poll(nullptr, 0, 5);
        }
        Log("line stalled after %ld bytes", total);
    }

    // Hangs up once the PC has taken the acknowledge (a hang-up throws away what is still
    // queued for it): seen taken, or nothing queued a while after it was sent.
    bool HangUpOnceAckTaken(Clock::time_point now) {
        if (m_ackSentAt == Clock::time_point{}) {
            m_ackSentAt = now;
        }
        int queued = 0;
        ioctl(m_slave, TIOCINQ, &queued);
        if (queued > 0) {
            m_ackSeenQueued = true;
        }
        const auto since = now - m_ackSentAt;
        const bool taken =
            queued == 0 && (m_ackSeenQueued || since > std::chrono::milliseconds(100));
        if (!taken && since < std::chrono::seconds(2)) {
            return false;
        }
        Log("hang up");
        close(m_master);
        m_master = -1;
        return true;
    }

    // The cable came off while the end command was on its way: the radio keeps nothing of
    // the session (no --save) and the master goes at once, so the PC's side of the line hangs
    // up right after its end command went into the driver. The log line does not start with
    // "end": the session did not end.
    void LoseEndAndHangUp() {
        Log("lost the end command: %ld blocks not stored", m_sessionWrites);
        Log("hang up");
        m_awake = false;
        close(m_master);
        m_master = -1;
    }

    void EndSession() {
        Log("end");
        m_awake = false;
        if (!m_options.save.empty() && !Save(m_options.save)) {
            std::fprintf(stderr, "tavrik-sim: cannot save %s: %s\n", m_options.save.c_str(),
                         std::strerror(errno));
        }
        if (m_options.once) {
            m_done = true;
        }
    }

    bool Save(const std::string& path) {
        std::array<uint8_t, kHeaderSize + kImageSize> bytes = m_file;
        std::memcpy(bytes.data(), kHeaderText, sizeof kHeaderText - 1);
        std::memcpy(bytes.data() + kHeaderSize, m_memory.data(), kRadioBytes);
        const std::string temp = path + ".tmp";
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) {
            return false;
        }
        return std::rename(temp.c_str(), path.c_str()) == 0;
    }

    int m_master;
    int m_slave;
    Options& m_options;
    std::FILE* m_log = nullptr;
    Clock::time_point m_start{};
    std::array<uint8_t, kHeaderSize + kImageSize> m_file{};
    std::array<uint8_t, kRadioBytes> m_memory{};
    std::deque<std::pair<uint8_t, Clock::time_point>> m_rx, m_tx;
    Clock::time_point m_rxLineFree{}, m_txLineFree{};
    bool m_txBlocked = false;
    bool m_awake = false;
    bool m_done = false;
    int m_match = 0;
    std::vector<uint8_t> m_frame;
    int m_frameLength = 0;
    long m_blocksAnswered = 0;
    long m_sessionWrites = 0;  // blocks stored since the last wake-up
    long m_answers = 0;
    bool m_stalled = false;
    bool m_hangUpDue = false;
    bool m_ackSeenQueued = false;
    Clock::time_point m_ackSentAt{};
};

int Usage(const char* problem) {
    std::fprintf(stderr, "tavrik-sim: %s\n%s", problem, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("tavrik-sim %s\n", TAVRIK_VERSION);
            return 0;
        } else if (a == "--once") {
            options.once = true;
        } else if (a == "--no-pacing") {
            options.pacing = false;
        } else if (a == "--no-ack-reply") {
            options.ackReply = false;
        } else if (a == "--hang-up-before-end") {
            options.hangUpBeforeEnd = true;
        } else if (a == "--hang-up-at-end") {
            options.hangUpAtEnd = true;
        } else if (a == "--byte-gap" && value(&v)) {
            if (!ParseCounts(v, 100000, &options.byteGapMs, &options.slowAnswers)) {
                return Usage("--byte-gap takes MS or MS:N");
            }
        } else if (a == "--load" && value(&options.load)) {
        } else if (a == "--save" && value(&options.save)) {
        } else if (a == "--log" && value(&options.log)) {
        } else if (a == "--link" && value(&options.link)) {
            if (options.link.empty()) {
                return Usage("--link takes a path");
            }
        } else if (a == "--ignore-wakeups" && value(&v)) {
            options.ignoreWakeups = std::atoi(v.c_str());
        } else if (a == "--silent-after" && value(&v)) {
            options.silentAfter = std::atol(v.c_str());
        } else if (a == "--ident" && value(&v)) {
            if (v != "wrong" && v != "none" && v != "long" && v != "good") {
                return Usage("--ident takes wrong, none or long");
            }
            options.ident = v;
        } else if (a == "--drop-block" && value(&v)) {
            if (!options.dropBlock.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--short-block" && value(&v)) {
            if (!options.shortBlock.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--bad-header" && value(&v)) {
            if (!options.badHeader.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--no-ack" && value(&v)) {
            if (!options.noAck.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--corrupt-store" && value(&v)) {
            char* end = nullptr;
            errno = 0;
            const long address = std::strtol(v.c_str(), &end, 0);
            long stored = -1;
            if (end != v.c_str() && errno == 0 && *end == ':') {
                const char* start = end + 1;
                stored = std::strtol(start, &end, 0);
                if (end == start || stored < 0 || stored > 0xFF) {
                    end = nullptr;
                }
            }
            if (end == nullptr || end == v.c_str() || *end != '\0' || errno != 0 || address < 0 ||
                address >= kRadioBytes) {
                return Usage("--corrupt-store takes ADDR[:VALUE], ADDR below 0x800");
            }
            options.corruptStore[static_cast<int>(address)] = static_cast<int>(stored);
        } else {
            return Usage(("unknown or incomplete option " + a).c_str());
        }
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("tavrik-sim: pseudo-terminal");
        return 1;
    }
    const char* name = ptsname(master);
    if (name == nullptr) {
        std::perror("tavrik-sim: ptsname");
        return 1;
    }
    const std::string device = name;
    // Holding the slave open keeps the master readable while the PC side closes and
    // reopens it, and keeps the raw settings in place between sessions.
    const int slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        std::perror("tavrik-sim: slave");
        return 1;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);

    Radio radio(master, slave, options);
    if (!options.load.empty() && !radio.Load(options.load)) {
        std::fprintf(stderr, "tavrik-sim: cannot load %s\n", options.load.c_str());
        return 1;
    }
    if (!options.link.empty()) {
        struct sigaction action {};
        action.sa_handler = RemoveLinkAndDie;
        sigemptyset(&action.sa_mask);
        g_link = options.link.c_str();
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(sig, &action, nullptr);
        }
        if (symlink(device.c_str(), g_link) != 0) {
            std::fprintf(stderr, "tavrik-sim: cannot make the link %s: %s\n", g_link,
                         std::strerror(errno));
            g_link = nullptr;
            return 1;
        }
    }
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);
    const int status = radio.Run();
    if (g_link != nullptr) {
        sigset_t block;
        sigemptyset(&block);
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            sigaddset(&block, sig);
        }
        sigprocmask(SIG_BLOCK, &block, nullptr);
        unlink(g_link);
        g_link = nullptr;
    }
    close(slave);
    if (!radio.HungUp()) {
        close(master);
    }
    return status;
}
