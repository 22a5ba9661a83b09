// SPDX-License-Identifier: GPL-3.0-or-later
// Text lookup in the current language file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik {

// [String] key of LanguagePath (capacity 1000), "Not Found" when absent; \n and \t unescaped.
std::string LookupText(std::string_view key);

// For keys added after the first language files were written: an older or a user's own
// file may lack them, and the built-in English text reads better than "Not Found".
// englishText is used when the key is absent or empty; it is not unescaped.
std::string LookupText(std::string_view key, std::string_view englishText);

// pattern with %1 ... %9 replaced by args[0] ... args[8], in one pass (a replacement is
// never scanned again); a number without an argument is left as it is.
std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);

// The message of an error in the current language: its key looked up (its English when
// the file lacks the key), %1 ... %9 filled from its details.
std::string ErrorText(const Error& error);

// The \n and \t escapes of the language files.
std::string UnescapeText(std::string_view text);

// Whether the file at path can give the program its texts. It is read as every language
// file is (file_io::ReadFile, at most kMaxTextFileBytes), so the errors of ReadFile come
// back as they are; BadContent is a file that is empty, or that has no text the program
// looks up: no key named IDS_... or Menu_... with a value in its [String] section. An
// older or partial translation passes; its missing keys read as in any file.
Status CheckLanguageFile(const std::string& path);

}  // namespace tavrik
