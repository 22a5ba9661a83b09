// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped stock channel lists against every radio version of the shipped setting.ini:
// which channels each model can store, and where an import puts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/stock_lists.h"
#include "i18n/language.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

// Loads the shipped channel lists for documents of different models, imports them and compares the
// resulting channels. NewModel gives a document its band limits first, because a list is loaded
// against the radio image as it stands and only the rows that fit go on to the import. A copy of
// the image taken before each import is compared after an undo or a refusal, so a stray change
// anywhere in the image shows up.
const std::string kRes = std::string(TAVRIK_SOURCE_DIR) + "/res";

// A new document of model table entry n, as choosing the frequency range makes it.
void NewModel(CTavrikDoc& doc, int n) {
    doc.NewDocument();
    doc.DeleteContents();
    doc.SelectModel(n);
    // Later checks take the modified mark and the undo name as the work of the import alone, so
    // the set-up must leave neither behind.
    doc.SetModifiedFlag(false);
    doc.ClearHistory();
    ASSERT_EQ(doc.FindModel(), n);
}

// fitting counts the rows the model can store and total counts the rows of the list. On model 0
// "calling" gives 2 of 4: its other two rows lie outside 136-174.
struct FitCase {
    int model;  // entry of res/setting.ini: 136-174, 400-470, 400-480, 136-174/400-480
    const char* list;
    int fitting;
    int total;
};

// Models 1 and 2 give equal counts, so no row depends on the range 470-480. Model 3 has both bands
// and takes every list whole; "calling" is 2 + 2 = 4 there.
const FitCase kFits[] = {
    {0, "pmr446", 0, 16},  {0, "frs", 0, 22},  {0, "noaa", 7, 7}, {0, "calling", 2, 4},
    {1, "pmr446", 16, 16}, {1, "frs", 22, 22}, {1, "noaa", 0, 7}, {1, "calling", 2, 4},
    {2, "pmr446", 16, 16}, {2, "frs", 22, 22}, {2, "noaa", 0, 7}, {2, "calling", 2, 4},
    {3, "pmr446", 16, 16}, {3, "frs", 22, 22}, {3, "noaa", 7, 7}, {3, "calling", 4, 4},
};

TEST(StockListsTest, EachShippedListAgainstEachShippedModel) {
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(std::string(c.list) + " on model " + std::to_string(c.model));
        CTavrikDoc doc(kRes + "/setting.ini");
        NewModel(doc, c.model);
        const Result<StockList> list = LoadStockList(StockFolder(kRes), c.list, doc.Image());
        ASSERT_TRUE(list.ok());
        EXPECT_EQ(list.value().total, c.total);
        ASSERT_EQ(static_cast<int>(list.value().fitting.size()), c.fitting);
        EXPECT_FALSE(list.value().description.empty());
        // Every channel of a list is written to be stored as it stands: no snapping, no
        // shortened name, nothing but the rows of another band left out.
        for (const ImportIssue& issue : list.value().report.issues) {
            EXPECT_TRUE(issue.rowSkipped) << issue.message.english;
        }

        // The bytes are copied, since the document's own image changes with the import.
        const ImageBytes before = doc.Image();
        const Result<std::vector<int>> imported = ImportStockList(doc, list.value());
        // A refusal must leave no trace: same bytes and no modified mark. The rest of the loop
        // body needs a value, which a failed result does not have.
        if (c.fitting == 0) {
            ASSERT_FALSE(imported.ok());
            EXPECT_EQ(imported.error().key, "IDS_STOCK_NONE_FITS");
            EXPECT_TRUE(doc.Image() == before);
            EXPECT_FALSE(doc.IsModified());
            continue;
        }
        ASSERT_TRUE(imported.ok());
        // Channel 1 holds the new document's default channel: the list starts at 2.
        std::vector<int> expected;
        // Channels are filled without gaps in list order: "frs" on model 1 has 22 rows and takes
        // channels 2 to 23.
        for (int i = 0; i < c.fitting; ++i) {
            expected.push_back(2 + i);
        }
        EXPECT_EQ(imported.value(), expected);
        EXPECT_EQ(doc.Image().GetRecord(1), RadioImage(before).GetRecord(1));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.UndoName(), "Import stock list");
        // One undo must take back the whole list, not just its last channel.
        doc.Undo();
        EXPECT_TRUE(doc.Image() == before);
    }
}

