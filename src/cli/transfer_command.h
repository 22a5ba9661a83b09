// What the read and write commands share: the --port and --trace options, running one
// transfer with progress on stderr, Ctrl+C, and one line and exit status per outcome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::cli {

enum TransferExit {
    kExitDone = 0,
    kExitUsage = 2,
    kExitFile = 3,         // the .8Q file could not be loaded or stored
    kExitPort = 4,         // the port did not open, or no radio answered on it
    kExitType = 5,         // the radio's identification is not the expected one
    kExitReadFailed = 6,   // a block could not be read
    kExitWriteFailed = 7,  // a block was not acknowledged
    kExitTrace = 8,        // the trace file could not be created
    kExitCancelled = 130,  // Ctrl+C
};

// The exit-status table for the commands' --help.
// The --port and --trace lines of read and write's --help.
extern const char kTransferOptionHelp[];
extern const char kTransferExitHelp[];

struct TransferOptions {
    std::string port;    // "" (the "com" and "searchcom" rules), or a device path
    int portNumber = 0;  // the port number given with --port, or 0
    std::string trace;   // file for a trace of the line, or ""
};

// Takes --port/-p and --trace out of args. False (with the reason printed) for a --port
// that is neither a port number from 1 to 255 nor a device path: a usage error.
bool TakeTransferOptions(std::vector<std::string>& args, TransferOptions* options);

// Runs one transfer on the 4096-byte image and returns the exit status; on failure the
// reason has been printed as one line.
int RunTransfer(bool isRead, uint8_t* image, const TransferOptions& options);

}  // namespace tavrik::cli
