// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of 8-bit texts: UTF-8 passes, anything else is taken as GBK.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

bool IsValidUtf8(std::string_view bytes);
// Undecodable bytes become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// False when utf8 is not valid UTF-8 or holds a character that GBK lacks.
bool Utf8ToGbk(std::string_view utf8, std::string* gbk);
// bytes as they are when valid UTF-8, else decoded from GBK.
std::string ToUtf8(std::string_view bytes);

// UTF-16 without its byte order mark, little- or big-endian, to UTF-8. False (with out
// holding what could be decoded, U+FFFD in place of the faults) for an odd number of bytes
// or a surrogate without its partner: such a file cannot be written back unchanged.
bool Utf16ToUtf8(std::string_view utf16, bool bigEndian, std::string* out);
// UTF-8 to UTF-16 without a byte order mark; false when utf8 is not valid UTF-8.
bool Utf8ToUtf16(std::string_view utf8, bool bigEndian, std::string* out);

}  // namespace tavrik
