// SPDX-License-Identifier: GPL-3.0-or-later
// The eight cells of a channel row as the channel table shows them (and printing prints).
#pragma once

#include <array>
#include <string>

#include "image/channel_columns.h"

namespace tavrik {

class RadioImage;

struct ChannelCells {
    // Indexed by columns::Column.
    std::array<std::string, columns::kCount> text;
    std::array<bool, columns::kCount> readOnly{};  // the number is fixed and reported read-only
    bool nameColumnOff = false;  // [setup] name is "0": the name column greyed on every row
};

// nameSwitch: first character of [setup] name ('1' shows names, '0' greys the column,
// anything else leaves it editable but unfilled). Texts of IDS_OFF, IDS_WIDE, IDS_NARROW,
// IDS_HIGH and IDS_LOW come from LookupText.
ChannelCells GetChannelCells(const RadioImage& image, int channel, char nameSwitch);

// What showing the name cell does to the image: the name-present bit follows whether the
// decoded name is empty. Only programmed channels with the switch '1' are touched, as the
// table does; returns true when the bit changed. A document keeps the bit through
// CTavrikDoc::KeepNamePresent.
bool UpdateNamePresent(RadioImage& image, int channel, char nameSwitch);

// First character of [setup] name in settingsPath (default '1').
char ReadNameSwitch(const std::string& settingsPath);

}  // namespace tavrik
