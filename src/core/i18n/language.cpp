/*
 * Fetches texts from the current language file and makes them ready to show. LanguagePath is asked
 * on each lookup, so a changed language applies from the next call. ErrorText fills in the details
 * after the pattern is unescaped, so a backslash followed by n inside a detail stays as it is.
 */
#include "i18n/language.h"

#include "i18n/app_paths.h"
#include "i18n/profile.h"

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

}  // namespace tavrik
