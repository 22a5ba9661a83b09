// Conversion of 8-bit texts: UTF-8 passes, anything else is taken as GBK.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

bool IsValidUtf8(std::string_view bytes);
std::string GbkToUtf8(std::string_view gbk);
// bytes as they are when valid UTF-8, else decoded from GBK.
std::string ToUtf8(std::string_view bytes);

}  // namespace tavrik
