// SPDX-License-Identifier: GPL-3.0-or-later
// The model table of setting.ini and the frequency limits the document derives from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::TempFolder;

// Offset in the image of the eight band bytes: four for the lower descriptor, then four for the
// upper one.
constexpr int kBandIdent = 0x780;

// Returns a copy, so a result taken before an edit keeps the old bytes.
std::array<uint8_t, 8> BandIdent(const CTavrikDoc& doc) {
    std::array<uint8_t, 8> b;
    std::memcpy(b.data(), doc.Image().data() + kBandIdent, 8);
    return b;
}

// Writes the bytes straight into the image without going through SelectModel. The tests that check
// limits afterwards call UpdateLimits or RefreshViews first, because nothing here derives limits
// from the new bytes.
void SetBandIdent(CTavrikDoc& doc, std::array<uint8_t, 8> bytes) {
    std::memcpy(RawEdit(doc).Bytes().data() + kBandIdent, bytes.data(), 8);
}

// Limits and gap edges count in steps of 10 Hz, so 136 MHz is 13600000. Both gap fields are 0
// where no gap is expected.
struct LimitsCase {
    const char* name;
    const char* ini;
    int model;
    int32_t low, high, gapLow, gapHigh;
};

class ModelTableTest : public ::testing::Test {
  protected:
    // The name is the same on each call, so a second call within a test replaces the table under a
    // document that already holds the path.
    std::string Settings(const std::string& content) {
        return folder.Write("setting.ini", content);
    }
    TempFolder folder;
};

// Each pair of bytes holds its digits low byte first: 60 13 reads as 1360, which is 136.0 MHz, and
// 40 17 as 174.0 MHz. The upper limit is 500 steps (5 kHz) below the band end: 17400000 - 500 =
// 17399500.
TEST_F(ModelTableTest, NewDocumentTakesEntryZero) {
    CTavrikDoc doc(Settings("[ModelInfo]\ndata0=6013401700000000\nFreq0=136-174MHz\n"));
    doc.NewDocument();
    EXPECT_EQ(doc.Image().LowLimit(), 13600000);
    EXPECT_EQ(doc.Image().HighLimit(), 17399500);
    EXPECT_EQ(doc.Image().GapLow(), 0);
    EXPECT_EQ(doc.Image().GapHigh(), 0);
    EXPECT_EQ(BandIdent(doc), (std::array<uint8_t, 8>{0x60, 0x13, 0x40, 0x17, 0, 0, 0, 0}));
    EXPECT_EQ(doc.FindModel(), 0);
}

TEST_F(ModelTableTest, OneBandAbove200MHzGoesToTheUpperDescriptor) {
    CTavrikDoc doc(Settings("[ModelInfo]\ndata0=6013401700000000\ndata1=0040004700000000\n"));
    // Clears the image first, so the four zero bytes expected below show that the lower descriptor
    // was not written.
    doc.DeleteContents();
    doc.SelectModel(1);
    EXPECT_EQ(BandIdent(doc), (std::array<uint8_t, 8>{0, 0, 0, 0, 0x00, 0x40, 0x00, 0x47}));
    EXPECT_EQ(doc.FindModel(), 1);
    EXPECT_EQ(doc.Image().LowLimit(), 40000000);
    EXPECT_EQ(doc.Image().HighLimit(), 46999500);

    // A one-band selection keeps the other descriptor as it was.
    SetBandIdent(doc, {1, 2, 3, 4, 5, 6, 7, 8});
    doc.SelectModel(1);
    EXPECT_EQ(BandIdent(doc), (std::array<uint8_t, 8>{1, 2, 3, 4, 0x00, 0x40, 0x00, 0x47}));
}

// With two bands the limits span both, from 13600000 to 48000000 - 500, and the gap runs from the
// end of band 1 (17400000) to the start of band 2 (40000000). The gap edges are not reduced by
// 500. Without a usable table the limits fall back to exactly 10000000 and 52000000.
TEST_F(ModelTableTest, LimitsPerTable) {
    const LimitsCase cases[] = {
        {"one band", "[ModelInfo]\ndata0=6013401700000000\n", 0, 13600000, 17399500, 0, 0},
        {"two bands", "[ModelInfo]\ndata0=6013401700400048\n", 0, 13600000, 47999500, 17400000,
         40000000},
        {"no section", "[setup]\nname=1\n", 0, 10000000, 52000000, 0, 0},
        {"empty file", "", 0, 10000000, 52000000, 0, 0},
        {"empty value", "[ModelInfo]\ndata0=\n", 0, 10000000, 52000000, 0, 0},
        {"lower-case hex", "[modelinfo]\nDATA0=6013401700400048\n", 0, 13600000, 47999500, 17400000,
         40000000},
        // Selecting a missing entry stores nothing: the cleared image then matches entry 0.
        {"missing entry", "[ModelInfo]\ndata0=6013401700000000\n", 5, 13600000, 17399500, 0, 0},
    };
    for (const LimitsCase& c : cases) {
        CTavrikDoc doc(Settings(c.ini));
        // Must come before SelectModel: an index without an entry leaves the band bytes alone, so
        // the result depends on what the image held before.
        doc.DeleteContents();
        doc.SelectModel(c.model);
        EXPECT_EQ(doc.Image().LowLimit(), c.low) << c.name;
        EXPECT_EQ(doc.Image().HighLimit(), c.high) << c.name;
        EXPECT_EQ(doc.Image().GapLow(), c.gapLow) << c.name;
        EXPECT_EQ(doc.Image().GapHigh(), c.gapHigh) << c.name;
    }
}

