// SPDX-License-Identifier: GPL-3.0-or-later
// One value for several channels and emptied cells, on a plain image with the limits of a
// 136 to 174 MHz model: which channels take the value, and what each of them stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/channel_set.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

using channel::Field;

class ChannelSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        image.SetLimits({13600000, 17399500, 0, 0});
        image.LoadDefaults();
        image.SetFreqText(1, true, "");  // every channel empty
        image.ResetRecordFields(1);
        image.SetFreqText(1, false, "");
    }
    void Program(int n, const char* rx, const char* offset = "000.00000", int shift = 0) {
        image.SetFreqText(n, true, rx);
        image.SetFreqText(n, false, offset);
        image.SetShift(n, shift);
        image.SetHighPower(n, 1);
        image.SetWide(n, 1);
    }
    std::string Tx(int n) const { return image.GetTransmitText(n); }
    RadioImage image;
};

TEST_F(ChannelSetTest, ValueReachesProgrammedChannelsOnly) {
    Program(2, "145.00000");
    Program(3, "146.00000");
    Program(5, "147.00000");
    const RecordBytes empty = image.GetRecord(4);
    // Channel 4 is empty: a power or a tone has nowhere to go.
    const std::vector<int> written =
        channel::SetForChannels(image, Field::Power, 3, {{}, 0}, true, {2, 3, 4, 5});
    EXPECT_EQ(written, (std::vector<int>{3, 2, 5}));
    for (int n : {2, 3, 5}) {
        EXPECT_EQ(image.GetHighPower(n), 0) << n;
    }
    EXPECT_EQ(image.GetRecord(4), empty);
}

TEST_F(ChannelSetTest, TransmitTravelsAsOffsetAndDirection) {
    struct Case {
        const char* typed;  // in the source, channel 2 at 145.00000
        const char* tx3;    // channel 3 receives 146.00000
        const char* tx4;    // channel 4 receives 173.80000: near the upper limit
    } cases[] = {
        {"144.4", "145.40000", "173.20000"},
        {"145.6", "146.60000", "173.99500"},  // clamped to the model's upper limit
        {"145", "146.00000", "173.80000"},
        {"", "", ""},  // receive-only
    };
    for (const Case& c : cases) {
        Program(2, "145.00000");
        Program(3, "146.00000");
        Program(4, "173.80000");
        image.SetToneCode(3, false, 20);
        channel::SetForChannels(image, Field::TxFreq, 2, {c.typed, -1}, true, {2, 3, 4});
        EXPECT_EQ(Tx(3), c.tx3) << c.typed;
        EXPECT_EQ(Tx(4), c.tx4) << c.typed;
        EXPECT_EQ(image.GetFreqText(3, true), "146.00000") << c.typed;
        // Receive-only channels transmit no tone either.
        EXPECT_EQ(image.GetToneCode(3, false), *c.typed ? 20 : 0) << c.typed;
    }
}

TEST_F(ChannelSetTest, UnchangedSourceGivesItsOwnOffset) {
    // A source read from a radio, off the raster: left as it was, its offset still travels.
    Program(2, "145.00300", "006.00550", 1);
    Program(3, "150.00000");
    const ImageBytes before = image;
    channel::SetForChannels(image, Field::TxFreq, 2, {"138.99750", -1}, false, {2, 3});
    EXPECT_EQ(image.GetRecord(2), RadioImage(before).GetRecord(2));
    EXPECT_EQ(Tx(3), "143.99500");  // 150 - 6.0055, snapped
}

TEST_F(ChannelSetTest, ReadOnlyTransmitToneIsSkipped) {
    Program(2, "145.00000");
    Program(3, "146.00000", "146.00000", 1);  // receive-only
    channel::SetForChannels(image, Field::TxTone, 2, {{}, 5}, true, {2, 3});
    EXPECT_EQ(image.GetToneCode(2, false), 5);
    EXPECT_EQ(image.GetToneCode(3, false), 0);
}

TEST_F(ChannelSetTest, ClearFieldFollowsTheClearingRules) {
    Program(2, "145.00000", "000.60000", 2);
    image.SetToneCode(2, true, 7);
    image.SetToneCode(2, false, 9);
    image.SetWide(2, 0);
    image.SetHighPower(2, 0);
    image.SetName(2, EncodeName("AB"));
    image.SetNamePresent(2, 1);

    EXPECT_TRUE(channel::ClearField(image, 2, Field::RxTone));
    EXPECT_EQ(image.GetToneCode(2, true), 0);
    EXPECT_FALSE(channel::ClearField(image, 2, Field::RxTone));  // already off
    EXPECT_TRUE(channel::ClearField(image, 2, Field::Bandwidth));
    EXPECT_TRUE(channel::ClearField(image, 2, Field::Power));
    EXPECT_EQ(image.GetWide(2), 1);
    EXPECT_EQ(image.GetHighPower(2), 1);
    EXPECT_TRUE(channel::ClearField(image, 2, Field::Name));
    EXPECT_EQ(image.GetName(2), EncodeName(""));
    EXPECT_EQ(image.GetNamePresent(2), 0);

    EXPECT_TRUE(channel::ClearField(image, 2, Field::TxFreq));
    EXPECT_TRUE(image.IsTxBlank(2));
    EXPECT_EQ(image.GetToneCode(2, false), 0);
    EXPECT_FALSE(channel::ClearField(image, 2, Field::TxTone));  // read-only now

    EXPECT_TRUE(channel::ClearField(image, 2, Field::RxFreq));
    EXPECT_TRUE(image.IsRxEmpty(2));
    EXPECT_FALSE(channel::ClearField(image, 2, Field::RxFreq));
    EXPECT_FALSE(channel::ClearField(image, 2, Field::Name));  // an empty channel's
}

}  // namespace
}  // namespace tavrik
