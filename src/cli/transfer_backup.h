// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups of the read and write commands: the --no-backup flag, pruning at
// start, and storing the image after a successful transfer. A backup that cannot be
// stored is a warning on stderr; it never changes the command's exit status.
#pragma once

#include <string>
#include <vector>

#include "exchange/backups.h"
#include "transfer_command.h"

namespace tavrik {
class CTavrikDoc;
}

namespace tavrik::cli {

extern const char kBackupOptionHelp[];

// Takes --no-backup out of args; true when backups are wanted. Old backups are pruned.
bool TakeBackupOption(std::vector<std::string>& args);

// The port a transfer used, as a backup's name gives it: the --port given, else the port
// on which the search found the radio (answeredPort, when above 0), else the configured
// port.
std::string TransferPortName(const TransferOptions& options, int answeredPort = -1);

void StoreTransferBackup(bool wanted, const HeaderBytes& header, const ImageBytes& image,
                         backups::Direction direction, const std::string& portName);

// Reads the radio into the image of doc made a fresh document (whatever the radio does
// not send is what a new document holds) and keeps a backup of it when wanted. The exit
// status; on success *image holds what was read, and doc is left as the new document.
// report, when given, receives what RunTransfer tells.
int ReadIntoNewDocument(CTavrikDoc& doc, const TransferOptions& options, bool backup,
                        ImageBytes* image, TransferReport* report = nullptr);

}  // namespace tavrik::cli