TEST_F(ModelTableTest, TableEndsAtTheFirstMissingKey) {
    const std::string ini = Settings(
        "[ModelInfo]\ndata0=6013401700000000\ndata1=0040004700000000\n"
        "data3=0035003900000000\nFreq0=A\nFreq1=B\nFreq3=D\n");
    // data2 is absent, so reading stops after data0 and data1 although data3 exists. The Freq
    // texts end at their own first gap in the same way.
    EXPECT_EQ(ReadModelTable(ini).size(), 2u);
    EXPECT_EQ(ReadFrequencyRangeTexts(ini), (std::vector<std::string>{"A", "B"}));

    // Entry 3 is never seen, so its band bytes are taken for entry 0.
    CTavrikDoc doc(ini);
    SetBandIdent(doc, {0, 0, 0, 0, 0x00, 0x35, 0x00, 0x39});
    EXPECT_EQ(doc.FindModel(), 0);
    doc.UpdateLimits();
    EXPECT_EQ(doc.Image().LowLimit(), 13600000);
}

TEST_F(ModelTableTest, AtMostSixteenEntries) {
    std::string ini = "[ModelInfo]\n";
    // Writes 21 entries, 0 to 20, so that five lie beyond the limit of 16.
    for (int n = 0; n <= 20; ++n) {
        ini += "data" + std::to_string(n) + "=6013401700000000\n";
        ini += "Freq" + std::to_string(n) + "=range " + std::to_string(n) + "\n";
    }
    const std::string path = Settings(ini);
    EXPECT_EQ(ReadModelTable(path).size(), 16u);
    EXPECT_EQ(ReadFrequencyRangeTexts(path).size(), 16u);
    CTavrikDoc doc(path);
    doc.NewDocument();
    EXPECT_EQ(doc.FindModel(), 15);  // all equal: the last one wins
}

TEST_F(ModelTableTest, FindModelLastMatchWinsAndNoMatchGivesZero) {
    CTavrikDoc doc(
        Settings("[ModelInfo]\ndata0=6013401700000000\ndata1=0040004800000000\n"
                 "data2=6013401700400048\ndata3=0040004800000000\n"));
    doc.DeleteContents();
    EXPECT_EQ(doc.FindModel(), 0);  // a zeroed image

    // Matching either half is enough, and a later entry beats a fuller match: entry 3 wins over
    // entry 2, although entry 2 agrees in all eight bytes.
    SetBandIdent(doc, {0x60, 0x13, 0x40, 0x17, 0x00, 0x40, 0x00, 0x48});
    // Entry 0 matches the lower half, 1 and 3 the upper half, 2 all eight bytes.
    EXPECT_EQ(doc.FindModel(), 3);

    // The last byte 0x47 rules out entries 1, 2 and 3. Entry 0 still matches by its lower half, so
    // this 0 is a real match, unlike the 0 for the zeroed image.
    SetBandIdent(doc, {0x60, 0x13, 0x40, 0x17, 0x00, 0x40, 0x00, 0x47});
    EXPECT_EQ(doc.FindModel(), 0);

    // The lower half fits no entry, so the upper half alone decides, and the limits are those of
    // entry 3, 400 to 480 MHz.
    SetBandIdent(doc, {0x99, 0x99, 0x99, 0x99, 0x00, 0x40, 0x00, 0x48});
    EXPECT_EQ(doc.FindModel(), 3);
    doc.UpdateLimits();
    EXPECT_EQ(doc.Image().LowLimit(), 40000000);
    EXPECT_EQ(doc.Image().HighLimit(), 47999500);
}

