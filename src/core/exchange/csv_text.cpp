// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_text.h"

#include <cstdio>

#include "util/text.h"

namespace tavrik::csv {
namespace {

// A NUL would end the report where the front end takes it as a C string, and a line break
// in a quoted cell would split one issue into two lines.
std::string Escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control bytes; the unsigned value keeps UTF-8 text unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            out += "\\0";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for a backslash, 'x', two hex digits and the terminating NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            // Doubling keeps a backslash typed in the cell apart from one that starts an escape.
            if (c == '\\') {
                out += '\\';
            }
            out += c;
        }
    }
    return out;
}

}  // namespace

char Upper(char c) {
    // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 sequences stay as they
    // are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = Upper(c);
    }
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view StripSuffixNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix)) {
        // "146.52 MHz" gives "146.52": the blank before the unit goes as well. Without the suffix,
        // s is returned untrimmed.
        return Trim(s.substr(0, s.size() - suffix.size()));
    }
    return s;
}

std::string Quote(std::string_view s) {
    // A cell can hold a whole file's worth of text; the message shows its start.
    constexpr size_t kShown = 40;
    if (s.size() <= kShown) {
        return "\"" + Escaped(s) + "\"";
    }
    size_t cut = kShown;
    // s is longer than kShown here, so s[cut] is a valid read. The limit counts bytes before
    // escaping, and the result can be longer.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return "\"" + Escaped(s.substr(0, cut)) + "...\"";
}

Error Message(const char* key, const char* english, std::vector<std::string> details) {
    return Error(ErrorCode::BadContent, key, english, std::move(details));
}

std::string FormatMHz(int64_t hz) {
    char buf[40];
    // The sign is printed separately because -500000 / 1000000 is 0 and would lose it; this way
    // the result is "-0.500000".
    const char* sign = hz < 0 ? "-" : "";
    const int64_t magnitude = hz < 0 ? -hz : hz;
    std::snprintf(buf, sizeof buf, "%s%lld.%06lld", sign,
                  static_cast<long long>(magnitude / 1000000),
                  static_cast<long long>(magnitude % 1000000));
    return buf;
}

bool ParseDecimal(std::string_view s, int scale, int64_t* value, bool* exact) {
    int64_t v = 0;
    int intDigits = 0, fracDigits = 0;
    bool point = false, dropped = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        if (!point) {
            // Leading zeros do not count towards the size limit.
            if (intDigits > 0 || c != '0') {
                ++intDigits;
            }
            // Twelve whole digits scaled by 10^6, the largest scale used here, stay below 10^18
            // and fit int64_t.
            if (intDigits > 12) {
                return false;
            }
            v = v * 10 + (c - '0');
        } else if (fracDigits < scale) {
            v = v * 10 + (c - '0');
            ++fracDigits;
        } else if (c != '0') {
            // Digits beyond the scale are cut, not rounded: "88.55" at scale 1 gives 885 and is
            // not exact.
            dropped = true;
        }
    }
    // Neither text has a digit, yet both get through the loop. "5." and ".5" are accepted.
    if (s.empty() || s == ".") {
        return false;
    }
    // Fills up missing decimals: "146.52" at scale 6 arrives as 14652 with two decimals and
    // becomes 146520000.
    for (; fracDigits < scale; ++fracDigits) {
        v *= 10;
    }
    *value = v;
    if (exact) {
        *exact = !dropped;
    }
    return true;
}

bool ParseMHz(std::string_view cell, int64_t* hz) {
    return ParseDecimal(StripSuffixNoCase(Trim(cell), "MHz"), 6, hz);
}

}  // namespace tavrik::csv
