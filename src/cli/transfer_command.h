// SPDX-License-Identifier: GPL-3.0-or-later
// What the read and write commands share: the --port and --trace options, running one
// transfer with progress on stderr, Ctrl+C, and one line and exit status per outcome.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/transfer_outcome.h"

namespace tavrik::cli {

enum TransferExit {
    kExitDone = 0,
    kExitUsage = 2,
    kExitFile = 3,          // the .8Q file could not be loaded or stored
    kExitPort = 4,          // the port did not open, or no radio answered on it
    kExitType = 5,          // the radio's identification is not the expected one
    kExitReadFailed = 6,    // a block could not be read
    kExitWriteFailed = 7,   // a block was not acknowledged
    kExitTrace = 8,         // the trace file could not be created or written to the end
    kExitVerifyFailed = 9,  // the radio read back holds other data than was written
    kExitModel = 10,        // write: the radio read first is of another model than the file
    kExitLimits = 11,       // write: the file has frequencies its model cannot use
    kExitOtherPort = 12,    // write: a radio answered only on a port nobody picked
    kExitCancelled = 130,   // Ctrl+C
};

// The --port and --trace lines of read and write's --help.
extern const char kTransferOptionHelp[];
// The exit-status table of read and write's --help, with the command's own statuses
// (lines as "  10   ...\n") before the one of Ctrl+C.
std::string TransferExitHelp(const std::string& commandStatuses = {});

struct TransferOptions {
    std::string port;     // "" (the "com" and "searchcom" rules), or a device path
    int portNumber = 0;   // the port number given with --port, or 0
    std::string trace;    // file for a trace of the line, or ""
    bool verify = false;  // write only: read the radio back and compare
    // Write only: stop, writing nothing, when the search finds the radio on another port
    // than the configured one (TransferState::confirmOtherPort).
    bool confirmOtherPort = false;
    // Whether a port found by the search becomes "com" (TransferState::saveFoundPort).
    bool saveFoundPort = true;
};

// What a finished transfer tells beyond its exit status.
struct TransferReport {
    TransferOutcome outcome;
    // The port number on which the search found the radio when it was not the configured
    // one, else -1 (TransferState::answeredPort).
    int answeredPort = -1;
    // The device the transfer ran on: where the radio answered when it did.
    std::string device;
    // The --trace file could not be written to the end (already told on stderr). The
    // transfer went on as without a trace; a command whose transfer succeeded ends with
    // kExitTrace.
    bool traceFailed = false;
};

// Takes --port/-p and --trace out of args. False (with the reason printed) for a --port
// that is neither a port number from 1 to 255 nor a device path: a usage error.
bool TakeTransferOptions(std::vector<std::string>& args, TransferOptions* options);
// The port part of that: a port number or a device path into options.
bool ParsePortOption(const std::string& port, TransferOptions* options);

// Runs one transfer on the 4096-byte image and returns the exit status of the transfer;
// on failure the outcome's message has been printed. report, when given, receives what
// else it told: a trace that failed does not change the status, see traceFailed.
int RunTransfer(bool isRead, uint8_t* image, const TransferOptions& options,
                TransferReport* report = nullptr);

// The exit status of each way a transfer can end.
int ExitStatus(TransferEnd end);

// Takes every --port/-p (in the order given) and --trace out of args. False (with the
// reason printed) for a bad port, or one given twice: a usage error.
bool TakeTransferPorts(std::vector<std::string>& args, std::vector<TransferOptions>* ports,
                       std::string* trace);

// The label of a port in messages: "COM3" or the device path given.
std::string PortName(const TransferOptions& options);

// Ctrl+C and SIGTERM set a flag while this lives; the earlier handlers come back after.
// The flag stays set until the next guard starts, so that a signal that came as a
// transfer ended can still stop what would follow it.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    static bool Interrupted();

  private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

}  // namespace tavrik::cli