TEST(StockListsTest, ChannelsReadBackAsThePlansGiveThem) {
    CTavrikDoc doc(kRes + "/setting.ini");
    NewModel(doc, 3);
    struct Expect {
        const char* list;
        int index;  // 0-based channel of the list
        const char* rx;
        bool receiveOnly, wide, high;
        const char* name;
    };
    const Expect cases[] = {
        {"pmr446", 0, "446.00625", false, false, false, "PM01"},
        {"pmr446", 15, "446.19375", false, false, false, "PM16"},
        // Every FRS channel is narrowband with at most 2 W.
        {"frs", 0, "462.56250", false, false, false, "FR01"},
        {"frs", 6, "462.71250", false, false, false, "FR07"},
        {"frs", 7, "467.56250", false, false, false, "FR08"},
        {"frs", 13, "467.71250", false, false, false, "FR14"},
        {"frs", 14, "462.55000", false, false, false, "FR15"},
        {"frs", 21, "462.72500", false, false, false, "FR22"},
        // The weather channels in their usual numbering, not in frequency order.
        {"noaa", 0, "162.55000", true, true, true, "WX1"},
        {"noaa", 1, "162.40000", true, true, true, "WX2"},
        {"noaa", 2, "162.47500", true, true, true, "WX3"},
        {"noaa", 3, "162.42500", true, true, true, "WX4"},
        {"noaa", 4, "162.45000", true, true, true, "WX5"},
        {"noaa", 5, "162.50000", true, true, true, "WX6"},
        {"noaa", 6, "162.52500", true, true, true, "WX7"},
        {"calling", 0, "146.52000", false, true, true, "2M"},
        {"calling", 1, "446.00000", false, true, true, "70CM"},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.list) + " " + std::to_string(e.index));
        const Result<StockList> list = LoadStockList(StockFolder(kRes), e.list, doc.Image());
        ASSERT_TRUE(list.ok());
        const ImageBytes before = doc.Image();
        const Result<std::vector<int>> imported = ImportStockList(doc, list.value());
        ASSERT_TRUE(imported.ok());
        const int n = imported.value().at(static_cast<size_t>(e.index));
        const RadioImage& image = doc.Image();
        EXPECT_EQ(image.GetFreqText(n, true), e.rx);
        EXPECT_EQ(image.IsTxBlank(n) && image.GetTransmitText(n).empty(), e.receiveOnly);
        if (!e.receiveOnly) {
            EXPECT_EQ(image.GetTransmitText(n), e.rx);  // simplex
        }
        EXPECT_EQ(image.GetWide(n) != 0, e.wide);
        EXPECT_EQ(image.GetHighPower(n) != 0, e.high);
        EXPECT_EQ(DecodeName(image.GetName(n).data()), e.name);
        doc.Undo();
        ASSERT_TRUE(doc.Image() == before);
    }
}

TEST(StockListsTest, RefusedWithoutRoomOrForAnUnknownName) {
    CTavrikDoc doc(kRes + "/setting.ini");
    NewModel(doc, 1);
    const Result<StockList> list = LoadStockList(StockFolder(kRes), "pmr446", doc.Image());
    ASSERT_TRUE(list.ok());
    {
        // The block ends the step before the copy is taken, so the fill belongs to the starting
        // state and not to the import.
        CTavrikDoc::StepScope step(doc, "Fill");
        for (int n = 1; n <= 84; ++n) {  // 15 empty channels left, 16 needed
            step.Image().SetFreqText(n, true, "440.00000");
            step.Image().SetFreqText(n, false, "000.00000");
        }
    }
    const ImageBytes before = doc.Image();
    const Result<std::vector<int>> imported = ImportStockList(doc, list.value());
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(imported.error().key, "IDS_STOCK_NO_ROOM");
    // The details are the list's name, the channels needed and the channels free, in that order.
    EXPECT_EQ(imported.error().details, (std::vector<std::string>{"pmr446", "16", "15"}));
    EXPECT_TRUE(doc.Image() == before);

    // A name must match a shipped list exactly: an empty name, other letter case, a path and an
    // added extension are all refused as not found.
    for (const char* name : {"", "PMR446", "../setting", "pmr446.csv"}) {
        const Result<StockList> bad = LoadStockList(StockFolder(kRes), name, doc.Image());
        ASSERT_FALSE(bad.ok()) << name;
        EXPECT_EQ(bad.error().code, ErrorCode::NotFound);
    }
}

