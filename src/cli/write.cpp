// tavrik-cli write: a .8Q file into the radio.
#include <string>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "image/tavrik_doc.h"
#include "transfer_backup.h"
#include "transfer_command.h"

namespace tavrik::cli {
namespace {

const std::string kUsage =
    std::string(
        "usage: tavrik-cli write [--port N|DEVICE] [--trace FILE] [--no-backup] FILE.8Q\n"
        "Writes the data file's image (its first 2048 bytes) into the radio.\n") +
    kTransferOptionHelp + kBackupOptionHelp + kTransferExitHelp;

int RunWrite(std::vector<std::string>& args) {
    TransferOptions options;
    if (!TakeTransferOptions(args, &options)) {
        return kExitUsage;
    }
    const bool backup = TakeBackupOption(args);
    if (args.size() != 1) {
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
    ImageBytes buffer = doc.Image();
    const int status = RunTransfer(false, buffer.data(), options);
    if (status == kExitDone) {
        StoreTransferBackup(backup, doc.Header(), buffer, backups::Direction::Write, options);
    }
    return status;
}

const bool registered =
    RegisterCommand({"write", "write a .8Q file into the radio", kUsage.c_str(), RunWrite});

}  // namespace
}  // namespace tavrik::cli
