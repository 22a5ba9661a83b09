// SPDX-License-Identifier: GPL-3.0-or-later
// One read from or write to the radio, run by TransferWorker on a thread of its own.
// The owner and the worker share only atomics while it runs, and what the worker hands
// over with its final status; the owner waits for the worker before it releases the
// buffer or closes the port.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "image/image_diff.h"
#include "link/port_diagnosis.h"
#include "util/result.h"

namespace tavrik {

class SerialPort;

enum TransferStatus : int {
    TS_IDLE = 0,
    TS_PORT_ERROR = 1,
    TS_TYPE_ERROR = 2,
    TS_READ_PROGRESS = 4,
    TS_READ_FAILED = 5,
    TS_READ_DONE = 6,
    TS_WRITE_FAILED = 7,
    TS_WRITE_PROGRESS = 8,
    TS_WRITE_DONE = 9,
    TS_SEARCHING = 11,
    // The write went through, but reading the radio back (TransferState::verify) found
    // other bytes than were written, or could not read them.
    TS_VERIFY_FAILED = 12,
    // A write with confirmOtherPort: no radio answered on the configured port, the search
    // found one on answeredPort, and the worker stopped before writing it (the session was
    // ended as after a read of no blocks). Nothing was written.
    TS_OTHER_PORT = 13,
};

// failedAddress of a write whose blocks all went through but whose end command could not
// be sent, or after which the line hung up within the one-second pause: the address after
// the last block. error.key tells the two apart.
constexpr int kEndCommandAddress = 0x0800;
constexpr int kBlockCount = 128;

struct TransferState {
    // Filled by the owner before the worker starts; not changed while it runs.
    SerialPort* port = nullptr;
    std::string settingsPath;
    int isRead = 1;
    uint8_t* image = nullptr;  // 4096 bytes; offsets 0x000..0x7FF travel
    // When set, only this port (number or device path) is tried and "com" is never written.
    int fixedPort = 0;
    std::string fixedDevice;
    // Writing only: after the write, read the radio back in a session of its own and
    // compare offsets 0x000..0x7FF with what was sent.
    int verify = 0;
    // Writing only: when the configured port does not answer and the search finds a radio
    // on another port, stop with TS_OTHER_PORT instead of writing it. The user did not pick
    // that radio; the owner asks first.
    int confirmOtherPort = 0;
    // When 0, a port found by the search is not saved as "com" (a read for the backup
    // before a write, whose radio the user has yet to accept); answeredPort tells it.
    int saveFoundPort = 1;
    // When set, called by the worker on its own thread after it changed status, progress or
    // foundPort, and once more after finished turned 1, for an owner that would rather be
    // woken than poll. It must return at once and touch only what is safe from any thread
    // (post an event, write a descriptor); it is copied before finished is set, so what it
    // captures must live until the owner's Join.
    std::function<void()> notify;

    // Shared while the worker runs; Start sets them to their idle values.
    std::atomic<int> status{TS_IDLE};
    std::atomic<int> progress{0};
    std::atomic<int> cancel{0};
    std::atomic<int> foundPort{-1};
    std::atomic<int> failedAddress{-1};  // block address of a failed read or write, or
                                         // kEndCommandAddress
    std::atomic<int> finished{0};        // 1 once the worker has returned
    std::atomic<int> verifying{0};       // 1 from the start of the read-back on
    // The port number on which the search found the radio, set once it answered there
    // (before the final status); -1 when it answered on the configured or fixed port.
    std::atomic<int> answeredPort{-1};
    // Data blocks of the write that went out on the line, each counted once at its first
    // try: 0 means nothing of the radio's memory can have been touched.
    std::atomic<int> blocksSent{0};
    // 1 once the port found by the search could not be saved. The worker fills
    // portSaveError ("<file>: <reason>") before it sets the flag and never touches it
    // again, so the owner may read the text once it has seen the flag.
    std::atomic<int> portSaveFailed{0};
    std::string portSaveError;

    // Handed over with a final failure status (TS_PORT_ERROR, TS_TYPE_ERROR,
    // TS_READ_FAILED, TS_WRITE_FAILED, TS_OTHER_PORT): filled before the status is set, read by the
    // owner once finished is 1. error is the reason in one sentence; portFailure tells in detail
    // why no radio was found (TS_PORT_ERROR only).
    Error error;
    PortDiagnosis portFailure;
    // With answeredPort > 0: the device of that port (filled before answeredPort is set).
    std::string answeredDevice;
    // With TS_VERIFY_FAILED: what the radio holds other than was written (empty when the
    // read-back itself failed; error then tells why).
    std::vector<Difference> verifyDifferences;

  private:
    friend class TransferRunner;
    std::atomic<bool> m_claimed{false};  // a runner has a worker on this state
};

// Runs one transfer to its end; the outcome is in state->status. Returns 0.
int TransferWorker(TransferState* state);

// Owns the worker thread. Start refuses while a transfer runs on the same state or the
// same port, whoever runs it; the claim sits in the state and the port themselves and is
// given back by Join once the worker has returned. Start puts everything the worker shares
// or hands over back to its idle value (status TS_IDLE, no cancel, no port found, no
// error), so a state can be used for one transfer after another. The destructor cancels and joins,
// so the worker never outlives the runner; the state and the port must outlive its Join.
class TransferRunner {
  public:
    TransferRunner() = default;
    ~TransferRunner();
    TransferRunner(const TransferRunner&) = delete;
    TransferRunner& operator=(const TransferRunner&) = delete;

    bool Start(TransferState& state);
    bool Running() const;  // started and not yet finished
    void Cancel();         // sets cancel; returns at once
    void Join();           // waits for the worker (after Cancel it returns promptly)

  private:
    TransferState* m_state = nullptr;
    SerialPort* m_port = nullptr;
    std::thread m_thread;
};

}  // namespace tavrik
