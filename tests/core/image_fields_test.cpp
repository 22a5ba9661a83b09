// SPDX-License-Identifier: GPL-3.0-or-later
// The image operations: record fields, option bytes, FM words, derived bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "image/radio_image.h"

namespace tavrik {
namespace {

// Tests the operations of a radio image on bytes at known offsets. The fixture fills the image
// with 0xFF, which reads as empty, and sets the band limits; each test then writes through a
// setter or straight into the bytes and checks both the getter and the raw byte. That pins down
// the stored layout as well as the round trip. The last tests call UpdateImageIndexes after their
// changes, because the channel bitmap and the first-channel and first-preset bytes are brought up
// to date by that call.
constexpr int kFlags = 10;

// Records are 16 bytes long and follow one another from offset 0, so the flags byte of record 3 is
// at 16 * 3 + 10 = 58.
int At(int record, int byte) {
    return 16 * record + byte;
}

class ImageFieldsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Limits are in units of 10 Hz: 13600000 is 136.00000 MHz. They are kept apart from the
        // image bytes, so the fill on the next line does not wipe them.
        doc.SetLimits({13600000, 17399500, 0, 0});
        doc.MutableBytes().fill(0xFF);
    }
    uint8_t Byte(int offset) const { return doc.Bytes()[offset]; }
    RadioImage doc;
};

// The offset is the distance between the two frequencies and the direction tells its sign:
// 14500000 - 14440000 = 60000 units, which is 0.6 MHz with direction 1, transmit below receive.
// Direction 2 is transmit above, and 0 is for equal frequencies.
TEST_F(ImageFieldsTest, TransmitOffsetFromBothFrequencies) {
    struct Case {
        int32_t rx, tx;
        int direction;
        const char* offset;
        const char* transmit;
    };
    const Case cases[] = {
        {14500000, 14440000, 1, "00.60000", "144.40000"},
        {14500000, 14560000, 2, "00.60000", "145.60000"},
        {14500000, 14500000, 0, "00.00000", "145.00000"},
        {43000000, 13600000, 1, "294.00000", "136.00000"},  // cross-band, the larger side first
    };
    for (const Case& c : cases) {
        // The receive frequency has to be in the record first, since the transmit text is worked
        // out from the stored receive field, offset and direction.
        doc.SetFreqText(3, true, FormatFrequency(c.rx));
        // 0xC3 has both direction bits set. They must be replaced, not merged: an or with
        // direction 1 would leave 3, while the right result is 0xC1.
        doc.MutableBytes()[At(3, kFlags)] = 0xC3;  // a stale direction 3 and other flags
        doc.SetTransmitOffset(3, c.rx, c.tx);
        EXPECT_EQ(doc.GetShift(3), c.direction) << c.transmit;
        EXPECT_EQ(doc.GetFreqText(3, false), c.offset) << c.transmit;
        EXPECT_EQ(doc.GetTransmitText(3), c.transmit);
        EXPECT_EQ(Byte(At(3, kFlags)) & 0xFC, 0xC0) << "the other flags stay";
    }
}

TEST_F(ImageFieldsTest, FrequencyFieldsAndEmptiness) {
    EXPECT_TRUE(doc.IsRxEmpty(7));
    EXPECT_TRUE(doc.IsOffsetEmpty(7));
    EXPECT_TRUE(doc.IsTxBlank(7));
    EXPECT_EQ(doc.GetFreqText(7, true), "");

    doc.SetFreqText(7, true, "145.12500");
    // A frequency is stored as decimal digits, two to a byte, with the lowest pair first:
    // 145.12500 becomes 14 51 25 00 and is laid down as 00 25 51 14.
    EXPECT_EQ(Byte(At(7, 0)), 0x00);
    EXPECT_EQ(Byte(At(7, 1)), 0x25);
    EXPECT_EQ(Byte(At(7, 2)), 0x51);
    EXPECT_EQ(Byte(At(7, 3)), 0x14);
    EXPECT_EQ(doc.GetFreqText(7, true), "145.12500");
    EXPECT_FALSE(doc.IsRxEmpty(7));
    // An offset that is still empty does not block transmitting; with a receive frequency present
    // the record counts as able to transmit.
    EXPECT_TRUE(doc.IsTxBlank(7) == false);

    doc.SetFreqText(7, false, "145.12500");  // offset equal to rx: receive-only
    EXPECT_TRUE(doc.IsTxBlank(7));
    doc.SetFreqText(7, false, "000.60000");
    EXPECT_FALSE(doc.IsTxBlank(7));
    // The whole megahertz are written with at least two digits, so the three-digit input 000.60000
    // comes back as 00.60000.
    EXPECT_EQ(doc.GetFreqText(7, false), "00.60000");

    // Four zero bytes are a frequency of zero, not an empty field; only the 0xFF pattern reads as
    // empty here.
    std::memset(&doc.MutableBytes()[At(8, 0)], 0, 4);
    EXPECT_FALSE(doc.IsRxEmpty(8));
    EXPECT_EQ(doc.GetFreqText(8, true), "00.00000");

    // Receive texts are snapped, offsets not; the byte after each field is untouched.
    doc.SetFreqText(9, true, "145.003");
    EXPECT_EQ(doc.GetFreqText(9, true), "145.00500");
    doc.SetFreqText(9, false, "145.003");
    EXPECT_EQ(doc.GetFreqText(9, false), "145.00300");
    // Bytes 4 and 9 hold the receive and transmit tone codes, so a frequency write one byte too
    // long would destroy a tone.
    EXPECT_EQ(Byte(At(9, 4)), 0xFF);
    EXPECT_EQ(Byte(At(9, 9)), 0xFF);
}

