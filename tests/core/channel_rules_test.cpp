// SPDX-License-Identifier: GPL-3.0-or-later
// The commit rules of the channel table's cells, on a plain image with the limits of a
// 136 to 174 MHz model: what each commit stores. Offsets read back unpadded ("00.60000").
#include <gtest/gtest.h>

#include <string>

#include "image/channel_rules.h"
#include "image/radio_image.h"
#include "image/vfo_rules.h"

namespace tavrik {
namespace {

constexpr int kChannel = 7;

class ChannelRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        image.SetLimits({13600000, 17399500, 0, 0});
        image.LoadDefaults();  // channel 1 programmed, the others empty
    }
    // A programmed channel with both tones, a name and the given offset.
    void Program(const char* rx, const char* offset, int shift) {
        image.SetFreqText(kChannel, true, rx);
        image.SetFreqText(kChannel, false, offset);
        image.SetShift(kChannel, shift);
        image.SetToneCode(kChannel, true, 12);
        image.SetToneCode(kChannel, false, 200);
        image.SetName(kChannel, EncodeName("AB"));
        image.SetNamePresent(kChannel, 1);
    }
    std::string Rx() const { return image.GetFreqText(kChannel, true); }
    std::string Offset() const { return image.GetFreqText(kChannel, false); }
    int Shift() const { return image.GetShift(kChannel); }
    RadioImage image;
};

TEST_F(ChannelRulesTest, TransmitColumnStoresOffsetAndDirection) {
    struct Case {
        const char* typed;
        int shift;
        const char* offset;
        const char* shown;
    } cases[] = {
        {"144.4", 1, "00.60000", "144.40000"},
        {"145.6", 2, "00.60000", "145.60000"},
        {"145", 0, "00.00000", "145.00000"},
        {"145.003", 2, "00.00500", "145.00500"},  // snapped like a receive frequency
        {"600", 2, "28.99500", "173.99500"},      // above the model: the upper limit
        {"100", 1, "09.00000", "136.00000"},      // below it: the lower limit
        {"144,4", 1, "00.60000", "144.40000"},    // a comma is the decimal mark
    };
    for (const Case& c : cases) {
        Program("145.00000", "000.00000", 0);
        channel::CommitFrequency(image, kChannel, false, c.typed, "145.00000");
        EXPECT_EQ(Rx(), "145.00000") << c.typed;
        EXPECT_EQ(Shift(), c.shift) << c.typed;
        EXPECT_EQ(Offset(), c.offset) << c.typed;
        EXPECT_EQ(image.GetTransmitText(kChannel), c.shown) << c.typed;
        EXPECT_EQ(image.GetToneCode(kChannel, false), 200) << "the transmit tone stays";
    }
}

TEST_F(ChannelRulesTest, ReceiveColumnKeepsTheShownTransmitFrequency) {
    Program("145.00000", "000.60000", 1);  // transmit 144.40000
    channel::CommitFrequency(image, kChannel, true, "146", "144.40000");
    EXPECT_EQ(Rx(), "146.00000");
    EXPECT_EQ(Shift(), 1);
    EXPECT_EQ(Offset(), "01.60000");
    EXPECT_EQ(image.GetTransmitText(kChannel), "144.40000");

    // A receive frequency above the model is the upper limit.
    channel::CommitFrequency(image, kChannel, true, "999", "144.40000");
    EXPECT_EQ(Rx(), "173.99500");
    // Not so 146,525: its comma is the decimal mark.
    channel::CommitFrequency(image, kChannel, true, "146,525", "144.40000");
    EXPECT_EQ(Rx(), "146.52500");
    EXPECT_EQ(image.GetTransmitText(kChannel), "144.40000");
}

TEST_F(ChannelRulesTest, ProgrammingAnEmptyChannelMakesItSimplex) {
    ASSERT_TRUE(image.IsRxEmpty(kChannel));
    channel::CommitFrequency(image, kChannel, true, "145.125", "");
    EXPECT_EQ(Rx(), "145.12500");
    EXPECT_EQ(Offset(), "00.00000");
    EXPECT_EQ(Shift(), 0);
    EXPECT_EQ(image.GetTransmitText(kChannel), "145.12500");
}

