// What every program does for the user's files when it starts: it tells the file layer
// where an in-place rewrite may keep the old content (the user's data folder), puts right
// the saves that a crash cut short, and removes the temporary files of killed saves from
// the folders it knows: beside its settings, the user's settings, the backups, and any
// folders the front end adds (the window's recent files).
#pragma once

#include <string>
#include <vector>

#include "util/result.h"

namespace tavrik {

// The rescue folder in the user's data folder; empty when there is none.
std::string RescueFolderPath();

// Runs the care above once; what the user must hear of, one keyed message each: a file
// whose interrupted save was undone (IDS_ERR_SAVE_RECOVERED), or whose old content could
// not be put back and is kept elsewhere (IDS_ERR_SAVE_RESCUE_KEPT).
std::vector<Error> StartFileCare(const std::vector<std::string>& extraFolders = {});

}  // namespace tavrik
