// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/transfer.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "i18n/user_settings.h"
#include "link/port_diagnosis.h"
#include "link/serial_port.h"
#include "link/transfer_outcome.h"
#include "link/verify.h"

namespace tavrik {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSpeed = 9600;
constexpr uint8_t kProgramCommand[8] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kIdentRequest = 0x02;
constexpr uint8_t kIdentMark = 0x4E;  // 'N'
constexpr uint8_t kReadCommand = 0x52;
constexpr uint8_t kDataBlock = 0x57;
constexpr uint8_t kEndCommand = 0x62;
constexpr int kBlockLength = 16;
constexpr int kLastSearchPort = 255;

// The radio's time to store what it was sent, after the end command; a line that hangs up
// within it took the end command down with it.
constexpr int kEndPauseMs = 1000;

// The line counts as quiet once it has been silent for longer than the gap between two
// bytes of the slowest answer the protocol accepts (20 bytes within 500 ms: 19 gaps of
// about 26 ms); the whole wait is bounded for a line that never falls silent.
constexpr int kQuietMs = 30;
constexpr int kQuietLimitMs = 500;

// Sleeps are cut into slices so that a cancel ends them promptly.
constexpr int kSleepSliceMs = 10;

void SleepSlice(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

class Worker {
  public:
    explicit Worker(TransferState& state)
        : m_state(state), m_port(*state.port), m_readInto(state.image) {}

    void Run() {
        if (!Connect()) {
            return;
        }
        NoteAnsweredPort();
        if (!Identify()) {
            return;
        }
        Acknowledge();
        if (m_state.isRead == 0 && m_state.confirmOtherPort != 0 && m_answeredPort > 0) {
            StopAtOtherPort();
            return;
        }
        SaveFoundPort();
        if (m_state.isRead != 0 ? ReadBlocks() : WriteBlocks()) {
            End();
        }
    }

  private:
    bool Cancelled() const { return m_state.cancel.load() != 0; }
    bool Fixed() const {
        return m_state.fixedPort > 0 || !m_state.fixedDevice.empty() || !m_verifyDevice.empty();
    }

    // A failure of the read-back is a failure of the verification: the write itself went
    // through, and the owner must not take it for a failed read or a missing radio.
    void Finish(int status) { m_state.status.store(m_verifying ? TS_VERIFY_FAILED : status); }

    // Sleeps ms unless cancelled first; false when cancelled.
    bool Pause(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (Cancelled()) {
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) {
                return true;
            }
            SleepSlice(static_cast<int>(std::min<long long>(left, kSleepSliceMs)));
        }
    }

    void SendByte(uint8_t value) { m_port.WriteByte(value, 1); }

    // 10 attempts of the program command on the open port: 1 acknowledged, 0 no answer,
    // -1 cancelled. Sent byte by byte so that a cancel stops even a half-sent command.
    int WakeUp() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (Cancelled()) {
                return -1;
            }
            while (m_port.ReadByte(0) >= 0) {
            }
            for (uint8_t b : kProgramCommand) {
                if (Cancelled()) {
                    return -1;
                }
                if (m_port.WriteByte(b, 25) != 1) {
                    break;
                }
            }
            if (m_port.ReadByte(50) == kAck) {
                return 1;
            }
        }
        return 0;
    }

    // Opening, wake-up and (when allowed) the search over COM1..COM255.
    bool Connect() {
        if (Fixed()) {
            const std::string device = !m_verifyDevice.empty() ? m_verifyDevice
                                       : !m_state.fixedDevice.empty()
                                           ? m_state.fixedDevice
                                           : PortDevice(m_state.fixedPort, m_state.settingsPath);
            if (m_port.IsOpen() && m_port.DevicePath() != device) {
                m_port.Close();
            }
            if (!m_port.IsOpen()) {
                m_port.OpenDevice(device, kSpeed);
            }
            if (!Pause(100)) {
                return false;
            }
            const int r = m_port.IsOpen() ? WakeUp() : 0;
            if (r == 0) {
                PortFailed();
            }
            return r > 0;
        }

        const bool search = PortSearchEnabled(m_state.settingsPath);
        m_configuredPort = ConfiguredPortNumber(m_state.settingsPath);
        if (!m_port.IsOpen()) {
            m_port.Open(m_configuredPort, kSpeed);
        }
        if (!Pause(100)) {
            return false;
        }
        int opened = 0;  // the port the search has open; 0 while it is the configured one
        for (int i = 1;; ++i) {
            if (m_port.IsOpen()) {
                const int r = WakeUp();
                if (r < 0) {
                    return false;
                }
                if (r > 0) {
                    if (opened > 0 && opened != m_configuredPort) {
                        m_answeredPort = opened;
                    }
                    return true;
                }
            }
            if (!search) {
                PortFailed();
                return false;
            }
            m_port.Close();
            if (i > kLastSearchPort) {
                PortFailed();
                return false;
            }
            if (Cancelled()) {
                return false;
            }
            opened = i;
            if (m_port.Open(i, kSpeed) != 0) {
                if (!Pause(100)) {
                    return false;
                }
                m_state.foundPort.store(i);
                m_state.progress.store(i);
                m_state.status.store(TS_SEARCHING);
                Notify();
            }
        }
    }

    bool Identify() {
        SendByte(kIdentRequest);
        int marks = 0;
        for (int i = 0; i < 12 && marks < 2; ++i) {
            if (Cancelled()) {
                return false;
            }
            if (m_port.ReadByte(50) == kIdentMark) {
                ++marks;
            }
        }
        if (marks < 2) {
            m_state.error = Error(ErrorCode::BadContent, "IDS_ERR_LINK_TYPE",
                                  "the radio on %1 is not of the expected type (wrong "
                                  "identification)",
                                  {m_port.DevicePath()});
            Finish(TS_TYPE_ERROR);
            return false;
        }
        return !Cancelled();
    }

    void Acknowledge() {
        SendByte(kAck);
        m_port.ReadByte(50);
    }

    // Tells the owner which port really answered when it was not the configured one, for a
    // read too: the owner names it, and asks before it takes that radio for the user's.
    void NoteAnsweredPort() {
        if (m_answeredPort > 0) {
            m_state.answeredDevice = m_port.DevicePath();
            m_state.answeredPort.store(m_answeredPort);
        }
    }

    // A write that found a radio nobody picked: the session is ended as after a read of no
    // blocks, so that the radio leaves programming mode untouched, and "com" stays as it is.
    void StopAtOtherPort() {
        if (Cancelled()) {
            return;
        }
        m_port.WriteByte(kEndCommand, 1);
        m_state.foundPort.store(-1);
        m_state.error = OtherPortError(m_configuredPort, m_answeredPort);
        Finish(TS_OTHER_PORT);
    }

    void SaveFoundPort() {
        const int found = m_state.foundPort.load();
        if (!Fixed() && found > 0 && m_state.saveFoundPort == 0) {
            m_state.foundPort.store(-1);
        } else if (!Fixed() && found > 0) {
            const settings::WriteResult saved =
                settings::Store(m_state.settingsPath).Write("setup", "com", std::to_string(found));
            if (!saved.ok && m_state.portSaveFailed.load() == 0) {
                m_state.portSaveError = saved.path + ": " + saved.reason;
                m_state.portSaveFailed.store(1);
            }
            m_state.foundPort.store(-1);
        }
    }

    // Drops what is still arriving from an earlier answer (the rest of an ident reply, a
    // late block) so that it cannot be taken for the start of the next reply. A slow radio
    // leaves gaps of many milliseconds between the bytes of one answer, so an empty queue
    // alone does not mean that the answer is over.
    void WaitForQuietLine() {
        const auto end = Clock::now() + std::chrono::milliseconds(kQuietLimitMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || Cancelled() ||
                m_port.ReadByte(static_cast<int>(std::min<long long>(left, kQuietMs))) < 0) {
                return;
            }
        }
    }

    static int LeftOf(Clock::time_point start, int ms) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              start + std::chrono::milliseconds(ms) - Clock::now())
                              .count();
        return static_cast<int>(std::max<long long>(left, 0));
    }

    void Notify() const {
        if (m_state.notify) {
            m_state.notify();
        }
    }

    void Progress(int status, int k) {
        m_state.status.store(status);
        m_state.progress.store((k * 1600) / 2032);
        Notify();
    }

    // No radio on the port: the port is given back before it is looked at again, so that
    // the diagnosis does not find it held by ourselves.
    void PortFailed() {
        m_port.Close();
        m_state.portFailure =
            DiagnosePortFailure(m_state.settingsPath, m_state.fixedPort, m_state.fixedDevice);
        m_state.error = m_state.portFailure.error;
        Finish(TS_PORT_ERROR);
    }

    void Fail(int status, int address) {
        if (address == kEndCommandAddress && m_endHungUp) {
            m_state.error = Error(ErrorCode::Io, "IDS_ERR_LINK_ENDHANGUP",
                                  "writing failed: every block went out and the end command was "
                                  "sent, but the line hung up within a second of it (the cable "
                                  "was pulled or the device went away)");
        } else if (address == kEndCommandAddress) {
            m_state.error = Error(ErrorCode::Io, "IDS_ERR_LINK_ENDCOMMAND",
                                  "writing failed: every block went out, but the end command "
                                  "could not be sent");
        } else {
            char block[16];
            std::snprintf(block, sizeof block, "0x%04X", address & 0xFFFF);
            m_state.error = status == TS_READ_FAILED
                                ? Error(ErrorCode::Io, "IDS_ERR_LINK_READBLOCK",
                                        "reading failed at block %1", {block})
                                : Error(ErrorCode::Io, "IDS_ERR_LINK_WRITEBLOCK",
                                        "writing failed at block %1", {block});
        }
        m_state.failedAddress.store(address);
        Finish(status);
    }

    // Both return true when all 128 blocks went through and the end command is due.
    bool ReadBlocks() {
        WaitForQuietLine();
        for (int k = 1; k <= kBlockCount; ++k) {
            const int a = kBlockLength * (k - 1);
            const uint8_t hi = static_cast<uint8_t>(a >> 8);
            const uint8_t lo = static_cast<uint8_t>(a & 0xFF);
            const uint8_t request[4] = {kReadCommand, hi, lo, kBlockLength};
            uint8_t reply[20];
            bool good = false;
            for (int attempt = 0; attempt < 3 && !good; ++attempt) {
                if (attempt > 0) {
                    if (Cancelled()) {
                        return false;
                    }
                    WaitForQuietLine();
                }
                m_port.Write(request, 4, 1, 0);
                const int got = m_port.ReadBytes(reply, 20, 500);
                good = got == 20 && reply[0] == kDataBlock && reply[1] == hi && reply[2] == lo;
            }
            // A full-length reply for the wrong address is as much a failure as a short
            // one: going on would leave that block stale in an image reported as read.
            if (!good) {
                Fail(TS_READ_FAILED, a);
                return false;
            }
            std::memcpy(m_readInto + a, reply + 4, kBlockLength);
            SendByte(kAck);
            m_port.ReadByte(50);
            Progress(TS_READ_PROGRESS, k);
            if (Cancelled()) {
                return false;
            }
        }
        return true;
    }

    bool WriteBlocks() {
        WaitForQuietLine();
        for (int k = 1; k <= kBlockCount; ++k) {
            const int a = kBlockLength * (k - 1);
            uint8_t block[20] = {kDataBlock, static_cast<uint8_t>(a >> 8),
                                 static_cast<uint8_t>(a & 0xFF), kBlockLength};
            std::memcpy(block + 4, m_state.image + a, kBlockLength);
            bool acked = false;
            for (int attempt = 0; attempt < 3 && !acked; ++attempt) {
                if (attempt > 0 && Cancelled()) {
                    return false;
                }
                // Counted once something of it is on the line: from then on the radio's
                // memory may have changed.
                if (m_port.Write(block, 20, 1, 0) > 0 && m_state.blocksSent.load() < k) {
                    m_state.blocksSent.store(k);
                }
                acked = m_port.ReadByte(100) == kAck;
            }
            if (!acked) {
                Fail(TS_WRITE_FAILED, a);
                return false;
            }
            Progress(TS_WRITE_PROGRESS, k);
            if (Cancelled()) {
                return false;
            }
        }
        return true;
    }

    void End() {
        const bool sent = m_port.WriteByte(kEndCommand, 1) == 1;
        if (m_state.isRead != 0) {
            // Every block is in the image; a radio that missed the end command only stays
            // in programming mode until it is switched off.
            m_state.status.store(TS_READ_DONE);
            return;
        }
        if (!sent) {
            // Without the end command the radio does not keep what it was sent.
            Fail(TS_WRITE_FAILED, kEndCommandAddress);
            return;
        }
        // The radio stores what it got after the end command. The byte may still sit in the
        // driver, and a cable pulled now takes it down with it: the second is spent seeing it
        // out and watching the line, and a hang-up within it is a failed write. A cancel only
        // shortens the wait; the write itself is complete.
        const auto start = Clock::now();
        const int queued = m_port.Drain(kEndPauseMs, &m_state.cancel);
        m_endHungUp =
            queued < 0 || m_port.WatchForHangUp(LeftOf(start, kEndPauseMs), &m_state.cancel);
        if (m_endHungUp || (queued > 0 && !Cancelled())) {
            Fail(TS_WRITE_FAILED, kEndCommandAddress);
            return;
        }
        const bool waited = !Cancelled();
        if (m_state.verify == 0) {
            m_state.status.store(TS_WRITE_DONE);
        } else if (waited) {
            Verify();
        } else {
            // The read-back that was asked for is dropped: the owner hears of a cancel during
            // the verification, as when it comes later, and not of a verified write.
            m_state.verifying.store(1);
        }
    }

    // A whole new session on the same device, wake-up included: the radio left programming
    // mode with the end command.
    void Verify() {
        m_state.verifying.store(1);
        m_verifying = true;
        m_verifyDevice = m_port.DevicePath();
        // Bytes the radio does not send compare equal.
        std::memcpy(m_readBack.data(), m_state.image, m_readBack.size());
        m_readInto = m_readBack.data();
        if (!Connect() || !Identify()) {
            return;
        }
        Acknowledge();
        if (!ReadBlocks()) {
            return;
        }
        m_port.WriteByte(kEndCommand, 1);
        ImageBytes written{};
        std::memcpy(written.data(), m_state.image, written.size());
        std::vector<Difference> differences =
            CompareImages(RadioImage(written), RadioImage(m_readBack), CompareScope::Radio);
        if (differences.empty()) {
            m_state.status.store(TS_WRITE_DONE);
            return;
        }
        m_state.error = VerifyError(differences, EnglishDiffWord);
        m_state.verifyDifferences = std::move(differences);
        m_state.status.store(TS_VERIFY_FAILED);
    }

    TransferState& m_state;
    SerialPort& m_port;
    uint8_t* m_readInto;  // where read blocks go: the owner's image, or m_readBack
    bool m_verifying = false;
    int m_configuredPort = 0;
    int m_answeredPort = -1;  // a port other than the configured one where the search found it
    bool m_endHungUp = false;
    std::string m_verifyDevice;
    ImageBytes m_readBack{};
};

}  // namespace

