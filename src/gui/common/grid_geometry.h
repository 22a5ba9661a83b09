// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes of the channel grid, in pixels. The window's table, the printed page (whose unit
// system is the grid's) and the FM presets grid all draw with them, so that they line up.
#pragma once

#include <array>

#include "image/channel_columns.h"

namespace tavrik::gui::grid {

inline constexpr int kHeaderHeight = 28;
inline constexpr int kRowHeight = 21;

inline constexpr int kNumberColumnWidth = 40;      // channel or preset number
inline constexpr int kFrequencyColumnWidth = 100;  // receive, transmit or FM frequency
inline constexpr int kToneColumnWidth = 90;
inline constexpr int kShortColumnWidth = 70;  // bandwidth, power, name

// The channel grid's columns: number, RX freq, RX tone, TX freq, TX tone, W/N, power, name.
inline constexpr int kColumnCount = columns::kCount;
inline constexpr std::array<int, kColumnCount> kColumnWidths = {
    kNumberColumnWidth, kFrequencyColumnWidth, kToneColumnWidth,  kFrequencyColumnWidth,
    kToneColumnWidth,   kShortColumnWidth,     kShortColumnWidth, kShortColumnWidth};

inline constexpr int kTableWidth = [] {
    int width = 0;
    for (int w : kColumnWidths) {
        width += w;
    }
    return width;
}();

}  // namespace tavrik::gui::grid
