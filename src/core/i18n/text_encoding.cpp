// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace tavrik {

namespace {

// Converts text between UTF-8, GBK and UTF-16 and tells whether bytes are well-formed UTF-8. The
// two GBK directions share Convert, a loop around iconv that either puts kReplacement in for bad
// input or gives up; the UTF-16 directions are worked out by hand. ToUtf8 tests its bytes first
// and decodes them as GBK only when the test fails. Nothing is kept between calls. Functions with
// an output string clear it before reading, so the input must not view that same string.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One conversion from `from` to `to`. Bytes the converter cannot take are replaced by
// `replacement` (one byte at a time) when it is given; otherwise the conversion fails.
bool Convert(const char* to, const char* from, std::string_view in, std::string* out,
             std::string_view replacement, bool allowReplacement) {
    out->clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    out->reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Done before the result is looked at, because a failing iconv call has still written the
        // characters ahead of the bad one into buffer.
        out->append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        // The buffer is full, which is no fault of the input; iconv has moved src past what it
        // took, so the next pass resumes there.
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ (a byte sequence not in the code page) or EINVAL (a character cut off at
        // the end of the text).
        if (!allowReplacement) {
            ok = false;
            break;
        }
        out->append(replacement);
        // iconv leaves src at the bad sequence, so without this step the loop would meet it again
        // forever.
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, so they are refused below
        // together with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must precede the reads of p[i + k]; a character cut off at the end makes the text
        // invalid.
        if (n - i < len) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E4 BD A0 gives 0x4, then 0x13D, then 0x4F60.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond the last code point.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    // With replacement allowed, Convert fails only when iconv_open does, so the branch below is
    // for a system that lacks the converter.
    if (!Convert("UTF-8", "CP936", gbk, &out, kReplacement, true)) {
        // Without the converter at least the ASCII part stays readable.
        out.clear();
        for (char c : gbk) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out.push_back(c);
            } else {
                out.append(kReplacement);
            }
        }
    }
    return out;
}

bool Utf8ToGbk(std::string_view utf8, std::string* gbk) {
    return Convert("CP936", "UTF-8", utf8, gbk, {}, false);
}

std::string ToUtf8(std::string_view bytes) {
    // UTF-8 is tried first because its rules are strict, while its multi-byte sequences can often
    // be read as GBK as well and would come out garbled.
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return GbkToUtf8(bytes);
}

namespace {

void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUnit(uint32_t unit, bool bigEndian, std::string* out) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out->push_back(bigEndian ? high : low);
    out->push_back(bigEndian ? low : high);
}

}  // namespace

bool Utf16ToUtf8(std::string_view utf16, bool bigEndian, std::string* out) {
    out->clear();
    out->reserve(utf16.size());
    auto unitAt = [&](size_t i) {
        const auto a = static_cast<unsigned char>(utf16[i]);
        const auto b = static_cast<unsigned char>(utf16[i + 1]);
        return bigEndian ? static_cast<uint32_t>(a << 8 | b) : static_cast<uint32_t>(b << 8 | a);
    };
    bool clean = utf16.size() % 2 == 0;
    // An odd last byte stays out of the loop, as unitAt also reads the byte after i.
    const size_t end = utf16.size() - utf16.size() % 2;
    for (size_t i = 0; i < end; i += 2) {
        const uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < end) {
            const uint32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        // Only this unit is replaced; whatever followed a lone high surrogate is read on its own
        // in the next pass.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            clean = false;
            out->append(kReplacement);
            continue;
        }
        AppendUtf8(unit, out);
    }
    if (utf16.size() % 2 != 0) {
        out->append(kReplacement);
    }
    return clean;
}

bool Utf8ToUtf16(std::string_view utf8, bool bigEndian, std::string* out) {
    out->clear();
    // The loop below takes each length from the lead byte and reads ahead unchecked, so it depends
    // on this test.
    if (!IsValidUtf8(utf8)) {
        return false;
    }
    out->reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper bits 0x3D give D83D and its lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            AppendUnit(0xD800 + (cp >> 10), bigEndian, out);
            AppendUnit(0xDC00 + (cp & 0x3FF), bigEndian, out);
        } else {
            AppendUnit(cp, bigEndian, out);
        }
    }
    return true;
}

}  // namespace tavrik
