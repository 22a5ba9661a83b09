// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the channel CSV reader and writer: case-blind comparison, decimal numbers,
// and cells as the import report quotes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::csv {

char Upper(char c);
std::string UpperCase(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

// Drops a unit written after a number ("146.52 MHz", "5.0W").
std::string_view StripSuffixNoCase(std::string_view s, std::string_view suffix);

// A cell as it stands in a message: quoted, its control bytes escaped (\0, \xNN) and its
// backslashes doubled, cut to its start when it is long.
std::string Quote(std::string_view s);

// A message of the import report: its key, its English and what fills it.
Error Message(const char* key, const char* english, std::vector<std::string> details = {});

// "%i.%06i": whole MHz and six decimals, from a count of 1 Hz units.
std::string FormatMHz(int64_t hz);

// A plain decimal number ("146.52", "88.5", "5") scaled by 10^scale. Digits beyond the
// scale are cut off; *exact tells whether any of them was not zero.
bool ParseDecimal(std::string_view s, int scale, int64_t* value, bool* exact = nullptr);

// A frequency cell in MHz, as 1 Hz units.
bool ParseMHz(std::string_view cell, int64_t* hz);

}  // namespace tavrik::csv