int TransferWorker(TransferState* state) {
    if (state->port != nullptr && state->image != nullptr) {
        Worker(*state).Run();
    } else {
        // A caller's mistake, never a user's: no message key of its own.
        state->error = Error(ErrorCode::Invalid, "", "no port or no image to transfer");
        state->status.store(TS_PORT_ERROR);
    }
    const std::function<void()> notify = state->notify;
    // Last touch of the state: the owner may release everything once it sees this.
    state->finished.store(1);
    if (notify) {
        notify();
    }
    return 0;
}

TransferRunner::~TransferRunner() {
    Cancel();
    Join();
}

bool TransferRunner::Start(TransferState& state) {
    if (Running() || state.port == nullptr || state.image == nullptr) {
        return false;
    }
    Join();
    bool free = false;
    if (!state.m_claimed.compare_exchange_strong(free, true)) {
        return false;
    }
    free = false;
    if (!state.port->m_claimed.compare_exchange_strong(free, true)) {
        state.m_claimed.store(false);
        return false;
    }
    state.status.store(TS_IDLE);
    state.progress.store(0);
    state.cancel.store(0);
    state.foundPort.store(-1);
    state.failedAddress.store(-1);
    state.finished.store(0);
    state.portSaveFailed.store(0);
    state.portSaveError.clear();
    state.error = Error();
    state.portFailure = PortDiagnosis();
    state.verifying.store(0);
    state.verifyDifferences.clear();
    state.answeredPort.store(-1);
    state.answeredDevice.clear();
    state.blocksSent.store(0);
    m_state = &state;
    m_port = state.port;
    m_thread = std::thread([s = &state] { TransferWorker(s); });
    return true;
}

bool TransferRunner::Running() const {
    return m_thread.joinable() && m_state != nullptr && m_state->finished.load() == 0;
}

void TransferRunner::Cancel() {
    if (Running()) {
        m_state->cancel.store(1);
    }
}

void TransferRunner::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The worker has returned: nothing touches the state or the port on its behalf any
    // more, so both are free for the next transfer.
    if (m_state != nullptr) {
        m_state->m_claimed.store(false);
        m_state = nullptr;
    }
    if (m_port != nullptr) {
        m_port->m_claimed.store(false);
        m_port = nullptr;
    }
}

}  // namespace tavrik