TEST_F(ModelTableTest, ImageMatchingNoEntryHasTheLimitsOfEntryZero) {
    CTavrikDoc doc(Settings("[ModelInfo]\ndata0=0040004700000000\ndata1=6013401700000000\n"));
    // These bytes read as 135.0 to 172.0 MHz and fit neither entry. The limits then come from the
    // table's entry 0, not from the bytes in the image.
    SetBandIdent(doc, {0x50, 0x13, 0x20, 0x17, 0, 0, 0, 0});
    doc.RefreshViews();
    EXPECT_EQ(doc.FindModel(), 0);
    EXPECT_EQ(doc.Image().LowLimit(), 40000000);
    EXPECT_EQ(doc.Image().HighLimit(), 46999500);
}

TEST_F(ModelTableTest, TableIsReadAtEveryUse) {
    const std::string path = Settings("[ModelInfo]\ndata0=6013401700000000\n");
    CTavrikDoc doc(path);
    doc.NewDocument();
    EXPECT_EQ(doc.Image().LowLimit(), 13600000);
    // Swaps the order of the bands on disk while the image keeps its bytes, so the same image must
    // now be found at index 1 with unchanged limits.
    Settings("[ModelInfo]\ndata0=0040004700000000\ndata1=6013401700000000\n");
    EXPECT_EQ(doc.FindModel(), 1);
    doc.RefreshViews();
    EXPECT_EQ(doc.Image().LowLimit(), 13600000);
    EXPECT_EQ(doc.Image().HighLimit(), 17399500);
}

TEST_F(ModelTableTest, RefreshAfterATwoBandModelLeavesNoStaleGap) {
    // A one-band model spanning 200 MHz makes the gap rule eligible: gaps of the earlier
    // two-band model must not snap frequencies to the lower limit.
    const std::string path = Settings("[ModelInfo]\ndata0=6013401700400048\n");
    CTavrikDoc doc(path);
    doc.NewDocument();
    // The rest proves something only if a gap was really set before the table changes.
    ASSERT_EQ(doc.Image().GapLow(), 17400000);
    Settings("[ModelInfo]\ndata0=0010005200000000\n");
    doc.RefreshViews();
    EXPECT_EQ(doc.Image().LowLimit(), 10000000);
    EXPECT_EQ(doc.Image().HighLimit(), 51999500);
    EXPECT_EQ(doc.Image().GapLow(), 0);
    EXPECT_EQ(doc.Image().GapHigh(), 0);
    // 300 MHz lies inside the earlier gap of 174 to 400 MHz, so a leftover gap would alter the
    // text read back.
    RawEdit(doc)->SetFreqText(2, true, "300.00000");
    EXPECT_EQ(doc.Image().GetFreqText(2, true), "300.00000");
}

// The bytes keep the order of the text, while the MHz fields swap each pair and drop the last
// digit: "0048" becomes 0480 and then 480 / 10 steps per MHz, so 4800 in tenths gives 480.
TEST(DecodeModelEntry, BytesBandsAndEdges) {
    const ModelEntry two = DecodeModelEntry("6013401700400048");
    EXPECT_TRUE(two.twoBand);
    EXPECT_EQ(two.bytes, (std::array<uint8_t, 8>{0x60, 0x13, 0x40, 0x17, 0x00, 0x40, 0x00, 0x48}));
    EXPECT_EQ(two.band1LowMHz, 136);
    EXPECT_EQ(two.band1HighMHz, 174);
    EXPECT_EQ(two.band2LowMHz, 400);
    EXPECT_EQ(two.band2HighMHz, 480);

    const ModelEntry one = DecodeModelEntry("0040004700000000");
    EXPECT_FALSE(one.twoBand);
    EXPECT_EQ(one.band1LowMHz, 400);
    EXPECT_EQ(one.band1HighMHz, 470);

    // Hex digits are accepted in both cases, even within one entry.
    EXPECT_EQ(DecodeModelEntry("abcdefABCDEF0000").bytes,
              (std::array<uint8_t, 8>{0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0x00, 0x00}));
    // Band 2 counts only when its characters read as a non-zero number.
    EXPECT_FALSE(DecodeModelEntry("60134017ABCD0000").twoBand);
    // Short or foreign texts decode without reading past the text.
    const ModelEntry shortEntry = DecodeModelEntry("6013");
    // Only the first four characters are there, so band 1 gets its low end and the absent high end
    // reads as 0.
    EXPECT_FALSE(shortEntry.twoBand);
    EXPECT_EQ(shortEntry.band1LowMHz, 136);
    EXPECT_EQ(shortEntry.band1HighMHz, 0);
    EXPECT_EQ(DecodeModelEntry("").band1LowMHz, 0);
}

}  // namespace
}  // namespace tavrik
