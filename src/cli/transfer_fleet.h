// SPDX-License-Identifier: GPL-3.0-or-later
// The read and write commands on several ports at once, and the write command's production
// mode: one transfer per port in parallel, a progress line per port on a terminal, and one
// summary line per port at the end.
#pragma once

#include <string>
#include <vector>

#include "image/codecs.h"
#include "transfer_command.h"

namespace tavrik::cli {

// The multi-port lines of read and write's --help.
extern const char kFleetExitHelp[];

// Writes image to every port at once; 0 when every radio took it, else the exit status of
// the first port (in the order given) that failed. A port that leads to the same device as
// another is a usage error and nothing is written.
int RunFleetWrite(const HeaderBytes& header, const ImageBytes& image,
                  const std::vector<TransferOptions>& ports, bool verify, bool backup);

// Reads every port at once into folder/<port>.8Q (created when missing); status as above.
int RunFleetRead(const std::vector<TransferOptions>& ports, const std::string& folder, bool backup);

// Writes image to each radio as its cable appears, until Ctrl+C; then the count of radios
// programmed and failed. 0 when none failed, else the status of the first that did.
int RunWatchWrite(const HeaderBytes& header, const ImageBytes& image, bool verify, bool backup);

}  // namespace tavrik::cli
