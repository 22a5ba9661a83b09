// SPDX-License-Identifier: GPL-3.0-or-later
// The texts and read-only states of a channel table row, and the name column switch.
#include <gtest/gtest.h>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "i18n/app_paths.h"
#include "image/channel_cells.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::TempFolder;

// Byte offset inside a 16-byte channel record. For channel 1 the flags byte sits at 16 * 1 + 10 =
// 26 in the image.
constexpr int kFlags = 10;
constexpr uint8_t kNamePresent = 0x10;

// Gives each test its own temporary folder and a fresh document. Tests change the image through
// RawEdit and then read it back through GetChannelCells or KeepNamePresent, so no test depends on
// another's edits.
class ChannelCellsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The cell texts expected below, such as "Off", "Narrow" and "Low", must match the values
        // in this language file. SetLanguagePath is not a member of the document, so it is called
        // again whenever a test gets a new folder.
        SetLanguagePath(folder.Write("test.lang",
                                     "[String]\nIDS_OFF=Off\nIDS_WIDE=Wide\nIDS_NARROW=Narrow\n"
                                     "IDS_HIGH=High\nIDS_LOW=Low\n"));
        // Two-digit bytes with the low byte first: 60 13 reads as 1360, or 136.0 MHz, and 40 17 as
        // 174.0 MHz. NewDocumentRows expects 136.00000 in channel 1.
        doc.SetSettingsPath(folder.Write("setting.ini", "[ModelInfo]\ndata0=6013401700000000\n"));
        doc.NewDocument();
    }
    uint8_t Flags(int channel) const { return doc.Image()[16 * channel + kFlags]; }

    // Declared before the document, so it is destroyed after it.
    TempFolder folder;
    CTavrikDoc doc;
};

using Texts = std::array<std::string, 8>;
using States = std::array<bool, 8>;

TEST_F(ChannelCellsTest, NewDocumentRows) {
    const ChannelCells first = GetChannelCells(doc.Image(), 1, '1');
    EXPECT_EQ(first.text, (Texts{"1", "136.00000", "Off", "136.00000", "Off", "Wide", "High", ""}));
    EXPECT_EQ(first.readOnly, (States{true, false, false, false, false, false, false, false}));
    EXPECT_FALSE(first.nameColumnOff);

    const ChannelCells empty = GetChannelCells(doc.Image(), 2, '1');
    EXPECT_EQ(empty.text, (Texts{"2", "", "", "", "", "", "", ""}));
    // Column 1, the receive frequency, is the one cell left editable in an empty row.
    EXPECT_EQ(empty.readOnly, (States{true, false, true, true, true, true, true, true}));
    EXPECT_EQ(GetChannelCells(doc.Image(), 99, '1').text[0], "99");
}

TEST_F(ChannelCellsTest, ProgrammedChannelTexts) {
    RawEdit(doc)->SetFreqText(5, true, "145.00000");
    // An offset, not a frequency: with shift 1 it is subtracted, so column 3 shows 145.00000 -
    // 0.60000 = 144.40000.
    RawEdit(doc)->SetFreqText(5, false, "000.60000");
    RawEdit(doc)->SetShift(5, 1);
    RawEdit(doc)->SetToneCode(5, true, 9);
    RawEdit(doc)->SetToneCode(5, false, 51);
    RawEdit(doc)->SetWide(5, 0);
    RawEdit(doc)->SetHighPower(5, 0);
    // Codes 12, 10 and 1 stand for A, - and 1; 0xFF ends the name, giving "A-1".
    RawEdit(doc)->SetName(5, {0x0C, 0x0A, 0x01, 0xFF});
    const ChannelCells cells = GetChannelCells(doc.Image(), 5, '1');
    EXPECT_EQ(cells.text,
              (Texts{"5", "145.00000", "88.5", "144.40000", "D023N", "Narrow", "Low", "A-1"}));
    EXPECT_EQ(cells.readOnly, (States{true, false, false, false, false, false, false, false}));

    // 258 is the last tone code. It no longer fits the plain tone byte range and needs the
    // polarity bit too.
    RawEdit(doc)->SetToneCode(5, false, 258);
    EXPECT_EQ(GetChannelCells(doc.Image(), 5, '1').text[4], "D754I");
}

