// SPDX-License-Identifier: GPL-3.0-or-later
// INI file access with the semantics that files written for the Win32 private-profile
// functions rely on. Values are handed out as UTF-8: a file that is valid UTF-8 is read
// as such, any other as GBK (code page 936).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::profile {

// Value of key in section, or def when the key, section or file is missing. The text is
// cut to capacity - 1 bytes (counted in the file's own encoding, never inside a character).
// Returns the number of bytes delivered; an empty value delivers 0 like a missing key.
int ReadString(std::string_view section, std::string_view key, std::string_view def,
               std::string* out, int capacity, const std::string& file);
std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                       int capacity, const std::string& file);

// The number at the start of the value; def when the key is missing or its value empty.
int ReadInt(std::string_view section, std::string_view key, int def, const std::string& file);

// Creates file, section and key as needed; every other line is kept byte for byte and the
// file is replaced atomically (see file_io::ReplaceFile). Blanks around section and key
// are ignored. Returns false when the file could not be written.
bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                 const std::string& file);
// The same, with the reason of a failure: Invalid for a name or value that does not fit
// on one line or in the file's encoding, or the error of reading or replacing the file.
Status Write(std::string_view section, std::string_view key, std::string_view value,
             const std::string& file);

// Keys "0", "1", ... (or prefix + counter) until the first that delivers no text.
std::vector<std::string> ReadList(std::string_view section, int capacity, const std::string& file,
                                  std::string_view keyPrefix = {}, int maxCount = -1);

// While one lives, the reads of its thread take each file as it was at the first read of
// that file inside it: a view update that looks up hundreds of texts goes to the disk once
// per file, and a change on disk is seen by the next update. A write through WriteString is
// seen at once. Nested snapshots share the outermost one; other threads are not affected.
class ReadSnapshot {
  public:
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    struct Files;

  private:
    std::unique_ptr<Files> m_files;  // null in a nested snapshot
};

// From now on the reads of path take bytes in place of whatever the disk holds there: for
// a copy of a shipped file that is built into the program. Writes to path are not affected;
// a later call for the same path replaces the bytes.
void ProvideBuiltInFile(const std::string& path, std::string bytes);

// Section names, and the key names of one section, in file order; the first of equal
// names only. Empty when the file or section is missing.
std::vector<std::string> SectionNames(const std::string& file);
std::vector<std::string> KeyNames(std::string_view section, const std::string& file);

}  // namespace tavrik::profile
