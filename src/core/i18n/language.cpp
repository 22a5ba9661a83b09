#include "i18n/language.h"

#include "i18n/app_paths.h"
#include "i18n/profile.h"

namespace tavrik {

namespace {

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

}  // namespace tavrik
