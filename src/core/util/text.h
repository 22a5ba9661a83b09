// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by the readers of INI, CSV and clipboard text.
#pragma once

#include <string_view>

namespace tavrik {

// Blanks as INI and CSV files use them: space and tab, not line ends.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace tavrik
