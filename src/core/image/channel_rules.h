// SPDX-License-Identifier: GPL-3.0-or-later
// What a commit of each channel cell does to the image: the rules of the channel table's
// editors, free of any display. The caller opens the undo step and refreshes the row.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {
class RadioImage;
}

namespace tavrik::channel {

// A typed frequency outside the model's limits becomes the nearer limit; an empty text
// stays empty.
std::string ClampToLimits(const RadioImage& image, std::string text);

// Offset and direction of the channel from its receive and transmit texts; both empty
// leave no offset and no direction.
void UpdateOffset(RadioImage& image, int channel, const std::string& rx, const std::string& tx);

// The channel emptied as clearing its receive frequency does: offset, tones, flags, name.
void ClearChannel(RadioImage& image, int channel);

// The commit of a frequency cell. receiveColumn: the receive column, else the transmit one.
// shownTx is the transmit text the table shows for the channel: a new receive frequency
// keeps the transmit frequency where it was and moves the offset instead. Clearing the
// receive frequency empties the channel; programming an empty channel makes it simplex;
// clearing the transmit frequency makes the channel receive-only, without a transmit tone.
void CommitFrequency(RadioImage& image, int channel, bool receiveColumn, const std::string& typed,
                     const std::string& shownTx);

// The transmit text of `channel` at the offset and direction of `source`, worked out from
// the channel's own receive frequency; empty when the source is receive-only. Below zero
// there is no frequency, so 0 stands for it (the commit clamps it to the lower limit).
std::string TransmitLike(const RadioImage& image, int source, int channel);

// The commit of a tone cell; a code outside the tone list is refused (false).
bool CommitTone(RadioImage& image, int channel, bool receive, int toneCode);

// The choice cells: bandwidth (narrow 0, wide otherwise) and power (low 0, high otherwise).
enum class Choice { Bandwidth, Power };
// A negative position (nothing chosen) is refused (false).
bool CommitChoice(RadioImage& image, int channel, Choice choice, int position);

// Whether the typed name would store other bytes than the channel holds; a commit that
// would not is no edit at all.
bool IsNameChange(const RadioImage& image, int channel, std::string_view typed);
// The name bytes and the name-present bit.
void CommitName(RadioImage& image, int channel, std::string_view typed);

}  // namespace tavrik::channel