TEST_F(ImageFieldsTest, LimitTextAndCheckFrequency) {
    EXPECT_EQ(doc.GetLimitText(0), "136.00000");
    EXPECT_EQ(doc.GetLimitText(-3), "136.00000");
    EXPECT_EQ(doc.GetLimitText(1), "173.99500");
    // Both limits belong to the band: 136 and 173.995 give 0, while one unit outside gives -1
    // below and 1 above. Empty text passes with 0, and text that is no number counts as below.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"", 0},          {"136", 0},   {"135.99999", -1}, {"173.995", 0},
        {"173.99501", 1}, {"45.5", -1}, {"1450", 1},       {"abc", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.CheckFrequency(c.text), c.result) << c.text;
    }
}

TEST_F(ImageFieldsTest, TonesSetThePolarityBitOfTheirSideOnly) {
    doc.MutableBytes()[At(3, kFlags)] = 0x00;
    // Codes from 155 up are stored less 104 with the polarity bit of their side set: 200 becomes
    // 96 with bit 0x08 for receive, and 155 becomes 51 with bit 0x20 for transmit. Codes up to 154
    // are stored as they are with the bit clear.
    doc.SetToneCode(3, true, 200);
    EXPECT_EQ(Byte(At(3, 4)), 96);
    EXPECT_EQ(Byte(At(3, kFlags)), 0x08);
    EXPECT_EQ(doc.GetToneCode(3, true), 200);
    EXPECT_TRUE(doc.IsDcsInverted(3, true));
    EXPECT_FALSE(doc.IsDcsInverted(3, false));

    doc.SetToneCode(3, false, 155);
    EXPECT_EQ(Byte(At(3, 9)), 51);
    EXPECT_EQ(Byte(At(3, kFlags)), 0x28);
    EXPECT_EQ(doc.GetToneCode(3, false), 155);

    // Going back to a code without inversion must also clear bit 0x08, or the byte would be read
    // as the inverted code 154 + 104.
    doc.SetToneCode(3, true, 154);
    EXPECT_EQ(Byte(At(3, 4)), 154);
    EXPECT_EQ(Byte(At(3, kFlags)), 0x20);

    // Raw bytes as a foreign image may hold them, with the receive polarity bit clear: 200 is out
    // of range and reads as no tone, yet 155 still reads as 155.
    doc.MutableBytes()[At(3, 4)] = 200;
    EXPECT_EQ(doc.GetToneCode(3, true), 0);
    doc.MutableBytes()[At(3, 4)] = 155;
    EXPECT_EQ(doc.GetToneCode(3, true), 155);

    doc.SetDcsInverted(3, false, 0);
    EXPECT_EQ(Byte(At(3, kFlags)), 0x00);
}

