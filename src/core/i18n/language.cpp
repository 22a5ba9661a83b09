// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language.h"

#include <algorithm>

#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "util/file_io.h"

namespace tavrik {

namespace {

// The search text must not be empty: an empty one would match at the same position forever.
void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
    std::string result;
    size_t pos = 0;
    for (;;) {
        size_t hit = text->find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        result.append(*text, pos, hit - pos);
        result.append(to);
        pos = hit + from.size();
    }
    // Each hit moves pos past 0, so 0 here means no hit and the text stays untouched.
    if (pos == 0) {
        return;
    }
    result.append(*text, pos, std::string::npos);
    *text = std::move(result);
}

// Nothing but a byte order mark, blanks and line ends.
bool HoldsNothing(std::string_view bytes) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The [String] keys the program looks up are all named so; key names compare without case.
bool IsProgramTextKey(std::string_view key) {
    for (std::string_view prefix : {std::string_view("IDS_"), std::string_view("MENU_")}) {
        if (key.size() > prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), key.begin(),
                       [](char p, char k) { return p == UpperAscii(k); })) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string UnescapeText(std::string_view text) {
    std::string result(text);
    // Two passes, line feeds first, so "\\n" reads as a backslash and a line feed.
    ReplaceAll(&result, "\\n", "\n");
    ReplaceAll(&result, "\\t", "\t");
    return result;
}

std::string LookupText(std::string_view key) {
    std::string text;
    profile::ReadString("String", key, "Not Found", &text, 1000, LanguagePath());
    return UnescapeText(text);
}

std::string LookupText(std::string_view key, std::string_view englishText) {
    std::string text;
    if (profile::ReadString("String", key, "", &text, 1000, LanguagePath()) == 0) {
        return std::string(englishText);
    }
    return UnescapeText(text);
}

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
    std::string result;
    result.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // One digit is read, so "%12" is argument 1 followed by a 2.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                result += args[n];
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::string ErrorText(const Error& error) {
    return FormatText(LookupText(error.key, error.english), error.details);
}

Status CheckLanguageFile(const std::string& path) {
    Result<std::string> read = file_io::ReadFile(path, file_io::kMaxTextFileBytes);
    if (!read) {
        return read.error();
    }
    if (HoldsNothing(read.value())) {
        return Error(ErrorCode::BadContent, "IDS_ERR_LANG_EMPTY", "%1 is empty", {path});
    }
    // A translation is usable as soon as it has one text of the program's: whatever it
    // lacks reads as in any older file, and its own texts are the user's. The values are
    // read only as far as their first character (a shorter cut would deliver nothing).
    constexpr int kFirstCharacter = 8;
    std::string value;
    for (const std::string& key : profile::KeyNames("String", path)) {
        if (IsProgramTextKey(key) &&
            profile::ReadString("String", key, "", &value, kFirstCharacter, path) > 0) {
            return Status::Ok();
        }
    }
    return Error(ErrorCode::BadContent, "IDS_ERR_LANG_NO_TEXTS",
                 "%1 is not a language file of this program: its [String] section holds none "
                 "of the program's texts",
                 {path});
}

}  // namespace tavrik
