// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one read or write against a radio on a pseudo-terminal whose answers come from the
// fuzz input: for every message it gets, the radio takes one control byte and answers
// correctly, late, in pieces, cut short, corrupted, with stray bytes, not at all, or hangs up.
// The worker must end in bounded time with a status that tells the truth about the image:
// a read reported done holds the radio's memory, a write reported done reached the radio
// whole and ended with the end command, and nothing outside the travelling half changes.
//
// Input: byte 0 bit 0 picks read (1) or write (0); the rest are the radio's control bytes.
// When they run out, or the input's time budget is spent, the radio cancels the transfer.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/serial_port.h"
#include "link/trace_log.h"
#include "link/transfer.h"
#include "scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kImageSize = 4096;
constexpr size_t kWireSize = 0x800;
constexpr int kBlock = 16;
constexpr uint8_t kProgram[8] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};

// After the budget the radio cancels; after the hard limit a worker still running is a hang.
constexpr auto kBudget = std::chrono::milliseconds(1500);
constexpr auto kHardLimit = std::chrono::seconds(10);

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "transfer_fuzz: %s\n", what);
        std::abort();
    }
}

uint8_t RadioByte(size_t i) {
    return static_cast<uint8_t>(i * 37 + 11);
}

class FakeRadio {
  public:
    FakeRadio(const uint8_t* data, size_t size, tavrik::TransferState& state, int master)
        : m_data(data), m_size(size), m_state(state), m_master(master) {
        for (size_t i = 0; i < kWireSize; ++i) {
            m_memory[i] = m_state.isRead != 0 ? RadioByte(i) : 0;
        }
    }

