// SPDX-License-Identifier: GPL-3.0-or-later
// What the two halves of file_io share: the error texts of a failed write, the plain
// system-call loops, and the in-place rewrite that ReplaceFile falls back on.
#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace tavrik::file_io::detail {

std::string ErrnoText(int error);
ErrorCode CodeOf(int error);
Error WriteError(const std::string& path, int error);
Error NotRegularWriting(const std::string& path);

// All of data at the file's position; false with errno set.
bool WriteAll(int fd, std::string_view data);
// Makes a rename or unlink in folder durable, as far as the system lets it.
void SyncFolder(const std::string& folder);
// A few random letters and digits for a name nobody else has taken.
std::string RandomSuffix();

// For a target whose folder may not be written, or whose owner a new file could not keep:
// the file's own bytes are rewritten, with its old content kept in the rescue folder until
// the new one is synced. path is the name the caller gave, for the error texts.
Status RewriteInPlace(const std::string& path, const std::string& target, std::string_view data);

}  // namespace tavrik::file_io::detail
