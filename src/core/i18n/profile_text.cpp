// SPDX-License-Identifier: GPL-3.0-or-later
// How the bytes of a settings file become classified lines, in its encoding.
#include "i18n/profile_detail.h"

#include "i18n/text_encoding.h"
#include "util/text.h"

namespace tavrik::profile::detail {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

Line ClassifyLine(std::string_view text, size_t begin, size_t contentEnd, size_t end) {
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    std::string_view content = text.substr(begin, contentEnd - begin);
    std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';') {
        return line;
    }
    if (trimmed.front() == '[') {
        size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::kSection;
            line.name = Trim(trimmed.substr(1, close - 1));
            return line;
        }
        // A '[' without ']' is no header; such a line may still be a key.
    }
    size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
        return line;
    }
    std::string_view key = Trim(trimmed.substr(0, eq));
    if (key.empty()) {
        return line;
    }
    line.kind = LineKind::kKey;
    line.name = key;
    line.value = Unquote(Trim(trimmed.substr(eq + 1)));
    return line;
}

}  // namespace

// Names are compared in UTF-8 with ASCII letters folded; folding the raw bytes of a GBK
// file would also fold the trail bytes of its double-byte characters.
std::string FoldName(std::string_view utf8) {
    std::string folded(utf8);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string Decode(std::string_view raw, bool utf8) {
    return utf8 ? std::string(raw) : GbkToUtf8(raw);
}

// The longest prefix of at most `limit` bytes that ends on a character boundary of the
// file's encoding.
size_t CutLength(std::string_view raw, size_t limit, bool utf8) {
    if (raw.size() <= limit) {
        return raw.size();
    }
    if (utf8) {
        size_t n = limit;
        while (n > 0 && (static_cast<unsigned char>(raw[n]) & 0xC0) == 0x80) {
            --n;
        }
        return n;
    }
    size_t i = 0;
    while (i < raw.size()) {
        auto c = static_cast<unsigned char>(raw[i]);
        size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < raw.size()) ? 2 : 1;
        if (i + len > limit) {
            break;
        }
        i += len;
    }
    return i;
}

// Splits text (after a byte order mark at `start`) into classified lines.
std::vector<Line> SplitLines(std::string_view text, size_t start) {
    std::vector<Line> lines;
    size_t pos = start;
    while (pos < text.size()) {
        // LF, CR LF and a lone CR all end a line, as the files' home platform reads them.
        const size_t brk = text.find_first_of("\r\n", pos);
        const size_t contentEnd = brk == std::string_view::npos ? text.size() : brk;
        size_t end = brk == std::string_view::npos ? text.size() : brk + 1;
        if (brk != std::string_view::npos && text[brk] == '\r' && end < text.size() &&
            text[end] == '\n') {
            ++end;
        }
        lines.push_back(ClassifyLine(text, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

size_t BodyStart(std::string_view bytes) {
    return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

bool BodyIsUtf8(std::string_view bytes) {
    return IsValidUtf8(bytes.substr(BodyStart(bytes)));
}

Wide WideForm(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        return Wide::LittleEndian;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        return Wide::BigEndian;
    }
    return Wide::No;
}

// The text of a wide file in UTF-8, without its mark; false when it would not survive a
// rewrite (an odd byte, a lone surrogate).
bool DecodeWide(std::string_view bytes, Wide wide, std::string* text) {
    return Utf16ToUtf8(bytes.substr(2), wide == Wide::BigEndian, text);
}

std::string EncodeWide(std::string_view text, Wide wide) {
    std::string out = wide == Wide::BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::string body;
    Utf8ToUtf16(text, wide == Wide::BigEndian, &body);
    return out + body;
}

}  // namespace tavrik::profile::detail
