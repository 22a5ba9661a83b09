// SPDX-License-Identifier: GPL-3.0-or-later
// Field codecs: frequency BCD and texts, snapping, tones, names, FM list texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "image/codecs.h"

namespace tavrik {
namespace {

using Field = std::array<uint8_t, 4>;

// Runs TextToBcd on a four-byte field and returns the field, so that a case can compare all bytes
// at once. Without limits given, a value-initialised Limits is used.
Field Store(std::string_view text, bool snap, const Limits& limits = {}) {
    // Four different non-zero bytes, so a byte that TextToBcd leaves unwritten shows up as a
    // mismatch instead of passing for zero or 0xFF.
    Field f{0x11, 0x22, 0x33, 0x44};
    TextToBcd(text, snap, limits, f.data());
    return f;
}

// Limits are in units of 10 Hz: lowest and highest frequency, then the lower and upper edge of the
// gap between two bands. Here that is 136.00000 to 173.99500 MHz, with zeros for no gap.
const Limits kOneBand{13600000, 17399500, 0, 0};
// The same lower limit, but reaching 479.99500 MHz with a gap from 174 to 400 MHz.
const Limits kTwoBands{13600000, 47999500, 17400000, 40000000};

// The results equal appending five zeros and moving the point five places right: "45.5" becomes
// "45.500000" and then "4550000.0". Digits beyond 10 Hz stay behind the point, where parsing drops
// them.
TEST(FrequencyText, NormaliseMovesThePointToTenHertzUnits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"145.125", "14512500.000"}, {"145", "14500000."},
        {"45.5", "4550000.0"},       {"145.12345678", "14512345.67800000"},
        {".5", "50000.0"},           {"000.00000", "00000000.00000"},
        {"146,525", "14652500.000"},  // a comma is the decimal mark as well
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormaliseFrequencyText(c.in), c.out) << c.in;
    }
}

TEST(FrequencyText, ParseReadsLeadingDigitsAndNeverOverflows) {
    EXPECT_EQ(ParseFrequency("145.125"), 14512500);
    EXPECT_EQ(ParseFrequency("45.5"), 4550000);
    EXPECT_EQ(ParseFrequency(""), 0);
    EXPECT_EQ(ParseFrequency("abc"), 0);
    // The letter moves along with the digits, giving "14x50000.0", and reading stops at it, so 14
    // is left and not 14 MHz.
    EXPECT_EQ(ParseFrequency("14x.5"), 14);
    EXPECT_EQ(ParseFrequency("146,525"), 14652500);
    // Too many digits give the largest int32_t instead of wrapping round to a negative or small
    // frequency.
    EXPECT_EQ(ParseFrequency("99999999999999999999"), INT32_MAX);
}

TEST(FrequencyText, FormatPadsThreeAndFiveDigits) {
    EXPECT_EQ(FormatFrequency(14512500), "145.12500");
    EXPECT_EQ(FormatFrequency(0), "000.00000");
    // 4550000 splits into 45 whole MHz and 50000 units of 10 Hz. The leading zero is kept here,
    // whereas BcdToText returns "45.50000" style texts without it.
    EXPECT_EQ(FormatFrequency(4550000), "045.50000");
    EXPECT_EQ(FormatFrequency(52000000), "520.00000");
}

// In these units 6.25 kHz is 625 and 5 kHz is 500. 14500690 lies 65 above the grid point 14500625
// and goes down to it, although the nearest 5 kHz point is 14500500. 14500750 lies 125 above the
// same grid point, which is too far, so the 5 kHz rule decides.
TEST(SnapFrequency, GridOrFiveKilohertz) {
    struct Case {
        int32_t in;
        int32_t out;
    } cases[] = {
        {14500625, 14500625},  // on the 6.25 kHz grid
        {14501250, 14501250},  // on both grids
        {14500300, 14500500},  // 145.003 rounds up to 5 kHz
        {14500750, 14500500},  // exact half rounds down
        {14500200, 14500000},  // nearer the lower 5 kHz point
        {14500690, 14500625},  // within the 1 kHz of the grid point below + 0.75 kHz
        {14500000, 14500000}, {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnapFrequency(c.in, kOneBand), c.out) << c.in;
    }
}

TEST(SnapFrequency, GapRuleOnlyForTwoBandsStrictlyInsideTheGap) {
    // A frequency inside the gap belongs to neither band and is replaced by the lower limit, not
    // by the nearest band edge.
    EXPECT_EQ(SnapFrequency(30000000, kTwoBands), 13600000);
    EXPECT_EQ(SnapFrequency(17400500, kTwoBands), 13600000);
    EXPECT_EQ(SnapFrequency(17400000, kTwoBands), 17400000);  // the edges themselves stay
    EXPECT_EQ(SnapFrequency(40000000, kTwoBands), 40000000);
    // 300 MHz is far above this band's upper limit and still comes back unchanged: snapping does
    // not clamp to the limits.
    EXPECT_EQ(SnapFrequency(30000000, kOneBand), 30000000);
    // Both limits below 200 MHz: no gap rule even with gap members set.
    const Limits lowOnly{13600000, 17399500, 14000000, 15000000};
    // 14500000 lies between the gap members 14000000 and 15000000, so this fails if the gap rule
    // is applied without looking at the limits.
    EXPECT_EQ(SnapFrequency(14500000, lowOnly), 14500000);
}