TEST_F(ChannelCellsTest, ReceiveOnlyChannel) {
    RawEdit(doc)->SetFreqText(6, true, "150.00000");
    RawEdit(doc)->SetFreqText(6, false, "150.00000");
    // Subtracting an offset equal to the receive frequency leaves a transmit frequency of zero,
    // which is shown as an empty cell.
    RawEdit(doc)->SetShift(6, 1);
    // A real tone is stored on purpose: the empty text in column 4 then proves that the tone is
    // hidden, not that it is unset.
    RawEdit(doc)->SetToneCode(6, false, 12);
    const ChannelCells cells = GetChannelCells(doc.Image(), 6, '1');
    EXPECT_EQ(cells.text[3], "");
    EXPECT_EQ(cells.text[4], "");
    EXPECT_TRUE(cells.readOnly[4]);
    // The transmit frequency stays editable although its tone is locked.
    EXPECT_FALSE(cells.readOnly[3]);
    EXPECT_EQ(cells.text[2], "Off");
}

TEST_F(ChannelCellsTest, NameSwitch) {
    RawEdit(doc)->SetName(1, {12, 13, 14, 15});
    struct Case {
        char sw;
        const char* name;
        bool readOnly;
        // Only '0' switches the column off. Any other character than '1', here 'x', hides the name
        // but leaves the cell editable and the column on.
        bool off;
    } cases[] = {{'1', "ABCD", false, false}, {'0', "", true, true}, {'x', "", false, false}};
    for (const Case& c : cases) {
        const ChannelCells cells = GetChannelCells(doc.Image(), 1, c.sw);
        EXPECT_EQ(cells.text[7], c.name) << c.sw;
        EXPECT_EQ(cells.readOnly[7], c.readOnly) << c.sw;
        EXPECT_EQ(cells.nameColumnOff, c.off) << c.sw;
        // An empty channel is read-only in column 7 whatever the switch.
        EXPECT_TRUE(GetChannelCells(doc.Image(), 2, c.sw).readOnly[7]) << c.sw;
    }
}

TEST_F(ChannelCellsTest, NamePresentBitFollowsTheShownName) {
    RawEdit(doc)->SetName(1, {0x0C, 0x0A, 0x01, 0xFF});
    // The result tells whether the image was changed: the first call sets the bit, and the repeat
    // two lines down finds nothing to do.
    EXPECT_TRUE(doc.KeepNamePresent(1, '1'));
    EXPECT_TRUE(Flags(1) & kNamePresent);
    EXPECT_FALSE(doc.KeepNamePresent(1, '1'));

    // An all-0xFF name is empty, so the bit set above is now out of date until a call with the
    // column shown clears it.
    RawEdit(doc)->SetName(1, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(doc.KeepNamePresent(1, '0'));  // not shown: not touched
    EXPECT_TRUE(Flags(1) & kNamePresent);
    EXPECT_TRUE(doc.KeepNamePresent(1, '1'));
    EXPECT_FALSE(Flags(1) & kNamePresent);

    // A full copy, so the comparison below catches a write anywhere in the image, not just in the
    // flags byte.
    const ImageBytes before = doc.Image();
    EXPECT_FALSE(doc.KeepNamePresent(2, '1'));  // empty channel
    EXPECT_FALSE(doc.KeepNamePresent(500, '1'));
    EXPECT_EQ(doc.Image(), before);
}

TEST_F(ChannelCellsTest, ReadNameSwitchFirstCharacterDefaultOne) {
    struct Case {
        const char* ini;
        char sw;
    } cases[] = {
        {"", '1'},
        {"[setup]\nname=0\n", '0'},
        {"[setup]\nname=1\n", '1'},
        {"[setup]\nname=\n", '1'},  // an empty value counts as missing
        {"[SETUP]\nNAME=07\n", '0'},
        {"[setup]\nname=yes\n", 'y'},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for each case, so the switch has to be read from disk on
        // every call. Only the first character counts and it is not checked: "07" gives '0' and
        // "yes" gives 'y'.
        EXPECT_EQ(ReadNameSwitch(folder.Write("names.ini", c.ini)), c.sw) << c.ini;
    }
    EXPECT_EQ(ReadNameSwitch(folder.File("missing.ini")), '1');
}

}  // namespace
}  // namespace tavrik
