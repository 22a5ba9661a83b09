// tavrik-cli write: a .8Q file into the radio.
#include <cstdio>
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

// Built as a std::string while static objects are initialised, since the shared option and exit
// texts are separate pieces. The first piece is wrapped in std::string because + does not join two
// char arrays.
const std::string kUsage =
    std::string(
        "usage: tavrik-cli write [--port N|DEVICE]... [--trace FILE] [--no-backup] [--verify]\n"
        "                        [--backup-first] FILE.8Q\n"
        "       tavrik-cli write --watch [--no-backup] [--verify] FILE.8Q\n"
        "Writes the data file's image (its first 2048 bytes) into the radio, or with\n"
        "several --port options into every one of those radios at once.\n") +
    kTransferOptionHelp + kBackupOptionHelp +
    "  --verify            read the radio back after writing and compare; a\n"
    "                      difference is named and fails with status 9\n"
    "  --backup-first      read the radio into a backup before writing; when that\n"
    "                      read fails, nothing is written (one port only). A\n"
    "                      --trace then records the write alone\n"
    "  --watch             production mode: write each radio whose cable is\n"
    "                      plugged in (a new serial device, or a device appearing\n"
    "                      at a path [ports] maps), one line per radio, until\n"
    "                      Ctrl+C; then the count of radios programmed and failed\n" +
    kTransferExitHelp + kFleetExitHelp +
    "In production mode the exit status is 0 when no radio failed, else that of\n"
    "the first radio that failed.\n";

// What the radio holds before the write, kept as a backup. The exit status: anything but
// kExitDone (with the reason printed) when it could not be read or kept, and then nothing
// may be written.
int BackupFirst(const TransferOptions& options) {
    TransferOptions readOptions = options;
    // Comparing after writing belongs to the write that follows, so the read runs without it.
    readOptions.verify = false;
    // The trace file is started anew by the write, which it is given for.
    readOptions.trace.clear();
    CTavrikDoc fresh(SettingsPath());
    ImageBytes held{};
    // Unlike the read command's backup, this one must be kept or the write is off.
    const int status = ReadIntoNewDocument(fresh, readOptions, false, &held);
    if (status != kExitDone) {
        // Fail's own result is dropped here: the caller gets the status of the failed read.
        Fail("nothing was written: the radio could not be read for the backup first");
        return status;
    }
    const auto stored =
        backups::Store(fresh.Header(), held, backups::Direction::Read, TransferPortName(options));
    if (!stored) {
        return Fail("nothing was written: the backup of the radio could not be stored: " +
                        ErrorText(stored.error()),
                    kExitFile);
    }
    std::fprintf(stderr, "tavrik-cli: the radio's memory was kept in %s\n", stored.value().c_str());
    return kExitDone;
}

// Takes the options out of args one by one, so that just the file name may remain, and settles
// every usage error before the file is loaded. Then the file's image goes down one of three paths:
// watching, several ports at once, or a single transfer.
int RunWrite(std::vector<std::string>& args) {
    std::vector<TransferOptions> ports;
    std::string trace;
    if (!TakeTransferPorts(args, &ports, &trace)) {
        return kExitUsage;
    }
    const bool backup = TakeBackupOption(args);
    const bool verify = TakeFlag(args, {"--verify"});
    const bool backupFirst = TakeFlag(args, {"--backup-first"});
    const bool watch = TakeFlag(args, {"--watch"});
    if (watch && !ports.empty()) {
        return Fail("--watch finds the ports itself: it takes no --port", kExitUsage);
    }
    if ((watch || ports.size() > 1) && !trace.empty()) {
        return Fail("--trace records one port: use it with a single --port", kExitUsage);
    }
    if ((watch || ports.size() > 1) && backupFirst) {
        return Fail("--backup-first works on one port: use it with a single --port", kExitUsage);
    }
    // With no --port these are the default options. With several ports this copy of the first goes
    // unused, since the fleet gets the whole list.
    TransferOptions options = ports.empty() ? TransferOptions{} : ports.front();
    options.trace = trace;
    options.verify = verify;
    if (args.size() != 1) {
        // A size that is neither 1 nor 0 is at least 2, so args[1] exists.
        return Fail(args.empty() ? "write needs FILE.8Q (try write --help)"
                                 : "write: unexpected argument '" + args[1] + "'",
                    kExitUsage);
    }
    CTavrikDoc doc(SettingsPath());
    std::string error;
    if (doc.Load(args[0], &error) != CTavrikDoc::LoadResult::Ok) {
        return Fail(error.empty() ? "cannot load " + args[0] : error, kExitFile);
    }
    // As the program does before every transfer: the derived bytes follow the channels.
    doc.UpdateImageIndexes();
    // Copied after the index update, so all three paths below send the updated bytes.
    ImageBytes buffer = doc.Image();
    if (watch) {
        return RunWatchWrite(doc.Header(), buffer, verify, backup);
    }
    if (ports.size() > 1) {
        return RunFleetWrite(doc.Header(), buffer, ports, verify, backup);
    }
    // Runs once the file has loaded, so a bad file costs no radio read. --no-backup does not
    // switch it off: on this path that flag governs the copy kept after the write.
    if (backupFirst) {
        const int held = BackupFirst(options);
        if (held != kExitDone) {
            return held;
        }
    }
    const int status = RunTransfer(false, buffer.data(), options);
    // Any other status, a failed comparison included, leaves no write backup, so a stored one
    // stands for a transfer that ended well.
    if (status == kExitDone) {
        StoreTransferBackup(backup, doc.Header(), buffer, backups::Direction::Write, options);
    }
    return status;
}

// Must stay below kUsage: objects in one file are initialised in order of definition, and this one
// hands out a pointer into that string.
const bool registered =
    RegisterCommand({"write", "write a .8Q file into the radio", kUsage.c_str(), RunWrite});

}  // namespace
}  // namespace tavrik::cli
