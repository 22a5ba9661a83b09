// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace sim {

// Plays the radio's side of a programming session on the master end of a pseudo-terminal. Run is
// the single loop: it stamps each incoming byte with the time it is due, hands due bytes to Feed,
// and lets Flush write out answers whose time has come. Feed recognises the program command,
// collects read and write frames and calls the answering methods, which put their bytes in the
// m_tx queue through Send. Blocks change m_memory only; the file is written by EndSession. Hanging
// up closes the master and sets m_master to -1, after which Run ends.
Radio::Radio(int master, int slave, Options& options)
    : m_master(master), m_slave(slave), m_options(options) {
    // Save starts from m_file, so without a Load the image beyond the radio memory is written as
    // zeros.
    m_file.fill(0);
    std::memcpy(m_file.data(), kHeaderText, sizeof kHeaderText - 1);
    // A recognisable default: every byte differs from its neighbours and from 0xFF.
    for (int i = 0; i < kRadioBytes; ++i) {
        // Addresses 0, 1 and 2 get 0x0B, 0x30 and 0x55. The pattern repeats every 256 bytes.
        m_memory[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    }
    if (!m_options.log.empty()) {
        m_log = std::fopen(m_options.log.c_str(), "w");
    }
}

bool Radio::Load(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    std::array<uint8_t, kHeaderSize + kImageSize> bytes{};
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // At least 48 + 2048 = 2096 bytes are needed. A file that ends between there and the full 4144
    // is accepted, with the rest left zero. The members are assigned only after this test, so a
    // failed load keeps the previous memory.
    if (n < kHeaderSize + kRadioBytes) {
        return false;
    }
    m_file = bytes;
    std::memcpy(m_memory.data(), bytes.data() + kHeaderSize, kRadioBytes);
    return true;
}

int Radio::Run() {
    m_start = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        // The hang-up test is repeated before each byte because Feed can close the master on the
        // end command; bytes still queued are then dropped.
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
        // m_done alone is not enough: answers still waiting for their time and bytes already
        // received are dealt with first.
        if (m_done && m_tx.empty() && m_rx.empty()) {
            return 0;
        }
        // An empty m_tx means that the last acknowledge has been written to the line, so the wait
        // for the PC to take it can begin.
        if (m_hangUpDue && m_tx.empty() && HangUpOnceAckTaken(now)) {
            return 0;
        }

        Clock::time_point wake = Clock::time_point::max();
        // No poll event tells that the PC has read the acknowledge, so the loop looks again every
        // 2 ms.
        if (m_hangUpDue) {
            wake = now + std::chrono::milliseconds(2);
        }
        // Due times never decrease along either queue, so the front entry is the earliest.
        if (!m_rx.empty()) {
            wake = m_rx.front().second;
        }
        // While the line is blocked the front byte is already overdue, and its time would make the
        // loop spin. POLLOUT wakes it instead.
        if (!m_tx.empty() && !m_txBlocked) {
            wake = std::min(wake, m_tx.front().second);
        }
        timespec ts{};
        timespec* timeout = nullptr;
        if (wake != Clock::time_point::max()) {
            // An overdue time becomes a zero timeout, since ppoll rejects a negative one.
            auto left = std::max(wake - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            ts.tv_sec = ns / 1000000000LL;
            ts.tv_nsec = ns % 1000000000LL;
            timeout = &ts;
        }
        // Once stalled, the master must not be read, or the line that StallLine filled would drain
        // and accept bytes again.
        const short in = m_stalled ? 0 : POLLIN;
        pollfd p{m_master, static_cast<short>(in | (m_txBlocked ? POLLOUT : 0)), 0};
        // A byte lasts about 1.04 ms, too fine for the whole milliseconds of poll, hence ppoll.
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
                    // Bytes read in one go are spread out as on a real line: from an idle line
                    // they fall due 1.04, 2.08, 3.12 ms after arrival, so a 20-byte write frame is
                    // complete after about 21 ms.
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

void Radio::Log(const char* format, ...) {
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
    // Flushing each line lets the log be followed while the simulator runs.
    std::fflush(m_log);
}

// Only queues the bytes; Flush writes them later. Each call counts as one answer for the limit in
// --byte-gap, so acknowledges and ident replies use it up as well as blocks.
void Radio::Send(const uint8_t* bytes, int count) {
    const auto now = Clock::now();
    const bool slow =
        m_options.byteGapMs > 0 && (m_options.slowAnswers < 0 || m_answers < m_options.slowAnswers);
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

void Radio::Send(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> v(bytes);
    Send(v.data(), static_cast<int>(v.size()));
}

bool Radio::Flush(Clock::time_point now) {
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
            // EAGAIN means the line is full, so writing waits for POLLOUT. After EINTR the flag
            // stays clear and the next pass simply tries again.
            m_txBlocked = errno == EAGAIN;
            return true;
        }
        std::perror("tavrik-sim: write");
        return false;
    }
    // A short write removes only what was accepted; the rest stays at the front and keeps its
    // order.
    m_tx.erase(m_tx.begin(), m_tx.begin() + w);
    return true;
}

bool Radio::Silent() const {
    // Counts reads and writes together. Wake does not reset the count, so it runs on across
    // sessions.
    return m_options.silentAfter >= 0 && m_blocksAnswered >= m_options.silentAfter;
}

void Radio::Feed(uint8_t b) {
    // Inside a frame each byte is data, so a 0x05 or 'b' in a written block is not taken for a
    // command.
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
    // The start byte begins a new match at any point outside a frame, even halfway through another
    // match or in a running session.
    if (b == kProgramCommand[0]) {
        m_match = 1;
        return;
    }
    if (m_match > 0) {
        // Matched letters return here, so the 'R' in the command word does not start a read frame.
        if (b == kProgramCommand[m_match]) {
            if (++m_match == 8) {
                m_match = 0;
                Wake();
            }
            return;
        }
        // The byte that broke the match is not lost: in an awake radio it goes on to be handled as
        // a command below.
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
            // 'R', two address bytes and one more that is not looked at.
            m_frameLength = 4;
            break;
        case 'W':
            m_frame.assign(1, b);
            // The same four leading bytes, then 16 bytes of data.
            m_frameLength = 20;
            break;
        case 0x06:
            if (m_options.ackReply) {
                Send({0x06});
            }
            break;
        case 'b':
            // Only blocks written since the last accepted wake count, so a session that just read
            // ends normally.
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

void Radio::Wake() {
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

void Radio::AnswerIdent() {
    Log("ident %s", m_options.ident.c_str());
    if (m_options.ident == "none") {
        return;
    }
    if (m_options.ident == "wrong") {
        // Differs from the good reply in its second byte, 0x33 in place of 0x4E.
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

void Radio::AnswerRead() {
    // The high byte comes first: 0x01, 0x20 is address 0x0120.
    const int address = (m_frame[1] << 8) | m_frame[2];
    // The faults are tried in a fixed order, and each Hit uses up one try of its own. A dropped
    // read therefore does not shorten the count of --short-block for the same address. Reads with
    // a fault do not count towards --silent-after.
    if (m_options.dropBlock.Hit(address)) {
        Log("read 0x%04X dropped", address);
        return;
    }
    std::array<uint8_t, 20> reply{0x57, m_frame[1], m_frame[2], 0x10};
    for (int i = 0; i < 16; ++i) {
        // The mask wraps at the end of memory, which works because 2048 is a power of two: a read
        // at 0x07F8 takes its last eight bytes from address 0.
        reply[4 + i] = m_memory[(address + i) & (kRadioBytes - 1)];
    }
    if (m_options.shortBlock.Hit(address)) {
        Log("read 0x%04X short", address);
        // Four header bytes and only six of the 16 data bytes.
        Send(reply.data(), 10);
        return;
    }
    if (m_options.badHeader.Hit(address)) {
        Log("read 0x%04X bad header", address);
        // Flipping this bit names a neighbouring block, for example 0x0050 for 0x0040, while the
        // data stays that of the block asked for.
        reply[2] ^= 0x10;
        Send(reply.data(), 20);
        return;
    }
    Log("read 0x%04X", address);
    ++m_blocksAnswered;
    Send(reply.data(), 20);
}

void Radio::AnswerWrite() {
    const int address = (m_frame[1] << 8) | m_frame[2];
    // Returns before the copy, so a block that is not acknowledged is not stored either.
    if (m_options.noAck.Hit(address)) {
        Log("write 0x%04X not acknowledged", address);
        return;
    }
    for (int i = 0; i < 16; ++i) {
        const int at = (address + i) & (kRadioBytes - 1);
        m_memory[at] = m_frame[4 + i];
        const auto corrupt = m_options.corruptStore.find(at);
        if (corrupt != m_options.corruptStore.end()) {
            // Without a given value a written 0x3C is kept as 0xC3. The acknowledge below is sent
            // all the same, so only reading back shows the difference.
            m_memory[at] = corrupt->second < 0 ? static_cast<uint8_t>(~m_frame[4 + i])
                                               : static_cast<uint8_t>(corrupt->second);
            Log("write 0x%04X: byte 0x%04X stored as 0x%02X", address, at, m_memory[at]);
        }
    }
    Log("write 0x%04X", address);
    ++m_blocksAnswered;
    ++m_sessionWrites;
    // The last block starts at 2048 - 16 = 0x07F0. The line is stalled before the acknowledge is
    // queued, so that the PC finds it full when it goes on to the end command. The acknowledge
    // travels the other way and still gets through.
    if (m_options.hangUpBeforeEnd && address == kRadioBytes - 16) {
        StallLine();
    }
    Send({0x06});
}

// Fills the direction from the PC to the radio by writing to the slave, while m_stalled keeps Run
// from reading it empty.
void Radio::StallLine() {
    m_stalled = true;
    m_hangUpDue = true;
    const int flags = fcntl(m_slave, F_GETFL);
    // Without O_NONBLOCK the filler write would block the whole simulator once the line is full.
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
        // The first round is never trusted as the last, so there is at least one rest for the
        // kernel to move bytes on.
        if (taken == 0 && round > 0) {
            break;
        }
        poll(nullptr, 0, 5);
    }
    Log("line stalled after %ld bytes", total);
}

bool Radio::HangUpOnceAckTaken(Clock::time_point now) {
    // The default time point means "not yet set"; the first call starts the clock for both limits
    // below.
    if (m_ackSentAt == Clock::time_point{}) {
        m_ackSentAt = now;
    }
    int queued = 0;
    // Asks how many bytes sent by the radio are still waiting for a reader on the slave.
    ioctl(m_slave, TIOCINQ, &queued);
    if (queued > 0) {
        m_ackSeenQueued = true;
    }
    const auto since = now - m_ackSentAt;
    // An empty queue proves that the acknowledge was read only if it was seen waiting before. The
    // PC may also have taken it between two looks, so 100 ms with nothing queued counts too. After
    // two seconds the line is cut in any case.
    const bool taken = queued == 0 && (m_ackSeenQueued || since > std::chrono::milliseconds(100));
    if (!taken && since < std::chrono::seconds(2)) {
        return false;
    }
    Log("hang up");
    close(m_master);
    m_master = -1;
    return true;
}

// Bypasses EndSession, so the file of --save is not written for this session. Run notices the
// closed master before feeding another byte and returns 0.
void Radio::LoseEndAndHangUp() {
    Log("lost the end command: %ld blocks not stored", m_sessionWrites);
    Log("hang up");
    m_awake = false;
    close(m_master);
    m_master = -1;
}

void Radio::EndSession() {
    Log("end");
    m_awake = false;
    // A failed save is only reported; the session still ends and the simulator carries on.
    if (!m_options.save.empty() && !Save(m_options.save)) {
        std::fprintf(stderr, "tavrik-sim: cannot save %s: %s\n", m_options.save.c_str(),
                     std::strerror(errno));
    }
    if (m_options.once) {
        m_done = true;
    }
}

bool Radio::Save(const std::string& path) {
    // Starting from m_file carries the loaded image beyond the first 2048 bytes over unchanged.
    std::array<uint8_t, kHeaderSize + kImageSize> bytes = m_file;
    std::memcpy(bytes.data(), kHeaderText, sizeof kHeaderText - 1);
    std::memcpy(bytes.data() + kHeaderSize, m_memory.data(), kRadioBytes);
    // The data goes to a second file that is renamed at the end, so a failed write leaves the
    // previous file at path as it was.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. It can
    // also fail itself, when buffered data cannot be written out.
    if (std::fclose(f) != 0 || !ok) {
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace sim
