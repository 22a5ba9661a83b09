// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_backup.h"

#include <cstdio>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"

namespace tavrik::cli {

// Wraps a transfer with its backup: old backups are pruned while the arguments are parsed, and the
// image is stored only once RunTransfer has succeeded.
const char kBackupOptionHelp[] =
    "  --no-backup         do not keep a copy of the image in the backups folder\n"
    "                      (see 'tavrik-cli backups')\n";

bool TakeBackupOption(std::vector<std::string>& args) {
    const bool wanted = !TakeFlag(args, {"--no-backup"});
    // Pruning runs with --no-backup too, since that flag only stops a new copy. Failures here are
    // just warnings.
    const backups::PruneResult pruned = backups::Prune();
    for (const Error& failure : pruned.failures) {
        Warn(FormatText(
            LookupText("IDS_BACKUP_PRUNE_FAILED", "An old backup could not be removed: %1"),
            {ErrorText(failure)}));
    }
    return wanted;
}

// With no port given, an answeredPort of 3 yields "COM3", while -1 or 0 falls back to the
// configured number.
std::string TransferPortName(const TransferOptions& options, int answeredPort) {
    const std::string given = PortName(options);
    if (!given.empty()) {
        return given;
    }
    return "COM" +
           std::to_string(answeredPort > 0 ? answeredPort : ConfiguredPortNumber(SettingsPath()));
}

void StoreTransferBackup(bool wanted, const HeaderBytes& header, const ImageBytes& image,
                         backups::Direction direction, const std::string& portName) {
    if (!wanted) {
        return;
    }
    const auto stored = backups::Store(header, image, direction, portName);
    if (!stored) {
        std::fprintf(stderr, "tavrik-cli: warning: the backup could not be stored: %s\n",
                     ErrorText(stored.error()).c_str());
    }
}

int ReadIntoNewDocument(CTavrikDoc& doc, const TransferOptions& options, bool backup,
                        ImageBytes* image, TransferReport* report) {
    doc.NewDocument();
    doc.UpdateImageIndexes();
    *image = doc.Image();
    TransferReport local;
    // The backup's name needs answeredPort, so a local report stands in when the caller passes
    // none.
    TransferReport& told = report != nullptr ? *report : local;
    const int status = RunTransfer(true, image->data(), options, &told);
    if (status == kExitDone) {
        StoreTransferBackup(backup, doc.Header(), *image, backups::Direction::Read,
                            TransferPortName(options, told.answeredPort));
    }
    return status;
}

}  // namespace tavrik::cli
