// SPDX-License-Identifier: GPL-3.0-or-later
// Channel records dragged to another place and sorted among their own numbers, with the
// priority channel byte following its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/channel_order.h"
#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

// Every channel programmed, each with a receive frequency that tells it apart
// (140.00000 + n * 10 kHz), so the frequency says which original record a channel holds.
RadioImage NumberedImage() {
    RadioImage image(ImageBytes{}, Limits{13600000, 17400000, 0, 0});
    image.MutableBytes().fill(0xFF);
    for (int n = 1; n <= kChannelCount; ++n) {
        image.SetFreqText(n, true, FormatFrequency(14000000 + n * 1000));
        image.SetFreqText(n, false, FormatFrequency(0));
        image.SetName(n, EncodeName("C" + std::to_string(n)));
    }
    return image;
}

int OriginalOf(const RadioImage& image, int channel) {
    if (image.IsRxEmpty(channel)) {
        return 0;
    }
    return (ParseFrequency(image.GetFreqText(channel, true)) - 14000000) / 1000;
}

std::vector<int> Order(const RadioImage& image, int first, int last) {
    std::vector<int> order;
    for (int n = first; n <= last; ++n) {
        order.push_back(OriginalOf(image, n));
    }
    return order;
}

struct MoveCase {
    const char* label;
    std::vector<int> channels;
    int before;
    std::vector<int> first6;  // which original channel 1..6 hold afterwards
    int landsAt;              // MovedChannelsStart
    int priorityBefore, priorityAfter;
};

const MoveCase kMoves[] = {
    {"one row down", {2}, 5, {1, 3, 4, 2, 5, 6}, 4, 2, 4},
    {"one row up", {5}, 2, {1, 5, 2, 3, 4, 6}, 2, 3, 4},
    {"a block down", {2, 3}, 6, {1, 4, 5, 2, 3, 6}, 4, 5, 3},
    {"scattered rows to the top", {2, 4}, 1, {2, 4, 1, 3, 5, 6}, 1, 4, 2},
    {"dropped on itself", {3}, 3, {1, 2, 3, 4, 5, 6}, 3, 3, 3},
    {"dropped just below itself", {3}, 4, {1, 2, 3, 4, 5, 6}, 3, 3, 3},
    {"dropped inside the moved block", {2, 3, 4}, 3, {1, 2, 3, 4, 5, 6}, 2, 1, 1},
    {"priority off stays off", {1}, 4, {2, 3, 1, 4, 5, 6}, 3, 0, 0},
};

TEST(ChannelOrderTest, MovesRecordsAndThePriorityFollows) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.label);
        RadioImage image = NumberedImage();
        image.SetPriorityChannel(c.priorityBefore);
        ASSERT_TRUE(MoveChannelsBefore(image, c.channels, c.before));
        EXPECT_EQ(Order(image, 1, 6), c.first6);
        EXPECT_EQ(MovedChannelsStart(c.channels, c.before), c.landsAt);
        EXPECT_EQ(image.GetPriorityChannel(), c.priorityAfter);
        // Nothing lost or doubled: every original record is still there once.
        std::vector<int> all = Order(image, 1, kChannelCount);
        std::sort(all.begin(), all.end());
        for (int n = 1; n <= kChannelCount; ++n) {
            EXPECT_EQ(all[static_cast<size_t>(n - 1)], n);
        }
    }
}

TEST(ChannelOrderTest, MoveToTheEndAndRefusals) {
    RadioImage image = NumberedImage();
    ASSERT_TRUE(MoveChannelsBefore(image, {1}, kChannelCount + 1));
    EXPECT_EQ(Order(image, 97, 99), (std::vector<int>{98, 99, 1}));
    EXPECT_EQ(OriginalOf(image, 1), 2);

    const RadioImage before = image;
    const std::vector<std::pair<std::vector<int>, int>> refused = {
        {{}, 3}, {{0}, 3}, {{100}, 3}, {{2, 2}, 5}, {{2}, 0}, {{2}, kChannelCount + 2}};
    for (const auto& [channels, at] : refused) {
        EXPECT_FALSE(MoveChannelsBefore(image, channels, at));
        EXPECT_EQ(MovedChannelsStart(channels, at), 0);
    }
    EXPECT_TRUE(image == before);
}

TEST(ChannelOrderTest, SortsAmongTheSelectedNumbersOnly) {
    RadioImage image = NumberedImage();
    // Channels 2, 4, 7, 9 get frequencies out of order, channel 7 is emptied and channel 9
    // shares channel 4's frequency with a name that sorts first.
    image.SetFreqText(2, true, "146.00000");
    image.SetName(2, EncodeName("ZULU"));
    image.SetFreqText(4, true, "145.00000");
    image.SetName(4, EncodeName("MIKE"));
    image.SetFreqText(7, true, "");
    image.SetFreqText(9, true, "145.00000");
    image.SetName(9, EncodeName("ALFA"));
    image.SetPriorityChannel(2);
    const RadioImage original = image;

    ASSERT_TRUE(SortChannels(image, {9, 2, 7, 4}, ChannelSortKey::RxFrequency));
    auto nameAt = [&](int n) { return DecodeName(image.GetName(n).data()); };
    // 145.0 ALFA, 145.0 MIKE, 146.0 ZULU, then the empty channel last.
    EXPECT_EQ(nameAt(2), "ALFA");
    EXPECT_EQ(nameAt(4), "MIKE");
    EXPECT_EQ(nameAt(7), "ZULU");
    EXPECT_TRUE(image.IsRxEmpty(9));
    EXPECT_EQ(image.GetPriorityChannel(), 7);  // followed ZULU's record
    for (int n : {1, 3, 5, 6, 8, 10, 99}) {
        EXPECT_EQ(image.GetRecord(n), original.GetRecord(n)) << n;
    }

    image = original;
    image.SetName(4, EncodeName(""));  // an unnamed channel sorts after the named ones
    ASSERT_TRUE(SortChannels(image, {2, 4, 7, 9}, ChannelSortKey::Name));
    EXPECT_EQ(nameAt(2), "ALFA");
    EXPECT_EQ(nameAt(4), "ZULU");
    EXPECT_EQ(nameAt(7), "");
    EXPECT_EQ(image.GetFreqText(7, true), "145.00000");
    EXPECT_TRUE(image.IsRxEmpty(9));
    EXPECT_EQ(image.GetPriorityChannel(), 4);

    const RadioImage sorted = image;
    EXPECT_FALSE(SortChannels(image, {2, 2}, ChannelSortKey::Name));
    EXPECT_FALSE(SortChannels(image, {2, 100}, ChannelSortKey::Name));
    EXPECT_TRUE(image == sorted);
}

}  // namespace
}  // namespace tavrik