TEST_F(ImageFieldsTest, FlagBitsKeepTheirNeighbours) {
    // 0x3C has the bits around the direction set and the two direction bits clear, so a careless
    // write shows in either group.
    doc.MutableBytes()[At(4, kFlags)] = 0x3C;
    doc.SetShift(4, 2);
    EXPECT_EQ(Byte(At(4, kFlags)), 0x3E);
    EXPECT_EQ(doc.GetShift(4), 2);
    doc.SetShift(4, 3);
    EXPECT_EQ(doc.GetShift(4), 0);  // 3 reads as no direction
    doc.SetShift(4, 1);
    EXPECT_EQ(Byte(At(4, kFlags)), 0x3D);

    // Any non-zero value counts as 1. Wide is bit 0x40 and high power bit 0x80, so 0x3D becomes
    // 0x7D and then 0xFD.
    doc.SetWide(4, 7);
    doc.SetHighPower(4, 1);
    EXPECT_EQ(Byte(At(4, kFlags)), 0xFD);
    EXPECT_EQ(doc.GetWide(4), 1);
    doc.SetHighPower(4, 0);
    EXPECT_EQ(doc.GetHighPower(4), 0);
    EXPECT_EQ(Byte(At(4, kFlags)), 0x7D);
    // The name flag is bit 0x10: 0x7D becomes 0x6D.
    doc.SetNamePresent(4, 0);
    EXPECT_EQ(Byte(At(4, kFlags)), 0x6D);
}

TEST_F(ImageFieldsTest, StepAndName) {
    doc.SetStep(kVfoA, 5);
    EXPECT_EQ(doc.GetStep(kVfoA), 5);
    // Steps 0 to 5 exist. A larger number reads as step 0, but the byte keeps what was written.
    doc.SetStep(kVfoA, 6);
    EXPECT_EQ(doc.GetStep(kVfoA), 0);
    EXPECT_EQ(Byte(At(kVfoA, 11)), 6);  // stored unchecked

    doc.SetName(12, {12, 13, 10, 1});
    EXPECT_EQ(doc.GetName(12), (NameBytes{12, 13, 10, 1}));
    // The bytes on either side of the name, the step byte before it and the first byte of the next
    // record, must stay untouched.
    EXPECT_EQ(Byte(At(12, 11)), 0xFF);
    EXPECT_EQ(Byte(At(13, 0)), 0xFF);
}

TEST_F(ImageFieldsTest, OptionBytesClampAsRead) {
    struct Case {
        const char* name;
        int offset;
        uint8_t stored;
        // A std::function made from a member pointer takes the image as its first argument, which
        // is why the loop calls get(doc).
        std::function<int(const RadioImage&)> get;
        int read;
    } cases[] = {
        {"squelch 9", 0x7C2, 9, &RadioImage::GetSquelch, 9},
        {"squelch 12", 0x7C2, 12, &RadioImage::GetSquelch, 9},
        {"vox 255", 0x7C3, 255, &RadioImage::GetVox, 9},
        {"tx limit 6", 0x7C4, 6, &RadioImage::GetTxLimit, 6},
        {"tx limit 7", 0x7C4, 7, &RadioImage::GetTxLimit, 6},
        {"back light 1", 0x7C6, 0x40, &RadioImage::GetBackLight, 1},
        {"back light 3", 0x7C6, 0xC0, &RadioImage::GetBackLight, 2},
        {"priority 99", 0x7CA, 99, &RadioImage::GetPriorityChannel, 99},
        {"priority 100", 0x7CA, 100, &RadioImage::GetPriorityChannel, 0},
    };
    for (const Case& c : cases) {
        // Stored values beyond the range are mended on reading only, and not all the same way:
        // squelch 12 falls to the top value 9, but priority channel 100 falls to 0. Back light
        // sits in the two top bits, so 0xC0 is 3 and reads as 2.
        doc.MutableBytes()[c.offset] = c.stored;
        EXPECT_EQ(c.get(doc), c.read) << c.name;
    }
    doc.SetSquelch(12);
    EXPECT_EQ(Byte(0x7C2), 12);  // setters store unchecked
}

