// SPDX-License-Identifier: GPL-3.0-or-later
// Writing one setting: the file read as it is, the one line changed or added, every other
// byte kept, and the whole replaced at once.
#include <stdlib.h>

#include <mutex>

#include "i18n/profile.h"
#include "i18n/profile_detail.h"
#include "i18n/text_encoding.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik::profile {

using namespace detail;

namespace {

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view LineEnd(std::string_view bytes) {
    const size_t brk = bytes.find_first_of("\r\n");
    if (brk == std::string_view::npos || bytes[brk] == '\n') {
        return "\n";
    }
    return brk + 1 < bytes.size() && bytes[brk + 1] == '\n' ? "\r\n" : "\r";
}

std::mutex gWriteMutex;

// A name or value that would break the line structure would write keys nobody asked for.
Status CheckFitsOnLine(std::string_view section, std::string_view key, std::string_view value,
                       const std::string& place) {
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[') {
        return Error(ErrorCode::Invalid, "IDS_ERR_INI_LINE",
                     "cannot store the setting %1: a name or the value does not fit on one "
                     "line of a settings file",
                     {place});
    }
    return Status::Ok();
}

// A file as the edit sees it: 8-bit text (a UTF-16 file's in UTF-8) and the form it is
// written back in.
struct EditableFile {
    std::string text;
    bool utf8 = true;
    Wide wide = Wide::No;
};

Result<EditableFile> ReadForEdit(const std::string& file) {
    EditableFile editable;
    struct stat st {};
    Result<std::string> read = ReadIniFile(file, &st);
    if (!read) {
        // A missing file is made; one that could not be read is never replaced, or its
        // other lines would be lost.
        if (read.error().code == ErrorCode::NotFound) {
            return editable;
        }
        return read.error();
    }
    editable.wide = WideForm(read.value());
    if (editable.wide == Wide::No) {
        editable.text = std::move(read).value();
        editable.utf8 = BodyIsUtf8(editable.text);
        return editable;
    }
    if (!DecodeWide(read.value(), editable.wide, &editable.text)) {
        return Error(ErrorCode::BadContent, "IDS_ERR_INI_UTF16",
                     "cannot change %1: it is marked as UTF-16 but holds bytes that are not "
                     "UTF-16 text, which a rewrite would lose",
                     {file});
    }
    return editable;
}

// Section, key and value in the bytes of the file's encoding.
struct EncodedEntry {
    std::string section, key, value;       // as they are written
    std::string foldedSection, foldedKey;  // as names are compared
};

Result<EncodedEntry> EncodeEntry(std::string_view section, std::string_view key,
                                 std::string_view value, bool utf8, const std::string& place,
                                 const std::string& file) {
    EncodedEntry entry{std::string(section), std::string(key), std::string(value),
                       FoldName(section), FoldName(key)};
    if (!utf8 && (!Utf8ToGbk(section, &entry.section) || !Utf8ToGbk(key, &entry.key) ||
                  !Utf8ToGbk(value, &entry.value))) {
        return Error(ErrorCode::Invalid, "IDS_ERR_INI_ENCODING",
                     "cannot store the setting %1 in %2: the file is written in the GBK "
                     "encoding, which cannot hold some of its characters",
                     {place, file});
    }
    return entry;
}

// A new section at the end of the file, after one blank line.
std::string WithNewSection(std::string_view bytes, const std::vector<Line>& lines,
                           std::string_view eol, const EncodedEntry& entry) {
    std::string out(bytes);
    // The last line may end in LF, CR LF, a lone CR, or nothing.
    if (!lines.empty() && lines.back().end == lines.back().contentEnd) {
        out += eol;
    }
    if (!lines.empty() && Trim(bytes.substr(lines.back().begin,
                                            lines.back().contentEnd - lines.back().begin)) != "") {
        out += eol;
    }
    out.append("[").append(entry.section).append("]").append(eol);
    out.append(entry.key).append("=").append(entry.value).append(eol);
    return out;
}

// The key's value replaced in its line, or the key added after the section's last key.
std::string WithKeyInSection(std::string_view bytes, const std::vector<Line>& lines, size_t header,
                             bool utf8, std::string_view eol, const EncodedEntry& entry) {
    size_t lastKey = header;
    for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::kSection; ++i) {
        if (lines[i].kind != LineKind::kKey) {
            continue;
        }
        lastKey = i;
        if (FoldName(Decode(lines[i].name, utf8)) == entry.foldedKey) {
            // The name keeps its spelling; only the value changes.
            std::string out(bytes.substr(0, lines[i].begin));
            out.append(lines[i].name).append("=").append(entry.value);
            out.append(bytes.substr(lines[i].contentEnd));
            return out;
        }
    }
    const Line& line = lines[lastKey];
    std::string out(bytes.substr(0, line.end));
    if (line.end == line.contentEnd) {
        out += eol;  // the file ended without a line break
    }
    out.append(entry.key).append("=").append(entry.value).append(eol);
    out.append(bytes.substr(line.end));
    return out;
}

// bytes with the entry stored; every other line kept byte for byte.
std::string WithEntry(std::string_view bytes, bool utf8, const EncodedEntry& entry) {
    const std::string_view eol = LineEnd(bytes);
    const std::vector<Line> lines = SplitLines(bytes, BodyStart(bytes));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::kSection &&
            FoldName(Decode(lines[i].name, utf8)) == entry.foldedSection) {
            return WithKeyInSection(bytes, lines, i, utf8, eol, entry);
        }
    }
    return WithNewSection(bytes, lines, eol, entry);
}

}  // namespace
bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                 const std::string& file) {
    return Write(section, key, value, file).ok();
}

Status Write(std::string_view section, std::string_view key, std::string_view value,
             const std::string& file) {
    // Blanks around the names are no part of them, as in the file's own lines.
    section = Trim(section);
    key = Trim(key);
    std::string place;  // "[section] key", built by appending: GCC 12 misreads "[" + string
    place.append("[").append(section).append("] ").append(key);
    if (Status fits = CheckFitsOnLine(section, key, value, place); !fits) {
        return fits;
    }
    std::lock_guard<std::mutex> writeLock(gWriteMutex);

    Result<EditableFile> read = ReadForEdit(file);
    if (!read) {
        return read.error();
    }
    EditableFile& current = read.value();
    Result<EncodedEntry> entry = EncodeEntry(section, key, value, current.utf8, place, file);
    if (!entry) {
        return entry.error();
    }
    const std::string edited = WithEntry(current.text, current.utf8, entry.value());
    Status written = file_io::ReplaceFile(
        file, current.wide == Wide::No ? edited : EncodeWide(edited, current.wide));
    // Through a symbolic link the file it names was replaced; both names are read anew.
    Forget(file);
    if (char* real = realpath(file.c_str(), nullptr)) {
        Forget(real);
        free(real);
    }
    return written;
}

}  // namespace tavrik::profile
