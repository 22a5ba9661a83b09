// What the read and write commands share: the --port and --trace options, running one
// transfer with progress on stderr, Ctrl+C, and one line and exit status per outcome.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::cli {

enum TransferExit {
    kExitDone = 0,
    kExitUsage = 2,
    kExitFile = 3,          // the .8Q file could not be loaded or stored
    kExitPort = 4,          // the port did not open, or no radio answered on it
    kExitType = 5,          // the radio's identification is not the expected one
    kExitReadFailed = 6,    // a block could not be read
    kExitWriteFailed = 7,   // a block was not acknowledged
    kExitTrace = 8,         // the trace file could not be created
    kExitVerifyFailed = 9,  // the radio read back holds other data than was written
    kExitCancelled = 130,   // Ctrl+C
};

// The exit-status table for the commands' --help.
// The --port and --trace lines of read and write's --help.
extern const char kTransferOptionHelp[];
extern const char kTransferExitHelp[];

struct TransferOptions {
    std::string port;     // "" (the "com" and "searchcom" rules), or a device path
    int portNumber = 0;   // the port number given with --port, or 0
    std::string trace;    // file for a trace of the line, or ""
    bool verify = false;  // write only: read the radio back and compare
};

// Takes --port/-p and --trace out of args. False (with the reason printed) for a --port
// that is neither a port number from 1 to 255 nor a device path: a usage error.
bool TakeTransferOptions(std::vector<std::string>& args, TransferOptions* options);
// The port part of that: a port number or a device path into options.
bool ParsePortOption(const std::string& port, TransferOptions* options);

// Runs one transfer on the 4096-byte image and returns the exit status; on failure the
// reason has been printed as one line.
int RunTransfer(bool isRead, uint8_t* image, const TransferOptions& options);

// Takes every --port/-p (in the order given) and --trace out of args. False (with the
// reason printed) for a bad port, or one given twice: a usage error.
bool TakeTransferPorts(std::vector<std::string>& args, std::vector<TransferOptions>* ports,
                       std::string* trace);

// The label of a port in messages: "COM3" or the device path given.
std::string PortName(const TransferOptions& options);

}  // namespace tavrik::cli

namespace tavrik {
struct TransferState;
}

namespace tavrik::cli {

// The exit status of a finished transfer and its one-line outcome ("done" on success).
int TransferOutcome(bool isRead, const TransferState& state, std::string* message);

// Ctrl+C and SIGTERM set a flag while this lives; the earlier handlers come back after.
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
