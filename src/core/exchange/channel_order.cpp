// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/channel_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

// Reorders channel records by building a permutation of all channel numbers and applying it in one
// pass. A move splices the listed channels in as one block, while a sort permutes them among their
// own numbers. Both check the list first, because the later steps index arrays by channel number
// without a test, and both end in ApplyOrder, which writes the records and renumbers the priority
// channel. MovedChannelsStart builds the same order as a move but only reads a position from it.
bool IsChannel(int n) {
    return n >= 1 && n <= kChannelCount;
}

bool AreDistinctChannels(const std::vector<int>& channels) {
    std::array<bool, kChannelCount + 1> seen{};
    for (int n : channels) {
        // The range test comes first because n indexes seen. An empty list passes, so callers that
        // need a channel test for that themselves.
        if (!IsChannel(n) || seen[static_cast<size_t>(n)]) {
            return false;
        }
        seen[static_cast<size_t>(n)] = true;
    }
    return true;
}

// order[k - 1] is the channel whose record ends up at channel k. Every record is copied
// before any is written, so an order that moves records in a cycle loses none of them.
void ApplyOrder(RadioImage& image, const std::vector<int>& order) {
    std::array<RecordBytes, kChannelCount + 1> records{};
    for (int n = 1; n <= kChannelCount; ++n) {
        records[static_cast<size_t>(n)] = image.GetRecord(n);
    }
    // The inverse of order, needed for the priority byte: with order[2] = 5 the record of channel
    // 5 lands at channel 3, so newNumber[5] = 3.
    std::array<int, kChannelCount + 1> newNumber{};
    for (int k = 1; k <= kChannelCount; ++k) {
        const int from = order[static_cast<size_t>(k - 1)];
        newNumber[static_cast<size_t>(from)] = k;
        if (from != k) {
            image.SetRecord(k, records[static_cast<size_t>(from)]);
        }
    }
    // The byte names a channel by number; 0 (off) and numbers that are no channel stay.
    const int priority = image.GetPriorityChannel();
    if (IsChannel(priority) && newNumber[static_cast<size_t>(priority)] != priority) {
        image.SetPriorityChannel(newNumber[static_cast<size_t>(priority)]);
    }
}

// With moved {2, 5} and before 4 the order starts 1, 3, 2, 5, 4, 6. The channels must be distinct,
// as a repeat would enter a record twice and make the order too long.
std::vector<int> OrderAfterMove(std::vector<int> moved, int before) {
    std::vector<bool> isMoved(kChannelCount + 2, false);
    for (int n : moved) {
        isMoved[static_cast<size_t>(n)] = true;
    }
    // This can stop at kChannelCount + 1, a number the loop below does not reach; the block is
    // then appended after it.
    while (before <= kChannelCount && isMoved[static_cast<size_t>(before)]) {
        ++before;
    }
    std::vector<int> order;
    order.reserve(kChannelCount);
    for (int n = 1; n <= kChannelCount; ++n) {
        if (n == before) {
            order.insert(order.end(), moved.begin(), moved.end());
        }
        if (!isMoved[static_cast<size_t>(n)]) {
            order.push_back(n);
        }
    }
    if (before > kChannelCount) {
        order.insert(order.end(), moved.begin(), moved.end());
    }
    return order;
}

bool IsMoveValid(const std::vector<int>& channels, int before) {
    return !channels.empty() && AreDistinctChannels(channels) && before >= 1 &&
           before <= kChannelCount + 1;
}

}  // namespace

bool MoveChannelsBefore(RadioImage& image, const std::vector<int>& channels, int before) {
    if (!IsMoveValid(channels, before)) {
        return false;
    }
    ApplyOrder(image, OrderAfterMove(channels, before));
    return true;
}

int MovedChannelsStart(const std::vector<int>& channels, int before) {
    if (!IsMoveValid(channels, before)) {
        return 0;
    }
    const std::vector<int> order = OrderAfterMove(channels, before);
    // The block keeps the order of the list, so its first listed channel marks the start, even if
    // another has a lower number. For {2, 5} before 4 it is found at index 2, which is channel 3.
    return static_cast<int>(std::find(order.begin(), order.end(), channels.front()) -
                            order.begin()) +
           1;
}

bool SortChannels(RadioImage& image, const std::vector<int>& channels, ChannelSortKey key) {
    if (!AreDistinctChannels(channels)) {
        return false;
    }
    struct Entry {
        int channel;
        bool empty;
        int32_t rx;
        std::string name;
    };
    std::vector<Entry> entries;
    entries.reserve(channels.size());
    for (int n : channels) {
        const bool empty = image.IsRxEmpty(n);
        // Empty channels all get frequency 0 and no name, so they compare equal and the stable
        // sort keeps them as listed.
        entries.push_back({n, empty, empty ? 0 : ParseFrequency(image.GetFreqText(n, true)),
                           empty ? std::string() : DecodeName(image.GetName(n).data())});
    }
    std::stable_sort(entries.begin(), entries.end(), [key](const Entry& a, const Entry& b) {
        if (a.empty != b.empty) {
            return b.empty;
        }
        if (key == ChannelSortKey::Name) {
            // A channel without a name goes after the named ones.
            if (a.name.empty() != b.name.empty()) {
                return b.name.empty();
            }
            if (a.name != b.name) {
                return a.name < b.name;
            }
            return a.rx < b.rx;
        }
        if (a.rx != b.rx) {
            return a.rx < b.rx;
        }
        return a.name < b.name;
    });
    std::vector<int> slots = channels;
    std::sort(slots.begin(), slots.end());
    std::vector<int> order(kChannelCount);
    for (int k = 1; k <= kChannelCount; ++k) {
        order[static_cast<size_t>(k - 1)] = k;
    }
    // If channels {7, 3, 5} sort as 5, 7, 3, then channel 3 gets record 5, channel 5 gets record 7
    // and channel 7 gets record 3.
    for (size_t i = 0; i < slots.size(); ++i) {
        order[static_cast<size_t>(slots[i] - 1)] = entries[i].channel;
    }
    ApplyOrder(image, order);
    return true;
}

}  // namespace tavrik
