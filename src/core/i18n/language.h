// Text lookup in the current language file.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// [String] key of LanguagePath (capacity 1000), "Not Found" when absent; \n and \t unescaped.
std::string LookupText(std::string_view key);

// The \n and \t escapes of the language files.
std::string UnescapeText(std::string_view text);

}  // namespace tavrik
