// SPDX-License-Identifier: GPL-3.0-or-later
// What reading and writing settings files share: how a file's bytes become lines, in which
// encoding, and the reads of the program's own files.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::profile::detail {

// Names are compared in UTF-8 with ASCII letters folded.
std::string FoldName(std::string_view utf8);
// Raw bytes of a file in UTF-8 (utf8) or GBK, as UTF-8.
std::string Decode(std::string_view raw, bool utf8);
// The longest prefix of at most limit bytes that ends on a character boundary of the
// file's encoding.
size_t CutLength(std::string_view raw, size_t limit, bool utf8);

enum class LineKind { kOther, kSection, kKey };

struct Line {
    size_t begin = 0;       // first byte of the line
    size_t contentEnd = 0;  // before the line end (CR LF or LF)
    size_t end = 0;         // after the line end
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name as written, blanks removed
    std::string_view value;  // key value, blanks and one pair of quotes removed
};

// Splits text (after a byte order mark at start) into classified lines.
std::vector<Line> SplitLines(std::string_view text, size_t start);
// Where the text begins after a UTF-8 byte order mark.
size_t BodyStart(std::string_view bytes);
bool BodyIsUtf8(std::string_view bytes);

// What some Windows editors call "Unicode": UTF-16 behind its byte order mark. Such a
// file is read and edited as UTF-8 and written back in its own form.
enum class Wide { No, LittleEndian, BigEndian };

Wide WideForm(std::string_view bytes);
// The text of a wide file in UTF-8, without its mark; false when it would not survive a
// rewrite (an odd byte, a lone surrogate).
bool DecodeWide(std::string_view bytes, Wide wide, std::string* text);
std::string EncodeWide(std::string_view text, Wide wide);

// The bytes of a settings or language file, refused when it cannot be one (too big, a
// device, a FIFO).
Result<std::string> ReadIniFile(const std::string& path, struct stat* st);
// After a write: the next read of path goes to the disk, inside a snapshot too.
void Forget(const std::string& path);

}  // namespace tavrik::profile::detail