// The eight digits are packed two to a byte with the last pair first: 145.12500 is 14512500, split
// into 14 51 25 00 and stored as 00 25 51 14. An empty text fills the field with 0xFF, which
// differs from a zero frequency.
TEST(TextToBcd, ReceiveFieldsAreSnappedOffsetsPackedDigitForDigit) {
    struct Case {
        const char* text;
        bool snap;
        Field bytes;
    } cases[] = {
        {"145.12500", true, {0x00, 0x25, 0x51, 0x14}},
        {"145.125", true, {0x00, 0x25, 0x51, 0x14}},
        {"145.003", true, {0x00, 0x05, 0x50, 0x14}},  // snapped to 145.00500
        {"145.00625", true, {0x25, 0x06, 0x50, 0x14}},
        {"145.003", false, {0x00, 0x03, 0x50, 0x14}},  // offsets are not snapped
        {"145.00625", false, {0x25, 0x06, 0x50, 0x14}},
        {"000.60000", false, {0x00, 0x00, 0x06, 0x00}},
        {"000.00000", false, {0x00, 0x00, 0x00, 0x00}},
        {"", true, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"", false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"45.5", true, {0x00, 0x00, 0x55, 0x04}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store(c.text, c.snap), c.bytes) << c.text << (c.snap ? " rx" : " offset");
    }
}

TEST(TextToBcd, GapRuleAppliesToReceiveFieldsOnly) {
    // 300 MHz falls in the gap, so the field holds 13600000, the lower limit, stored as 00 00 60
    // 13.
    EXPECT_EQ(Store("300.00000", true, kTwoBands), (Field{0x00, 0x00, 0x60, 0x13}));
    EXPECT_EQ(Store("300.00000", true, kOneBand), (Field{0x00, 0x00, 0x00, 0x30}));
    EXPECT_EQ(Store("300.00000", false, kTwoBands), (Field{0x00, 0x00, 0x00, 0x30}));
}

TEST(TextToBcd, ShortAndHugeTextsStayInsideTheField) {
    // "1" normalises to only 7 characters: packing must not read past them.
    EXPECT_EQ(Store("1", false)[3], 0x10);
    // More than eight digits after snapping: only the first eight are packed.
    const Field huge = Store("99999999999", true);
    // 0x99 is the highest top byte that BcdToText still reads as a frequency.
    EXPECT_LE(huge[3], 0x99);
}

// The bytes are read from last to first, and one leading zero is dropped: 00 00 06 00 gives
// 000.60000 and then "00.60000". A top byte above 0x99 makes the whole field empty.
TEST(BcdToText, ReadBackForm) {
    struct Case {
        Field bytes;
        const char* text;
    } cases[] = {
        {{0x00, 0x25, 0x51, 0x14}, "145.12500"},
        {{0x00, 0x00, 0x00, 0x00}, "00.00000"},  // a zero field is not empty
        {{0x00, 0x00, 0x06, 0x00}, "00.60000"},
        {{0x00, 0x00, 0x50, 0x04}, "45.00000"},
        {{0x00, 0x00, 0x00, 0x99}, "990.00000"},
        {{0x00, 0x00, 0x00, 0x9A}, ""},
        {{0x00, 0x00, 0x00, 0xFF}, ""},
        {{0xFF, 0xFF, 0xFF, 0xFF}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BcdToText(c.bytes.data()), c.text);
    }
}

TEST(BcdToText, RoundTripOfSnappedFrequencies) {
    // These texts are at least 100 MHz, outside the gap and already on a snapping point, so
    // neither snapping nor the dropped leading zero alters them.
    for (const char* text : {"136.00000", "145.12500", "173.99500", "433.00625", "479.99500"}) {
        const Field f = Store(text, true, kTwoBands);
        EXPECT_EQ(BcdToText(f.data()), text);
    }
}

// Codes 51 to 154 are stored as they are. Codes 155 to 258 are the same 104 DCS codes with
// inverted polarity, stored as code - 104 with the bit set: 200 becomes byte 96.
TEST(ToneCode, ByteAndPolarityBit) {
    struct Case {
        int code;
        uint8_t byte;
        bool bit;
    } cases[] = {
        {0, 0, false},     {1, 1, false},   {50, 50, false}, {51, 51, false},
        {154, 154, false}, {155, 51, true}, {200, 96, true}, {258, 154, true},
    };
    for (const Case& c : cases) {
        // Both outputs start with a wrong value, so the checks fail if ToneCodeToByte leaves
        // either one unwritten.
        uint8_t byte = 0xEE;
        bool bit = !c.bit;
        ToneCodeToByte(c.code, &byte, &bit);
        EXPECT_EQ(byte, c.byte) << c.code;
        EXPECT_EQ(bit, c.bit) << c.code;
        EXPECT_EQ(ToneCodeFromByte(byte, bit), c.code) << c.code;
    }
}

