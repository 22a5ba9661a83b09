// SPDX-License-Identifier: GPL-3.0-or-later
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

// Before a program touches a file: sets the rescue folder and puts right the saves a
// crash cut short. What the user must hear of, one keyed message each: a file whose
// interrupted save was undone (IDS_ERR_SAVE_RECOVERED), or whose old content could not be
// put back and is kept elsewhere (IDS_ERR_SAVE_RESCUE_KEPT).
std::vector<Error> RecoverCutSaves();

// The folders the program knows, where killed saves may have left temporaries: beside its
// settings, the user's settings, the backups, and extraFolders.
std::vector<std::string> SaveLeftoverFolders(const std::vector<std::string>& extraFolders = {});

// Removes the temporaries of killed saves from those folders. It lists whole folders (the
// backups may be many thousands of files), so the window does it on a thread of its own
// once it is up rather than before its first frame. Touches nothing but the folders.
void RemoveSaveLeftovers(const std::vector<std::string>& folders);

// Both, in that order: for the command line, where a command runs at once.
std::vector<Error> StartFileCare();

}  // namespace tavrik
