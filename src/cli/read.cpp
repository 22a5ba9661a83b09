// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli read: the radio's memory into a .8Q file.
#include <string>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "transfer_backup.h"
#include "transfer_command.h"
#include "transfer_fleet.h"

namespace tavrik::cli {
namespace {

const std::string kUsage =
    std::string(
        "usage: tavrik-cli read [--port N|DEVICE] [--trace FILE] [--no-backup] -o FILE.8Q\n"
        "       tavrik-cli read --port N|DEVICE --port N|DEVICE... [--no-backup] -o DIR\n"
        "Reads the radio's memory and writes it as a data file. FILE is written\n"
        "only after a complete read; a failed or cancelled read leaves it as it was.\n"
        "With several ports the radios are read at once, each into DIR/COMn.8Q (or a\n"
        "name made from the device path), DIR being created when missing.\n"
        "  -o, --output FILE   the data file to write (a folder with several ports)\n") +
    kTransferOptionHelp + kBackupOptionHelp + TransferExitHelp() + kFleetExitHelp;

int RunRead(std::vector<std::string>& args) {
    std::vector<TransferOptions> ports;
    std::string trace;
    if (!TakeTransferPorts(args, &ports, &trace)) {
        return kExitUsage;
    }
    TransferOptions options = ports.empty() ? TransferOptions{} : ports.front();
    options.trace = trace;
    const bool backup = TakeBackupOption(args);
    std::string output;
    TakeOption(args, {"--output", "-o"}, &output);
    if (output.empty() || !args.empty()) {
        return Fail(args.empty() ? "read needs -o FILE.8Q (try read --help)"
                                 : "read: unexpected argument '" + args[0] + "'",
                    kExitUsage);
    }
    if (ports.size() > 1) {
        if (!trace.empty()) {
            return Fail("--trace records one port: use it with a single --port", kExitUsage);
        }
        return RunFleetRead(ports, output, backup);
    }

    // The program reads into a fresh document: whatever the radio does not send (image
    // offsets 0x800 and above) is what a new document holds.
    CTavrikDoc doc(SettingsPath());
    ImageBytes buffer;
    TransferReport report;
    const int status = ReadIntoNewDocument(doc, options, backup, &buffer, &report);
    if (status != kExitDone) {
        return status;
    }
    doc.ReplaceImage(buffer);
    if (const Status stored = doc.Store(output); !stored) {
        return Fail(ErrorText(stored.error()), kExitFile);
    }
    // What was read is kept all the same: the trace only records it.
    return report.traceFailed ? kExitTrace : kExitDone;
}

const bool registered =
    RegisterCommand({"read", "read the radio's memory into a .8Q file", kUsage.c_str(), RunRead});

}  // namespace
}  // namespace tavrik::cli