TEST_F(ImageFieldsTest, OptionBitsTouchOnlyTheirOwnBit) {
    struct Case {
        const char* name;
        int offset;
        uint8_t mask;
        std::function<int(const RadioImage&)> get;
        std::function<void(RadioImage&, int)> set;
    } cases[] = {
        {"channel flag", 0x7C5, 0x01, &RadioImage::GetChannelFlag, &RadioImage::SetChannelFlag},
        {"busy lock", 0x7C5, 0x02, &RadioImage::GetBusyLock, &RadioImage::SetBusyLock},
        {"key beep", 0x7C5, 0x08, &RadioImage::GetKeyBeep, &RadioImage::SetKeyBeep},
        {"show channel", 0x7C5, 0x10, &RadioImage::GetShowChannel, &RadioImage::SetShowChannel},
        {"power save", 0x7C5, 0x80, &RadioImage::GetPowerSave, &RadioImage::SetPowerSave},
        {"priority scan", 0x7C6, 0x08, &RadioImage::GetPriorityScan, &RadioImage::SetPriorityScan},
        {"scan mode", 0x7C6, 0x10, &RadioImage::GetScanMode, &RadioImage::SetScanMode},
    };
    for (const Case& c : cases) {
        const ImageBytes before = doc.Bytes();
        c.set(doc, 0);
        EXPECT_EQ(c.get(doc), 0) << c.name;
        EXPECT_EQ(Byte(c.offset), 0xFF & ~c.mask) << c.name;
        // With 2 a setter that copied only the lowest bit would store 0. Since the image began as
        // all 0xFF, setting the bit again must restore every byte.
        c.set(doc, 2);  // any non-zero value sets the bit
        EXPECT_EQ(c.get(doc), 1) << c.name;
        EXPECT_EQ(doc.Bytes(), before) << c.name;
    }
    // Back light is a two-bit number above six bits of other options: 2 << 6 is 0x80, and 0x3F
    // becomes 0xBF.
    doc.MutableBytes()[0x7C6] = 0x3F;
    doc.SetBackLight(2);
    EXPECT_EQ(Byte(0x7C6), 0xBF);
    doc.SetBackLight(0);
    EXPECT_EQ(Byte(0x7C6), 0x3F);
}

TEST_F(ImageFieldsTest, FmWordsAreBigEndian) {
    doc.MutableBytes()[0x7FC] = 0x01;
    doc.MutableBytes()[0x7FD] = 0xAE;
    // Words are counted from 1 and take two bytes each: word 15 from 2016 is at 2016 + 2 * 14 =
    // 2044, or 0x7FC. The high byte comes first, so 01 AE is 430.
    EXPECT_EQ(doc.GetWordBE(2016, 15), 430);
    doc.SetWordBE(1996, 1, 300);
    EXPECT_EQ(Byte(0x7CC), 0x01);
    EXPECT_EQ(Byte(0x7CD), 0x2C);
    EXPECT_EQ(Byte(0x7CE), 0xFF);
    doc.SetWordBE(2016, 1, 225);
    EXPECT_EQ(Byte(0x7E0), 0x00);
    EXPECT_EQ(Byte(0x7E1), 0xE1);
    EXPECT_EQ(doc.GetWordBE(1996, 1), 300);
}

// A stray record index is a caller's fault: a debug build stops at it, a release build
// refuses it and leaves the image as it was.
TEST_F(ImageFieldsTest, IndexesOutsideTheImageNeverReachMemory) {
#ifndef NDEBUG
    EXPECT_DEATH(doc.SetFreqText(-1, true, "145.00000"), "outside the image");
    EXPECT_DEATH(doc.GetToneCode(kRecordCount, false), "outside the image");
    // Ends the test here in a debug build, because the calls below would stop the process.
    GTEST_SKIP() << "the release behaviour is checked in release builds";
#endif
    const ImageBytes before = doc.Bytes();
    // 16 * INT32_MIN does not fit in an int, so the index has to be checked before an offset is
    // computed from it.
    for (int index : {-1, 256, 100000, INT32_MIN}) {
        doc.SetFreqText(index, true, "145.00000");
        doc.SetToneCode(index, false, 100);
        doc.SetName(index, {1, 2, 3, 4});
        doc.SetStep(index, 3);
        EXPECT_TRUE(doc.IsRxEmpty(index));
        EXPECT_EQ(doc.GetFreqText(index, true), "");
    }
    doc.SetWordBE(2016, 2000, 1);
    // Words count from 1, so word 0 from base 0 would lie two bytes before the image.
    doc.SetWordBE(0, 0, 1);
    doc.SetWordBE(INT32_MAX, INT32_MAX, 1);
    // A read outside the image gives 0xFFFF, the same as a word of bytes that are all 0xFF.
    EXPECT_EQ(doc.GetWordBE(4096, 1), 0xFFFF);
    EXPECT_EQ(doc.Bytes(), before);
}

TEST_F(ImageFieldsTest, TransmitText) {
    struct Case {
        const char* rx;
        const char* offset;
        int shift;
        const char* tx;
    } cases[] = {
        {"145.00000", "000.60000", 1, "144.40000"},
        {"145.00000", "000.60000", 2, "145.60000"},
        {"145.00000", "000.60000", 0, "145.00000"},
        {"145.00000", "000.60000", 3, "145.00000"},
        {"145.00000", "145.00000", 1, ""},  // receive-only
        {"145.00000", "145.00000", 0, ""},
        {"145.00000", "", 2, "145.00000"},  // an empty offset counts as zero
        {"", "", 1, ""},
        {"438.50000", "007.60000", 1, "430.90000"},
    };
    for (const Case& c : cases) {
        // All the cases share record 20, so receive, offset and shift are each written every time
        // and nothing carries over from the case before.
        doc.SetFreqText(20, true, c.rx);
        doc.SetFreqText(20, false, c.offset);
        doc.SetShift(20, c.shift);
        EXPECT_EQ(doc.GetTransmitText(20), c.tx) << c.rx << " " << c.offset << " " << c.shift;
    }
}

