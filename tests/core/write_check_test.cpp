// SPDX-License-Identifier: GPL-3.0-or-later
// The checks made of a file before it is written into a radio: frequencies the radio
// cannot use, and a radio of another model than the file.
#include "exchange/write_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/codecs.h"
#include "image/layout.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

const Limits kVhf{13600000, 17399500, 0, 0};
const Limits kTwoBand{13600000, 47999500, 17400000, 40000000};

RadioImage EmptyImage(const Limits& limits) {
    RadioImage image(ImageBytes{}, limits);
    image.MutableBytes().fill(0xFF);
    return image;
}

// Channel (or VFO) index receiving on rx and transmitting offset below (1) or above (2),
// stored as a file made elsewhere may hold them: not snapped, not moved out of a gap.
void Program(RadioImage& image, int index, const char* rx, const char* offset = "000.00000",
             int shift = 0) {
    RecordBytes record = image.GetRecord(index);
    TextToBcd(rx, false, image.GetLimits(), record.data() + kRxFreqByte);
    TextToBcd(offset, false, image.GetLimits(), record.data() + kOffsetByte);
    image.SetRecord(index, record);
    image.SetShift(index, shift);
}

TEST(WriteCheckTest, FindsEveryFrequencyTheModelCannotUse) {
    struct Case {
        const char* what;
        Limits limits;
        const char* rx;
        const char* offset;
        int shift;
        bool found;
        bool transmit;
        LimitFault fault;
    };
    const Case cases[] = {
        {"inside", kVhf, "145.50000", "000.60000", 1, false, false, LimitFault::BelowLow},
        {"lowest edge", kVhf, "136.00000", "000.00000", 0, false, false, LimitFault::BelowLow},
        {"above", kVhf, "300.00000", "000.00000", 0, true, false, LimitFault::AboveHigh},
        {"below", kVhf, "120.00000", "000.00000", 0, true, false, LimitFault::BelowLow},
        // A minus offset that takes the transmit frequency under the band.
        {"tx below", kVhf, "136.30000", "000.60000", 1, true, true, LimitFault::BelowLow},
        {"tx above", kVhf, "173.90000", "000.60000", 2, true, true, LimitFault::AboveHigh},
        {"rx in gap", kTwoBand, "250.00000", "000.00000", 0, true, false, LimitFault::InGap},
        {"tx in gap", kTwoBand, "173.90000", "000.60000", 2, true, true, LimitFault::InGap},
        {"upper band", kTwoBand, "435.00000", "005.00000", 1, false, false, LimitFault::BelowLow},
    };
    for (const Case& c : cases) {
        RadioImage image = EmptyImage(c.limits);
        Program(image, 7, c.rx, c.offset, c.shift);
        const std::vector<LimitFinding> findings = CheckWriteLimits(image);
        ASSERT_EQ(findings.size(), c.found ? 1u : 0u) << c.what;
        if (c.found) {
            EXPECT_EQ(findings[0].index, 7) << c.what;
            EXPECT_EQ(findings[0].transmit, c.transmit) << c.what;
            EXPECT_EQ(findings[0].fault, c.fault) << c.what;
        }
    }
}

TEST(WriteCheckTest, EmptyAndReceiveOnlyChannelsPassAndBrokenBytesDoNot) {
    RadioImage image = EmptyImage(kVhf);
    // Receive only: the offset field holds the receive frequency itself.
    Program(image, 1, "146.52000", "146.52000", 1);
    EXPECT_TRUE(CheckWriteLimits(image).empty());

    // Nibbles that are no decimal digits: the radio cannot tune that.
    RecordBytes record = image.GetRecord(2);
    record[kRxFreqByte] = 0x0A;
    record[kRxFreqByte + 1] = 0x25;
    record[kRxFreqByte + 2] = 0x46;
    record[kRxFreqByte + 3] = 0x01;
    image.SetRecord(2, record);
    const std::vector<LimitFinding> findings = CheckWriteLimits(image);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].index, 2);
    EXPECT_EQ(findings[0].fault, LimitFault::NotAFrequency);
}

TEST(WriteCheckTest, VfosAreCheckedAfterTheChannels) {
    RadioImage image = EmptyImage(kVhf);
    Program(image, kVfoB, "450.00000");
    Program(image, kVfoA, "100.00000");
    Program(image, 99, "500.00000");
    const std::vector<LimitFinding> findings = CheckWriteLimits(image);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].index, 99);
    EXPECT_EQ(findings[1].index, kVfoA);
    EXPECT_EQ(findings[2].index, kVfoB);
    EXPECT_EQ(DescribeLimitFinding(findings[1], image, EnglishDiffWord),
              "VFO A receive frequency 100.00000: below 136.00000");
}

TEST(WriteCheckTest, TheRefusalNamesTwentyAndCountsTheRest) {
    RadioImage image = EmptyImage(kVhf);
    const uint8_t vhf[8] = {0x60, 0x13, 0x40, 0x17, 0, 0, 0, 0};
    image.SetBandIdent(kBandIdentAt, vhf, 8);
    for (int n = 1; n <= 25; ++n) {
        Program(image, n, "300.00000");
    }
    Program(image, 26, "136.30000", "000.60000", 1);
    const Error error = LimitsError(CheckWriteLimits(image), image, EnglishDiffWord);
    EXPECT_EQ(error.key, "IDS_ERR_WRITE_LIMITS");
    ASSERT_EQ(error.details.size(), 3u);
    EXPECT_EQ(error.details[0], "26");
    EXPECT_EQ(error.details[1], "136-174 MHz");
    const std::string& list = error.details[2];
    EXPECT_EQ(list.rfind("channel 1 receive frequency 300.00000: above 173.99500\n", 0), 0u)
        << list;
    EXPECT_NE(list.find("channel 20 receive"), std::string::npos);
    EXPECT_EQ(list.find("channel 21 receive"), std::string::npos);
    EXPECT_EQ(list.substr(list.rfind('\n') + 1), "and 6 more");
}

TEST(WriteCheckTest, ModelsDifferByTheirBandIdentification) {
    RadioImage radio = EmptyImage(kVhf);
    RadioImage file = EmptyImage(kVhf);
    const uint8_t vhf[8] = {0x60, 0x13, 0x40, 0x17, 0, 0, 0, 0};
    // As a one-band model above 200 MHz stores it: in the upper half.
    const uint8_t uhf[8] = {0, 0, 0, 0, 0x00, 0x40, 0x00, 0x48};
    radio.SetBandIdent(kBandIdentAt, vhf, 8);
    file.SetBandIdent(kBandIdentAt, vhf, 8);
    EXPECT_TRUE(SameModel(radio, file));
    // Only the band bytes count: channels and options are what a write changes.
    Program(file, 3, "146.00000");
    EXPECT_TRUE(SameModel(radio, file));

    radio.SetBandIdent(kBandIdentAt, uhf, 8);
    EXPECT_FALSE(SameModel(radio, file));
    const Error error = ModelChangeError(radio, file);
    EXPECT_EQ(error.key, "IDS_ERR_WRITE_MODEL");
    EXPECT_EQ(error.details, (std::vector<std::string>{"400-480 MHz", "136-174 MHz"}));
}

}  // namespace
}  // namespace tavrik
