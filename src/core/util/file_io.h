// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and replacing the program's files (data files, CSV lists, setting.ini, language
// and help files) in one place, so that every file gets the same care:
//
// - a read never blocks on a FIFO or a device and never takes more bytes than the kind of
//   file can sensibly have, so a wrong path cannot freeze the program or run it out of
//   memory;
// - a replace leaves either the old file or the complete new one whatever happens (a crash,
//   a full disk), writes only what the user may write, keeps the file's owner and mode, and
//   replaces the file a symbolic link names, not the link.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::file_io {

// Size limits by kind of file. A channel list of 99 rows is a few KB, the program's INI and
// language files a few tens of KB: a few MB is far more than any real file of these kinds.
constexpr size_t kMaxTextFileBytes = 4 * 1024 * 1024;

enum class Oversize {
    Refuse,  // a longer file is an error (TooLarge)
    Cut,     // only the first maxBytes are read; the rest is ignored
};

// The whole regular file at path, at most maxBytes of it. Errors: NotFound (no such file),
// Permission, NotRegularFile (a folder, device, FIFO or socket), TooLarge, Io. When info is
// given it receives the file's status as it was opened.
Result<std::string> ReadFile(const std::string& path, size_t maxBytes,
                             Oversize oversize = Oversize::Refuse, struct stat* info = nullptr);

// Replaces the file at path by data. The target must be a regular file or absent; a
// symbolic link is followed and the file it names is replaced. A file the user may not
// write is refused. Normally the data goes to a temporary file in the same folder
// (".NAME.tavrik-XXXXXX"), which is synced and renamed over the target; when that cannot
// keep the file's owner, or the folder cannot be written but the file can, the file is
// rewritten in place instead: the room for the new content is reserved first (a full disk
// fails with the old file whole), and the old content is kept in the rescue folder until
// the new one is synced. Without a rescue folder to keep it in, the in-place rewrite is
// refused and the file left as it was. Temporary files that a killed process left in the
// folder are removed first. Errors: NotRegularFile, Permission, NotFound (no such folder),
// Io.
Status ReplaceFile(const std::string& path, std::string_view data);

// Where an in-place rewrite keeps the old content of its file while it runs; set once at
// start by each program (the user's data folder). Created (mode 0700) when first used.
void SetRescueFolder(std::string folder);

// A file whose in-place rewrite a crash cut short, found at the next start.
struct Recovery {
    std::string path;       // the file
    bool restored = false;  // its old content was put back
    std::string copy;       // when it could not be: where the old content is kept
    Error error;            // ...and why (key IDS_ERR_SAVE_RESCUE_KEPT)
};

// Looks at what the rescue folder holds: a rewrite that ended (its file holds the new
// content, or still the old) leaves nothing to do; one cut short has the old content put
// back. A rewrite running now, here or in another program, is left alone. One entry for
// every file that was cut short.
std::vector<Recovery> RecoverInterruptedRewrites();

// Removes the temporary files of killed saves in folder: this module's files that no save
// holds, whatever their age (a start of the program looks at the folders it knows).
void RemoveLeftoverTemporaries(const std::string& folder);

// The folder part of a path: "." for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path);

// True when name has the form of this module's temporary files (for tests and tools).
bool IsTemporaryName(std::string_view name);

}  // namespace tavrik::file_io
