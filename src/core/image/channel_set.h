// SPDX-License-Identifier: GPL-3.0-or-later
// One value given to several channels at once, and cells emptied: the commits of the
// channel table's cells applied to a set of channels, each through its own channel rules
// (image/channel_rules.h). The caller opens the undo step and refreshes the rows.
#pragma once

#include <string>
#include <vector>

#include "image/channel_columns.h"

namespace tavrik {
class RadioImage;
}

namespace tavrik::channel {

// The editable fields of a channel row, numbered as the table's columns.
enum class Field {
    RxFreq = columns::kRxFreq,
    RxTone = columns::kRxTone,
    TxFreq = columns::kTxFreq,
    TxTone = columns::kTxTone,
    Bandwidth = columns::kBandwidth,
    Power = columns::kPower,
    Name = columns::kName,
};

// A value as its cell editor gives it: the text of a frequency or a name, the list
// position of a tone, a bandwidth or a power.
struct FieldValue {
    std::string text;
    int position = -1;
};

// Whether the field takes a value: the receive frequency of every channel; the other
// fields of a programmed channel, except the transmit tone of a receive-only one.
bool IsFieldEditable(const RadioImage& image, int channel, Field field);

// Commits the value into the source channel's field (unless commitSource is false: the
// source's cell was left as it was), then gives it to every other channel of `channels`
// that is programmed and whose field is editable. A transmit frequency travels as the
// source's offset and direction, worked out from each channel's own receive frequency and
// then clamped and snapped as a typed one; a receive-only source makes the others
// receive-only. Returns the channels written, the source first.
std::vector<int> SetForChannels(RadioImage& image, Field field, int source, const FieldValue& value,
                                bool commitSource, const std::vector<int>& channels);

// Empties one field: a receive frequency empties the channel and a transmit frequency
// makes it receive-only, as clearing the cell does; a tone goes off; bandwidth and power
// go back to what a cleared channel holds (wide, high); the name is removed. False when
// the field is not editable or already holds that value.
bool ClearField(RadioImage& image, int channel, Field field);

}  // namespace tavrik::channel
