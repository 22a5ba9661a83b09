// SPDX-License-Identifier: GPL-3.0-or-later
// The columns of the channel grid, described once: their order (the table, its cells,
// printing and the set-for-channels rules all number them so), the comparison's key of the
// record field each shows and the undo step of an edit of one cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/layout.h"
#include "image/step_name.h"

namespace tavrik::columns {

// 0 number, 1 receive frequency, 2 receive tone, 3 transmit frequency, 4 transmit tone,
// 5 bandwidth, 6 power, 7 name.
enum Column : int { kNumber, kRxFreq, kRxTone, kTxFreq, kTxTone, kBandwidth, kPower, kName };
inline constexpr int kCount = kName + 1;

struct ColumnInfo {
    Column column;
    std::string_view id;  // the comparison's field key; "" for the number
    // Its bits in the channel record: `length` whole bytes from `byte`, and `flags` of the
    // flags byte.
    int byte;
    int length;
    uint8_t flags;
    std::string_view stepKey;
    std::string_view stepEnglish;  // %1 is the channel
};

inline constexpr std::array<ColumnInfo, kCount> kColumns = {{
    {kNumber, "", 0, 0, 0, "IDS_STEP_CHANNEL", "Edit of channel %1"},
    {kRxFreq, "rx_freq", kRxFreqByte, kFreqFieldSize, 0, "IDS_STEP_CHANNEL_RXFREQ",
     "Edit of channel %1 receive frequency"},
    {kRxTone, "rx_tone", kRxToneByte, 1, kRxInvertedBit, "IDS_STEP_CHANNEL_RXTONE",
     "Edit of channel %1 receive tone"},
    {kTxFreq, "tx_freq", kOffsetByte, kFreqFieldSize, kShiftMask, "IDS_STEP_CHANNEL_TXFREQ",
     "Edit of channel %1 transmit frequency"},
    {kTxTone, "tx_tone", kTxToneByte, 1, kTxInvertedBit, "IDS_STEP_CHANNEL_TXTONE",
     "Edit of channel %1 transmit tone"},
    {kBandwidth, "bandwidth", 0, 0, kWideBit, "IDS_STEP_CHANNEL_WIDE",
     "Edit of channel %1 bandwidth"},
    {kPower, "power", 0, 0, kHighPowerBit, "IDS_STEP_CHANNEL_POWER", "Edit of channel %1 power"},
    {kName, "name", kNameByte, kNameSize, kNamePresentBit, "IDS_STEP_CHANNEL_NAME",
     "Edit of channel %1 name"},
}};

// The column whose field the changed bits of byte `at` of a channel record belong to, or
// nullptr for bits of several fields or of none.
constexpr const ColumnInfo* ColumnOfBits(int at, int changedBits) {
    if (changedBits == 0) {
        return nullptr;
    }
    for (const ColumnInfo& c : kColumns) {
        const bool inBytes = at >= c.byte && at < c.byte + c.length;
        const bool inFlags = at == kFlagsByte && (changedBits & ~c.flags) == 0;
        if (c.column != kNumber && (inBytes || inFlags)) {
            return &c;
        }
    }
    return nullptr;
}

constexpr bool InOrder() {
    for (int c = 0; c < kCount; ++c) {
        if (kColumns[c].column != c) {
            return false;
        }
    }
    return true;
}
static_assert(InOrder(), "one row per column, in column order");

// "Edit of channel 8 receive tone": the step names the cell it changed.
inline StepName EditStep(int column, int channel) {
    const ColumnInfo& c = kColumns[column >= 0 && column < kCount ? column : kNumber];
    return StepName(StepKind{c.stepKey, c.stepEnglish}, {std::to_string(channel)});
}

}  // namespace tavrik::columns
