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

}  // namespace tavrik
