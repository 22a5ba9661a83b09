// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-row operations on the channel records and the clipboard text they travel as.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "exchange/cell_paste.h"
#include "exchange/channel_csv.h"
#include "exchange/channel_rows.h"
#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

using Record = std::array<uint8_t, 16>;

// Record n starts at byte 16 * n, so channel 7 is bytes 112 to 127 and record 0 sits in front of
// channel 1. The number is not checked here: the caller has to keep 16 * n + 16 within the image.
Record RecordOf(const RadioImage& doc, int n) {
    Record r;
    std::copy_n(doc.Bytes().begin() + 16 * n, 16, r.begin());
    return r;
}

// Every channel in use, each record filled with bytes that tell it apart from all others
// (byte 3, the frequency's top byte, stays a BCD digit pair, so no channel reads empty).
// Records 0 and 100 on, and the option bytes, hold bytes of their own that no channel
// operation may touch.
class ChannelRowsTest : public testing::Test {
  protected:
    // Builds the whole starting state anew: filler everywhere, then the channel records, then the
    // priority byte, then the snapshot. The table-driven tests also call it by hand before each
    // case, so it must not rely on what an earlier run left behind.
    void SetUp() override {
        ImageBytes& image = doc_.MutableBytes();
        for (size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        for (int n = 1; n <= kChannelCount; ++n) {
            uint8_t* r = image.data() + 16 * n;
            for (int b = 0; b < 16; ++b) {
                // Byte 0 of a record is n itself, 1 to 99, which alone keeps the records
                // different. Later bytes wrap at 256: byte 10 of channel 99 is 99 + 160 = 259,
                // stored as 3.
                r[b] = static_cast<uint8_t>(n + 16 * b);
            }
            // The values repeat, since channels 1 and 91 both get 1 here. The records still
            // differ, because byte 0 is left alone.
            r[3] = static_cast<uint8_t>(n % 90);
        }
        // The filler would leave 137 in the priority byte at 0x7CA, which is no channel; 0 means
        // off. It is set before the snapshot so that document and snapshot start alike.
        doc_.SetPriorityChannel(0);
        original_ = doc_.Bytes();
    }

    // Reads the snapshot, not the document. MakeEmpty retakes the snapshot, so for a channel
    // emptied that way this returns the emptied record.
    Record Original(int n) const {
        Record r;
        std::copy_n(original_.begin() + 16 * n, 16, r.begin());
        return r;
    }

    // Which original channel's record each channel now holds (0: none of them).
    std::vector<int> Order(int first, int last) const {
        std::vector<int> order;
        for (int n = first; n <= last; ++n) {
            int from = 0;
            // All 16 bytes have to match, so a record that was moved but had a single byte altered
            // on the way comes out as 0 and fails the expected order.
            for (int m = 1; m <= kChannelCount; ++m) {
                if (RecordOf(doc_, n) == Original(m)) {
                    from = m;
                }
            }
            order.push_back(from);
        }
        return order;
    }

    // Every byte outside the given channels and the priority byte is as it was.
    void ExpectRestUnchanged(int first, int last) const {
        for (int i = 0; i < kImageSize; ++i) {
            // For channels 3 to 4 the exempt bytes are 48 to 79; the end is exclusive, hence last
            // + 1.
            const bool inRange = i >= 16 * first && i < 16 * (last + 1);
            if (!inRange && i != 0x7CA) {
                // The fatal check returns from this helper at the first difference instead of
                // reporting thousands of them. It does not end the calling test.
                ASSERT_EQ(doc_.Bytes()[i], original_[i]) << "byte " << i;
            }
        }
    }

    // Retaking the snapshot makes the emptied channel part of the starting state. It also takes in
    // any other edit made to the document before the call.
    void MakeEmpty(int n) {
        doc_.SetFreqText(n, true, "");
        original_ = doc_.Bytes();
    }

    RadioImage doc_;
    ImageBytes original_{};
};

// 1..99 in order, with the first and last replaced.
std::vector<int> Ends(int first, int last) {
    // Ends(99, 1) gives 99, 2, 3 and so on to 98, 1: what a swap of the two outermost channels
    // must leave.
    std::vector<int> order;
    for (int n = 1; n <= kChannelCount; ++n) {
        order.push_back(n);
    }
    order.front() = first;
    order.back() = last;
    return order;
}

// One operation with its expected effect. The list in order needs last - first + 1 entries, as it
// is compared with what Order returns for that range.
struct MoveCase {
    const char* what;
    std::function<bool(RadioImage&)> op;
    int first, last;         // channels the operation may change
    std::vector<int> order;  // original channel now in first..last
};

TEST_F(ChannelRowsTest, SwapAndMoveCarryWholeRecords) {
    // A swap exchanges two records and leaves those between alone, and its arguments may come in
    // either order (99, 1). A move shifts the ones between by one place: with 2 moved to 5,
    // channels 3, 4 and 5 go up to 2, 3 and 4, which reads 3, 4, 5, 2.
    const MoveCase cases[] = {
        {"swap 3 and 4", [](RadioImage& d) { return SwapChannels(d, 3, 4); }, 3, 4, {4, 3}},
        {"swap 1 and 99", [](RadioImage& d) { return SwapChannels(d, 99, 1); }, 1, 99, Ends(99, 1)},
        {"move 2 down to 5",
         [](RadioImage& d) { return MoveChannel(d, 2, 5); },
         2,
         5,
         {3, 4, 5, 2}},
        {"move 5 up to 2", [](RadioImage& d) { return MoveChannel(d, 5, 2); }, 2, 5, {5, 2, 3, 4}},
        {"move onto itself", [](RadioImage& d) { return MoveChannel(d, 7, 7); }, 7, 7, {7}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, not per case. Without this call the second case
        // would start from the first one's result.
        SetUp();
        ASSERT_TRUE(c.op(doc_));
        EXPECT_EQ(Order(c.first, c.last), c.order);
        ExpectRestUnchanged(c.first, c.last);
    }
}

TEST_F(ChannelRowsTest, PriorityChannelFollowsItsRecord) {
    struct Case {
        const char* what;
        std::function<bool(RadioImage&)> op;
        int before, after;
    };
    // The number has to name the same record as before. Moving 2 to 5 takes priority 2 to 5 and 4
    // to 3, while 6 lies outside the moved range and stays. A delete shifts nothing, so only the
    // deleted channel's own number changes, to 0.
    const Case cases[] = {
        {"swap, the one named", [](RadioImage& d) { return SwapChannels(d, 3, 4); }, 3, 4},
        {"swap, the other one", [](RadioImage& d) { return SwapChannels(d, 3, 4); }, 4, 3},
        {"swap, not involved", [](RadioImage& d) { return SwapChannels(d, 3, 4); }, 9, 9},
        {"move down, the moved one", [](RadioImage& d) { return MoveChannel(d, 2, 5); }, 2, 5},
        {"move down, one between", [](RadioImage& d) { return MoveChannel(d, 2, 5); }, 4, 3},
        {"move down, past the end", [](RadioImage& d) { return MoveChannel(d, 2, 5); }, 6, 6},
        {"move up, the moved one", [](RadioImage& d) { return MoveChannel(d, 5, 2); }, 5, 2},
        {"move up, one between", [](RadioImage& d) { return MoveChannel(d, 5, 2); }, 2, 3},
        {"move up, before the start", [](RadioImage& d) { return MoveChannel(d, 5, 2); }, 1, 1},
        {"off stays off", [](RadioImage& d) { return SwapChannels(d, 1, 2); }, 0, 0},
        {"delete the one named", [](RadioImage& d) { return DeleteChannel(d, 8); }, 8, 0},
        {"delete another", [](RadioImage& d) { return DeleteChannel(d, 8); }, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Has to come after SetUp, which switches the priority channel off.
        doc_.SetPriorityChannel(c.before);
        ASSERT_TRUE(c.op(doc_));
        EXPECT_EQ(doc_.GetPriorityChannel(), c.after);
    }
}

TEST_F(ChannelRowsTest, InsertMovesTheChannelsBelowDown) {
    // Channel 99 has to be empty first: the insert pushes the last record out, and it is refused
    // while that record is in use.
    MakeEmpty(99);
    doc_.SetPriorityChannel(40);
    ASSERT_TRUE(InsertEmptyChannel(doc_, 5));

    EXPECT_EQ(Order(1, 4), (std::vector<int>{1, 2, 3, 4}));
    // Records 5 to 98 each go down one place, so channel 6 now holds 5 and channel 99 holds 98.
    // The priority goes from 40 to 41 with its record.
    EXPECT_EQ(Order(6, 8), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Order(99, 99), std::vector<int>{98});
    EXPECT_EQ(doc_.GetPriorityChannel(), 41);
    // The new channel is empty the way the table empties one, whatever channel 99 held
    // behind its empty frequency.
    EXPECT_TRUE(doc_.IsRxEmpty(5));
    const Record inserted = RecordOf(doc_, 5);
    EXPECT_EQ(inserted[4], 0);
    EXPECT_EQ(inserted[9], 0);
    EXPECT_EQ(inserted[10], 0xC0);
    EXPECT_EQ((std::array<uint8_t, 4>{inserted[12], inserted[13], inserted[14], inserted[15]}),
              (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    ExpectRestUnchanged(5, 99);
}

TEST_F(ChannelRowsTest, InsertIsRefusedWhileChannel99IsInUse) {
    doc_.SetPriorityChannel(40);
    // Retaken after the priority was set, so the comparison of the whole image below also proves
    // that the refused insert left the priority at 40.
    original_ = doc_.Bytes();
    EXPECT_FALSE(InsertEmptyChannel(doc_, 5));
    EXPECT_EQ(doc_.Bytes(), original_);

    // At the last place the empty 99 is emptied again; a priority naming it goes off.
    MakeEmpty(99);
    doc_.SetPriorityChannel(99);
    // No channel lies below 99, so nothing is shifted and the insert only resets this one record.
    ASSERT_TRUE(InsertEmptyChannel(doc_, 99));
    EXPECT_TRUE(doc_.IsRxEmpty(99));
    EXPECT_EQ(RecordOf(doc_, 99)[10], 0xC0);
    EXPECT_EQ(doc_.GetPriorityChannel(), 0);
    ExpectRestUnchanged(99, 99);
}

TEST_F(ChannelRowsTest, DeleteEmptiesInPlace) {
    ASSERT_TRUE(DeleteChannel(doc_, 12));
    EXPECT_TRUE(doc_.IsRxEmpty(12));
    // The filler had put 12 + 160 = 172 (0xAC) here, so 0xC0 shows that the record was reset
    // beyond its frequency. Channels 11 and 13 keep their records: a delete does not close the
    // gap.
    EXPECT_EQ(RecordOf(doc_, 12)[10], 0xC0);
    EXPECT_EQ(Order(11, 11), std::vector<int>{11});
    EXPECT_EQ(Order(13, 13), std::vector<int>{13});
    ExpectRestUnchanged(12, 12);
}

TEST_F(ChannelRowsTest, ArgumentsOutsideTheChannelsChangeNothing) {
    // Record 121 still lies inside the image, so a check against the image size alone would let
    // that move through. The limit has to be the channel range 1 to 99.
    const std::function<bool(RadioImage&)> ops[] = {
        [](RadioImage& d) { return SwapChannels(d, 0, 5); },
        [](RadioImage& d) { return SwapChannels(d, 5, 100); },
        [](RadioImage& d) { return MoveChannel(d, 0, 5); },
        [](RadioImage& d) { return MoveChannel(d, 5, 121); },  // not into a VFO record
        [](RadioImage& d) { return DeleteChannel(d, 122); },
        [](RadioImage& d) { return InsertEmptyChannel(d, 0); },
        [](RadioImage& d) { return InsertEmptyChannel(d, 100); },
    };
    // With channel 99 in use, both inserts would be refused for that reason and their bad channel
    // numbers would go untested.
    MakeEmpty(99);
    for (size_t i = 0; i < std::size(ops); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ops[i](doc_));
        EXPECT_EQ(doc_.Bytes(), original_);
    }
}

// ---- Clipboard text

TEST(ClipboardTextTest, SpreadsheetCellsBecomeCsv) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    // Tabs are converted only when the text is not already comma separated: a comma header keeps
    // its text as it is, even with a tab inside a cell. In converted text a cell holding a comma
    // or a quote is quoted and its quotes doubled, so say "hi" becomes "say ""hi""". Line ends
    // stay as they came, and a missing last one is not added.
    const Case cases[] = {
        {"csv with header stays", "Location,Name,Frequency\n1,\tA,146.52\n",
         "Location,Name,Frequency\n1,\tA,146.52\n"},
        {"no tab stays", "1,AB,146.52\r\n", "1,AB,146.52\r\n"},
        {"tab separated rows", "1\tAB\t146.52\r\n2\tCD\t146.55\r\n",
         "1,AB,146.52\r\n2,CD,146.55\r\n"},
        {"tab separated header", "Location\tName\tFrequency\n3\tX\t145.5",
         "Location,Name,Frequency\n3,X,145.5"},
        {"comma and quote in a cell", "1\ta,b\tsay \"hi\"\n", "1,\"a,b\",\"say \"\"hi\"\"\"\n"},
        {"quoted cell kept, tab inside too", "1\t\"x\ty\"\"z\"\t2\n", "1,\"x\ty\"\"z\",2\n"},
        {"empty cells", "1\t\t\t146.52\n", "1,,,146.52\n"},
        {"comment line before a csv header", "# mine\nFrequency,Name\n145.5,\tA\n",
         "# mine\nFrequency,Name\n145.5,\tA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClipboardTextToCsv(c.in), c.out);
    }
}

TEST(ClipboardTextTest, ExportedRowsSurviveASpreadsheet) {
    RadioImage doc;
    doc.SetFreqText(3, true, "145.12500");
    doc.SetFreqText(3, false, "000.60000");
    doc.SetShift(3, 1);
    doc.SetToneCode(3, true, 12);
    doc.SetName(3, EncodeName("AB-1"));
    // An offset as large as the receive frequency with shift 1 marks a receive-only channel. It
    // lets the loop below compare receiveOnly for both kinds.
    doc.SetFreqText(4, true, "446.00625");
    doc.SetFreqText(4, false, "446.00625");
    doc.SetShift(4, 1);
    const std::string csv = ExportChannelsCsv(doc, {3, 4});
    // What a spreadsheet puts on the clipboard: the same cells, tab separated, unquoted.
    std::string tsv;
    // Dropping quotes and turning commas into tabs imitates a spreadsheet only as long as no
    // exported cell holds a comma or a quote itself.
    for (char c : csv) {
        if (c != '"') {
            tsv += c == ',' ? '\t' : c;
        }
    }
    // Text without a tab passes through ClipboardTextToCsv unchanged, so without one the test
    // would prove nothing about the conversion.
    ASSERT_NE(tsv.find('\t'), std::string::npos);

    std::vector<ParsedChannel> fromCsv, fromTsv;
    const ImportReport a = ParseChannelsCsv(csv, doc, &fromCsv, CsvLocations::Ignored);
    const ImportReport b =
        ParseChannelsCsv(ClipboardTextToCsv(tsv), doc, &fromTsv, CsvLocations::Ignored);
    // Fatal, because the loop below indexes two entries in both vectors.
    ASSERT_EQ(a.imported, 2);
    ASSERT_EQ(b.imported, 2);
    EXPECT_EQ(b.skipped, 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fromTsv[i].rxFreq, fromCsv[i].rxFreq);
        EXPECT_EQ(fromTsv[i].receiveOnly, fromCsv[i].receiveOnly);
        EXPECT_EQ(fromTsv[i].offset, fromCsv[i].offset);
        EXPECT_EQ(fromTsv[i].direction, fromCsv[i].direction);
        EXPECT_EQ(fromTsv[i].rxTone, fromCsv[i].rxTone);
        EXPECT_EQ(fromTsv[i].name, fromCsv[i].name);
    }
}

// What a paste takes as cells for the table's columns and what as channels.
TEST(ClipboardTextTest, CellsAreToldApartFromChannelLists) {
    const std::string exportRow =
        "1,S20,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n";
    std::string tabExportRow = exportRow;
    // The row holds no quotes, so a plain replacement gives valid tab separated text. Such a row
    // must be known as a channel even without a header and with tabs.
    std::replace(tabExportRow.begin(), tabExportRow.end(), ',', '\t');
    // An empty result covers both channel lists and text with nothing to paste. A comma alone does
    // not split cells, so 146,525 stays one value. The final line end adds no row, but a blank
    // line between rows does: the column case gives three rows with an empty one in the middle.
    const struct {
        const char* label;
        std::string text;
        std::optional<CellBlock> cells;
    } cases[] = {
        {"one value", "146,525", CellBlock{{"146,525"}}},
        {"one value and its line end", "146.525\r\n", CellBlock{{"146.525"}}},
        {"a column", "146.5\n\n146.6\n", CellBlock{{"146.5"}, {""}, {"146.6"}}},
        {"a block, a quoted cell with a tab and a line break",
         "146.5\t\"A\tB\nC\"\t88.5\n145\t\tOff\n",
         CellBlock{{"146.5", "A\tB\nC", "88.5"}, {"145", "", "Off"}}},
        {"blanks around cells", " 146.5 \t N \n", CellBlock{{"146.5", "N"}}},
        {"a comma header", "Location,Frequency\n1,146.5\n", std::nullopt},
        {"a semicolon header", "Name;Frequency\nA;146,5\n", std::nullopt},
        {"a tab header of its own choosing", "Name\tFrequency\nA\t146.5\n", std::nullopt},
        {"export rows without the header", exportRow, std::nullopt},
        {"export rows through a spreadsheet", tabExportRow, std::nullopt},
        {"nothing but blanks", " \n\t\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ClipboardCellBlock(c.text), c.cells);
    }
}

}  // namespace
}  // namespace tavrik