// A channel of the list that the document already has, receiving and transmitting where it
// does, is not added a second time; the count of those left out comes back.
TEST(StockListsTest, ChannelsTheDocumentHasAreSkipped) {
    struct Held {
        int channel;
        const char* rx;
        const char* tx;  // "" for receive-only
    };
    struct Case {
        const char* label;
        int model;
        const char* list;
        std::vector<Held> held;
        int filled;  // channels 1..filled programmed on 440.00000 besides
        int skipped;
        std::vector<const char*> added;  // receive frequencies written, in order
    };
    const Case cases[] = {
        {"a simplex calling channel",
         0,
         "calling",
         {{5, "146.52000", "146.52000"}},
         0,
         1,
         {"145.50000"}},
        {"a receive-only weather channel",
         0,
         "noaa",
         {{9, "162.55000", ""}},
         0,
         1,
         {"162.40000", "162.47500", "162.42500", "162.45000", "162.50000", "162.52500"}},
        // The same receive frequency with a transmit frequency is another channel.
        {"a weather frequency that transmits",
         0,
         "noaa",
         {{9, "162.55000", "162.55000"}},
         0,
         0,
         {"162.55000", "162.40000", "162.47500", "162.42500", "162.45000", "162.50000",
          "162.52500"}},
        // 15 empty channels: the list's 16 would not fit, the 15 that are new do.
        {"room for the new ones only",
         1,
         "pmr446",
         {{84, "446.00625", "446.00625"}},
         83,
         1,
         {"446.01875", "446.03125", "446.04375", "446.05625", "446.06875", "446.08125", "446.09375",
          "446.10625", "446.11875", "446.13125", "446.14375", "446.15625", "446.16875", "446.18125",
          "446.19375"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CTavrikDoc doc(kRes + "/setting.ini");
        NewModel(doc, c.model);
        {
            CTavrikDoc::StepScope step(doc, "Programmed");
            for (int n = 1; n <= c.filled; ++n) {
                channel::CommitFrequency(step.Image(), n, true, "440.00000", "");
            }
            for (const Held& h : c.held) {
                channel::CommitFrequency(step.Image(), h.channel, true, h.rx, "");
                channel::CommitFrequency(step.Image(), h.channel, false, h.tx,
                                         step.Image().GetTransmitText(h.channel));
            }
        }
        const Result<StockList> list = LoadStockList(StockFolder(kRes), c.list, doc.Image());
        ASSERT_TRUE(list.ok());
        const ImageBytes before = doc.Image();
        int skipped = -1;
        const Result<std::vector<int>> imported = ImportStockList(doc, list.value(), &skipped);
        ASSERT_TRUE(imported.ok()) << ErrorText(imported.error());
        EXPECT_EQ(skipped, c.skipped);
        ASSERT_EQ(imported.value().size(), c.added.size());
        for (size_t i = 0; i < c.added.size(); ++i) {
            EXPECT_EQ(doc.Image().GetFreqText(imported.value()[i], true), c.added[i]);
        }
        for (const Held& h : c.held) {
            EXPECT_EQ(doc.Image().GetRecord(h.channel), RadioImage(before).GetRecord(h.channel));
        }
        doc.Undo();
        EXPECT_TRUE(doc.Image() == before);

        // Again: every channel is there now, and nothing is written.
        ASSERT_TRUE(ImportStockList(doc, list.value()).ok());
        const ImageBytes full = doc.Image();
        const Result<std::vector<int>> again = ImportStockList(doc, list.value(), &skipped);
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().key, "IDS_STOCK_ALL_PRESENT");
        EXPECT_EQ(skipped, static_cast<int>(list.value().fitting.size()));
        EXPECT_TRUE(doc.Image() == full);
    }
}

}  // namespace
}  // namespace tavrik