class ImageIndexesTest : public ImageFieldsTest {};

TEST_F(ImageIndexesTest, BitmapAndFirstChannel) {
    // Channel n has bit (n - 1) % 8 of byte 0x7D0 + (n - 1) / 8. Channel 5 is 0x10 in the first
    // byte, channel 9 is 0x01 in the second and channel 99 is 0x04 in the last, whose upper five
    // bits belong to no channel.
    doc.MutableBytes()[0x7DC] = 0xF8;  // bits after channel 99 must survive
    doc.SetFreqText(5, true, "145.00000");
    doc.SetFreqText(9, true, "146.00000");
    doc.UpdateImageIndexes();
    EXPECT_EQ(Byte(0x7D0), 0x10);
    EXPECT_EQ(Byte(0x7D1), 0x01);
    for (int i = 0x7D2; i < 0x7DC; ++i) {
        EXPECT_EQ(Byte(i), 0x00) << i;
    }
    EXPECT_EQ(Byte(0x7DC), 0xF8);
    // The first channel in use is stored less one: channel 5 gives 4, and channel 99 gives 98
    // further down.
    EXPECT_EQ(Byte(0x7C7), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&doc.Bytes()[0x7B0]), 8), "LISTENIN");

    doc.SetFreqText(99, true, "147.00000");
    doc.SetFreqText(5, true, "");
    doc.SetFreqText(9, true, "");
    doc.UpdateImageIndexes();
    EXPECT_EQ(Byte(0x7D0), 0x00);
    EXPECT_EQ(Byte(0x7DC), 0xFC);  // bit 2 of the last byte is channel 99
    EXPECT_EQ(Byte(0x7C7), 98);

    doc.SetFreqText(99, true, "");
    doc.UpdateImageIndexes();
    EXPECT_EQ(Byte(0x7C7), 0);
}

TEST_F(ImageIndexesTest, FirstValidPreset) {
    // A preset is valid when its word is below 210. The byte holds the number of the first valid
    // one less one, so 210 in presets 1 to 4 and 209 from preset 5 on give 4. With no valid preset
    // it is 0, the same as for preset 1.
    struct Case {
        const char* name;
        std::function<int(int)> word;  // word of preset k
        int expected;
    } cases[] = {
        {"all 0x00FF", [](int) { return 0x00FF; }, 0},
        {"preset 3 at 40", [](int k) { return k == 3 ? 40 : 0xFFFF; }, 2},
        {"first below 210", [](int k) { return k < 5 ? 210 : 209; }, 4},
        {"preset 15 only", [](int k) { return k == 15 ? 0 : 430; }, 14},
        {"preset 1", [](int) { return 0; }, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0xEE shows that the byte is written even when the result is 0.
        doc.MutableBytes()[0x7C9] = 0xEE;
        for (int k = 1; k <= 15; ++k) {
            doc.SetWordBE(2016, k, c.word(k));
        }
        doc.UpdateImageIndexes();
        EXPECT_EQ(Byte(0x7C9), c.expected) << c.name;
    }
}

TEST_F(ImageIndexesTest, OnlyDerivedBytesChange) {
    std::mt19937 random(42);
    for (uint8_t& b : doc.MutableBytes()) {
        b = static_cast<uint8_t>(random());
    }
    const ImageBytes before = doc.Bytes();
    doc.UpdateImageIndexes();
    for (int i = 0; i < kImageSize; ++i) {
        // 0x7DC is left out of this list because it is shared: its low three bits are channels 97
        // to 99 and may change, while the upper five are compared below.
        const bool derived =
            (i >= 0x7B0 && i < 0x7B8) || i == 0x7C7 || i == 0x7C9 || (i >= 0x7D0 && i < 0x7DC);
        if (i == 0x7DC) {
            EXPECT_EQ(doc.Bytes()[i] & 0xF8, before[i] & 0xF8);
        } else if (!derived) {
            EXPECT_EQ(doc.Bytes()[i], before[i]) << "offset " << i;
        }
    }
}

}  // namespace
}  // namespace tavrik