TEST_F(ChannelRulesTest, ClearingFrequencies) {
    // The transmit frequency cleared: receive-only, and nothing to encode any more.
    Program("145.00000", "000.60000", 2);
    channel::CommitFrequency(image, kChannel, false, "", "145.60000");
    EXPECT_TRUE(image.IsTxBlank(kChannel));
    EXPECT_EQ(image.GetTransmitText(kChannel), "");
    EXPECT_EQ(image.GetToneCode(kChannel, false), 0);
    EXPECT_EQ(image.GetToneCode(kChannel, true), 12);

    // The receive frequency cleared: the whole channel is emptied, the step byte aside.
    Program("145.00000", "000.60000", 2);
    image.MutableBytes()[RecordOffset(kChannel) + kStepByte] = 0x5A;
    channel::CommitFrequency(image, kChannel, true, "", "145.60000");
    const RecordBytes emptied = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0x00, 0xC0, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(image.GetRecord(kChannel), emptied);
}

TEST_F(ChannelRulesTest, ToneChoiceAndNameCells) {
    Program("145.00000", "000.00000", 0);
    const RadioImage before = image;
    EXPECT_FALSE(channel::CommitTone(image, kChannel, true, kToneCodeCount));
    EXPECT_FALSE(channel::CommitTone(image, kChannel, true, -1));
    EXPECT_FALSE(channel::CommitChoice(image, kChannel, channel::Choice::Power, -1));
    EXPECT_EQ(image, before) << "refused commits store nothing";

    EXPECT_TRUE(channel::CommitTone(image, kChannel, false, 154));
    EXPECT_EQ(image.GetToneCode(kChannel, false), 154);
    EXPECT_TRUE(channel::CommitChoice(image, kChannel, channel::Choice::Bandwidth, 0));
    EXPECT_EQ(image.GetWide(kChannel), 0);
    EXPECT_TRUE(channel::CommitChoice(image, kChannel, channel::Choice::Power, 0));
    EXPECT_EQ(image.GetHighPower(kChannel), 0);
    EXPECT_EQ(image.GetWide(kChannel), 0) << "each choice its own bit";

    EXPECT_FALSE(channel::IsNameChange(image, kChannel, "ab"));  // the same bytes as "AB"
    EXPECT_TRUE(channel::IsNameChange(image, kChannel, "ab-1"));
    channel::CommitName(image, kChannel, "ab-1");
    EXPECT_EQ(image.GetName(kChannel), (NameBytes{0x0C, 0x0D, 0x0A, 0x01}));
    EXPECT_EQ(image.GetNamePresent(kChannel), 1);
    channel::CommitName(image, kChannel, "?");
    EXPECT_EQ(image.GetName(kChannel), (NameBytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.GetNamePresent(kChannel), 0);
}

// The VFO rules with a two-band model, 136 to 174 and 400 to 480 MHz.
TEST(VfoRulesTest, BandEdgesAndSnapping) {
    RadioImage image;
    image.SetLimits({13600000, 47999500, 17400000, 40000000});
    struct Case {
        int record;
        const char* typed;
        const char* left;
    } cases[] = {
        {kVfoA, "440", "136.00000"}, {kVfoA, "", "136.00000"}, {kVfoA, "150", "150"},
        {kVfoB, "150", "400.00000"}, {kVfoB, "", "400.00000"}, {kVfoB, "300", "300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vfo::LeaveText(image, c.record, c.typed).value_or("none"), c.left)
            << c.record << " " << c.typed;
    }
    // One band below 200 MHz has no VFO B.
    image.SetLimits({13600000, 17399500, 0, 0});
    EXPECT_FALSE(vfo::LeaveText(image, kVfoB, "145").has_value());

    EXPECT_EQ(vfo::StepRound(14500625, 0), "145.00500");
    EXPECT_EQ(vfo::StepRound(14500625, 1), "145.00625");

    image.SetStep(kVfoA, 0);
    vfo::CommitVfo(image, kVfoA, "145", "145.6");
    EXPECT_EQ(image.GetShift(kVfoA), 2);
    EXPECT_EQ(image.GetFreqText(kVfoA, false), "00.60000");
    EXPECT_EQ(vfo::ShowVfo(image, kVfoA).tx, "145.60000");
}

}  // namespace
}  // namespace tavrik