    // Serves the worker until it has finished.
    void Run() {
        const auto start = Clock::now();
        std::vector<uint8_t> pending;
        while (m_state.finished.load() == 0) {
            const auto now = Clock::now();
            Check(now - start < kHardLimit, "the worker did not finish in bounded time");
            if (now - start > kBudget) {
                m_state.cancel.store(1);
            }
            if (m_master < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0 || (p.revents & POLLIN) == 0) {
                if (p.revents & (POLLHUP | POLLERR)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                continue;
            }
            uint8_t buf[256];
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.insert(pending.end(), buf, buf + n);
            Parse(&pending);
        }
    }

    bool endReceived() const { return m_endReceived; }
    bool tainted() const { return m_tainted; }
    const std::array<uint8_t, kWireSize>& memory() const { return m_memory; }

    void CloseMaster() {
        if (m_master >= 0) {
            close(m_master);
            m_master = -1;
        }
    }

  private:
    // Takes whole messages off the front of what the PC sent.
    void Parse(std::vector<uint8_t>* in) {
        size_t used = 0;
        while (used < in->size() && m_master >= 0) {
            const uint8_t* b = in->data() + used;
            const size_t left = in->size() - used;
            switch (b[0]) {
                case 0x05: {
                    const size_t n = std::min(left, sizeof kProgram);
                    if (std::memcmp(b, kProgram, n) != 0) {
                        used += 1;
                        continue;
                    }
                    if (n < sizeof kProgram) {
                        goto wait_for_more;
                    }
                    used += sizeof kProgram;
                    Answer({0x06}, false);
                    continue;
                }
                case 0x02:
                    used += 1;
                    Answer({'N', 'N'}, false);
                    continue;
                case 0x06:
                    used += 1;
                    Answer({0x06}, false);
                    continue;
                case 'R': {
                    if (left < 4) {
                        goto wait_for_more;
                    }
                    const size_t a = static_cast<size_t>(b[1]) << 8 | b[2];
                    used += 4;
                    if (a % kBlock != 0 || a + kBlock > kWireSize || b[3] != kBlock) {
                        continue;
                    }
                    std::vector<uint8_t> reply = {'W', b[1], b[2], kBlock};
                    reply.insert(reply.end(), m_memory.begin() + a, m_memory.begin() + a + kBlock);
                    Answer(reply, true);
                    continue;
                }
                case 'W': {
                    if (left < 4 + kBlock) {
                        goto wait_for_more;
                    }
                    const size_t a = static_cast<size_t>(b[1]) << 8 | b[2];
                    if (a % kBlock == 0 && a + kBlock <= kWireSize && b[3] == kBlock) {
                        std::memcpy(m_memory.data() + a, b + 4, kBlock);
                        m_lastWritten = static_cast<int>(a);
                    }
                    used += 4 + kBlock;
                    Answer({0x06}, false);
                    continue;
                }
                case 'b':
                    used += 1;
                    // Only the last block's end command makes the radio keep the data.
                    m_endReceived = m_lastWritten == static_cast<int>(kWireSize - kBlock) ||
                                    m_state.isRead != 0;
                    m_state.cancel.store(1);  // shortens the worker's closing pause only
                    continue;
                default:
                    used += 1;
                    continue;
            }
        }
    wait_for_more:
        in->erase(in->begin(), in->begin() + static_cast<std::ptrdiff_t>(used));
    }

    int Next() {
        if (m_pos >= m_size) {
            m_state.cancel.store(1);
            return -1;
        }
        return m_data[m_pos++];
    }

    void Send(const uint8_t* bytes, size_t n) {
        while (n > 0 && m_master >= 0) {
            const ssize_t w = write(m_master, bytes, n);
            if (w <= 0) {
                return;
            }
            bytes += w;
            n -= static_cast<size_t>(w);
        }
    }

    // The answer to one message, shaped by the next control byte. `data` marks a read reply,
    // whose data bytes the worker cannot check: only its header is ever corrupted.
    void Answer(std::vector<uint8_t> reply, bool data) {
        const int c = Next();
        if (c < 0) {
            return;
        }
        const int arg = c >> 3;
        switch (c & 7) {
            case 0:
                Send(reply.data(), reply.size());
                break;
            case 1: {  // correct, then a stray byte
                const int extra = Next();
                reply.push_back(static_cast<uint8_t>(extra < 0 ? 0 : extra));
                Send(reply.data(), reply.size());
                m_tainted = true;
                break;
            }
            case 2: {  // one byte corrupted
                const size_t at = static_cast<size_t>(arg) % (data ? 3 : reply.size());
                reply[at] ^= static_cast<uint8_t>(Next() | 1);
                Send(reply.data(), reply.size());
                break;
            }
            case 3:  // cut short
                Send(reply.data(), static_cast<size_t>(arg) % reply.size());
                break;
            case 4:  // silence
                break;
            case 5: {  // bytes of the input instead of the answer
                const int n = Next();
                for (int i = 0; i < (n < 0 ? 0 : n % 24); ++i) {
                    const int v = Next();
                    if (v < 0) {
                        break;
                    }
                    const uint8_t byte = static_cast<uint8_t>(v);
                    Send(&byte, 1);
                }
                m_tainted = true;
                break;
            }
            case 6: {  // in two pieces with a pause, as a slow radio answers
                const size_t cut = static_cast<size_t>(Next() & 0xFF) % reply.size();
                Send(reply.data(), cut);
                std::this_thread::sleep_for(std::chrono::milliseconds(arg));
                Send(reply.data() + cut, reply.size() - cut);
                break;
            }
            case 7:  // the cable is pulled
                CloseMaster();
                break;
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 1;
    tavrik::TransferState& m_state;
    int m_master;
    std::array<uint8_t, kWireSize> m_memory{};
    int m_lastWritten = -1;
    bool m_endReceived = false;
    bool m_tainted = false;
};

bool IsReadStatus(int s) {
    return s == tavrik::TS_READ_PROGRESS || s == tavrik::TS_READ_FAILED ||
           s == tavrik::TS_READ_DONE;
}
bool IsWriteStatus(int s) {
    return s == tavrik::TS_WRITE_PROGRESS || s == tavrik::TS_WRITE_FAILED ||
           s == tavrik::TS_WRITE_DONE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const tavrik::fuzzing::ScratchFolder folder;
    // Whatever the worker might write about ports goes into the scratch folder.
    setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    Check(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "no pseudo-terminal");
    const std::string device = ptsname(master);
    // Held open so that the worker closing its side does not hang the line up.
    const int slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Check(slave >= 0, "cannot open the pseudo-terminal");
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);

    std::array<uint8_t, kImageSize> image{};
    for (size_t i = 0; i < kImageSize; ++i) {
        image[i] = static_cast<uint8_t>(i < kWireSize ? ~RadioByte(i) : i * 13 + 5);
    }
    const std::array<uint8_t, kImageSize> before = image;

    tavrik::SerialPort port;
    tavrik::TraceLog trace;  // TRANSFER_FUZZ_TRACE=file records the line of one input
    if (const char* tracePath = std::getenv("TRANSFER_FUZZ_TRACE")) {
        trace.Open(tracePath);
        port.SetTrace(&trace);
    }
    tavrik::TransferState state;
    state.port = &port;
    state.settingsPath = folder.File("setting.ini");
    state.isRead = data[0] & 1;
    state.image = image.data();
    state.fixedDevice = device;

    FakeRadio radio(data, size, state, master);
    const auto started = Clock::now();
    {
        tavrik::TransferRunner runner;
        Check(runner.Start(state), "the transfer did not start");
        radio.Run();
        runner.Join();
    }
    port.Close();
    radio.CloseMaster();
    close(slave);
    unsetenv("XDG_CONFIG_HOME");

    const int status = state.status.load();
    const bool cancelled = state.cancel.load() != 0;
    if (std::getenv("TRANSFER_FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "status %d progress %d cancel %d end %d tainted %d, %lld ms\n", status,
                     state.progress.load(), cancelled ? 1 : 0, radio.endReceived() ? 1 : 0,
                     radio.tainted() ? 1 : 0,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                Clock::now() - started)
                                                .count()));
    }
    Check(std::equal(image.begin() + kWireSize, image.end(), before.begin() + kWireSize),
          "image bytes that never travel changed");
    if (state.isRead != 0) {
        Check(!IsWriteStatus(status), "a read reported a write status");
        if (status == tavrik::TS_READ_DONE && !radio.tainted()) {
            Check(std::equal(image.begin(), image.begin() + kWireSize, radio.memory().begin()),
                  "a read reported done does not hold the radio's memory");
        }
    } else {
        Check(!IsReadStatus(status), "a write reported a read status");
        Check(image == before, "a write changed the image");
        if (status == tavrik::TS_WRITE_DONE) {
            Check(radio.endReceived(), "a write reported done without the radio getting its end");
            Check(std::equal(image.begin(), image.begin() + kWireSize, radio.memory().begin()),
                  "a write reported done did not reach the radio whole");
        }
    }
    if (status == tavrik::TS_READ_PROGRESS || status == tavrik::TS_WRITE_PROGRESS ||
        status == tavrik::TS_IDLE) {
        Check(cancelled, "the worker stopped half-way without a cancel");
    }
    if (status == tavrik::TS_READ_FAILED || status == tavrik::TS_WRITE_FAILED) {
        const int a = state.failedAddress.load();
        const bool endCommand =
            status == tavrik::TS_WRITE_FAILED && a == tavrik::kEndCommandAddress;
        Check(endCommand || (a >= 0 && a < static_cast<int>(kWireSize) && a % kBlock == 0),
              "a failed block outside the image");
    }
    return 0;
}