TEST(ToneCode, ReadingStrayBytes) {
    EXPECT_EQ(ToneCodeFromByte(0, true), 0);  // CTCSS and off ignore the bit
    EXPECT_EQ(ToneCodeFromByte(50, true), 50);
    EXPECT_EQ(ToneCodeFromByte(155, false), 155);
    // The bit adds 104 only to bytes 51 to 154. Byte 155 with the bit must not become 259, which
    // is past the last code.
    EXPECT_EQ(ToneCodeFromByte(155, true), 155);
    EXPECT_EQ(ToneCodeFromByte(156, false), 0);
    EXPECT_EQ(ToneCodeFromByte(200, true), 0);
    EXPECT_EQ(ToneCodeFromByte(255, false), 0);
}

// Order of the codes: 0 for off, 1 to 50 CTCSS, 51 to 154 DCS ending in N, 155 to 258 the same DCS
// list ending in I. Codes outside the range give an empty text.
TEST(ToneName, ListTextsInToneCodeOrder) {
    EXPECT_EQ(ToneName(0), "");
    EXPECT_EQ(ToneName(1), "67.0");
    EXPECT_EQ(ToneName(9), "88.5");
    EXPECT_EQ(ToneName(50), "254.1");
    EXPECT_EQ(ToneName(51), "D023N");
    EXPECT_EQ(ToneName(154), "D754N");
    EXPECT_EQ(ToneName(155), "D023I");
    EXPECT_EQ(ToneName(258), "D754I");
    EXPECT_EQ(ToneName(259), "");
    EXPECT_EQ(ToneName(-1), "");
    EXPECT_EQ(CtcssTones().front(), "67.0");
    EXPECT_EQ(DcsCodes()[16], "114");
    // Every name is unique, so a list selection by text finds the right code.
    for (int a = 1; a < kToneCodeCount; ++a) {
        for (int b = a + 1; b < kToneCodeCount; ++b) {
            ASSERT_NE(ToneName(a), ToneName(b)) << a << " " << b;
        }
    }
}

// Digits map to 0 to 9, '-' to 10, space to 11 and letters to 12 to 37, with lower case folded to
// upper. Unused places are 0xFF. A foreign character ends the name, so in the last case the 't'
// after the two non-ASCII bytes is lost as well.
TEST(Name, EncodeTypedTexts) {
    struct Case {
        const char* text;
        NameBytes bytes;
    } cases[] = {
        {"ab-1", {12, 13, 10, 1}},
        {"A B?", {12, 11, 13, 0xFF}},
        {"?", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"A?BC", {12, 0xFF, 0xFF, 0xFF}},  // nothing after the first foreign character
        {"ZZ9 0", {37, 37, 9, 11}},        // only four characters are kept
        {"\xC3\xA9t", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeName(c.text), c.bytes) << c.text;
    }
}

// Byte 0 is the digit '0' and not a terminator, and leading spaces are kept, as the last case
// shows.
TEST(Name, DecodeStopsAtTheFirstByteAbove37) {
    struct Case {
        NameBytes bytes;
        const char* text;
    } cases[] = {
        {{12, 13, 10, 1}, "AB-1"},      {{0x0C, 0x0A, 0x01, 0xFF}, "A-1"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, ""}, {{37, 38, 12, 12}, "Z"},
        {{11, 11, 0, 9}, "  09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeName(c.bytes.data()), c.text);
    }
    EXPECT_TRUE(IsNameChar('q'));
    EXPECT_TRUE(IsNameChar(' '));
    EXPECT_FALSE(IsNameChar('_'));
}

TEST(FmListText, SixtyFiveToOneHundredEight) {
    // The index counts steps of 0.1 MHz from 65.0: 225 is 22.5 MHz above it, hence "87M5". The
    // last valid index is 430.
    EXPECT_EQ(FmListText(0), "65M0");
    EXPECT_EQ(FmListText(1), "65M1");
    EXPECT_EQ(FmListText(225), "87M5");
    EXPECT_EQ(FmListText(429), "107M9");
    EXPECT_EQ(FmListText(430), "108M0");
    EXPECT_EQ(FmListText(431), "");
    // A word whose two bytes are both 0xFF reads as this value and gives an empty text.
    EXPECT_EQ(FmListText(0xFFFF), "");
    EXPECT_EQ(FmListText(-1), "");
}

}  // namespace
}  // namespace tavrik
