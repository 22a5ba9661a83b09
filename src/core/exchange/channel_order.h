// SPDX-License-Identifier: GPL-3.0-or-later
// Channel records put in a new order: rows dragged to another place in the table, and the
// selected channels sorted among their own numbers. Like the other row operations
// (channel_rows.h) these change the image only, and the priority channel byte follows the
// record it named.
#pragma once

#include <vector>

namespace tavrik {

class RadioImage;

// Takes the records of `channels` out and puts them back, in their order, in front of
// channel `before` (kChannelCount + 1: after the last channel); the other channels close
// up. A `before` that is itself one of the moved channels means in front of the first
// unmoved channel after it. False, changing nothing, for an empty list, a number that is no
// channel, a channel named twice, or a `before` outside 1..kChannelCount + 1.
bool MoveChannelsBefore(RadioImage& image, const std::vector<int>& channels, int before);

// Where the first of the moved channels lands (what MoveChannelsBefore does to the
// numbers); 0 when the move would be refused.
int MovedChannelsStart(const std::vector<int>& channels, int before);

enum class ChannelSortKey {
    RxFrequency,  // by receive frequency, then by name
    Name,         // by name (as the radio shows it), then by receive frequency
};

// Sorts the records of `channels` among those same channel numbers: the lowest number gets
// the first record in order. Empty channels go last; channels that compare equal keep
// their order. False, changing nothing, for a number that is no channel or is named twice.
bool SortChannels(RadioImage& image, const std::vector<int>& channels, ChannelSortKey key);

}  // namespace tavrik
