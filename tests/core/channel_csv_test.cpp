// SPDX-License-Identifier: GPL-3.0-or-later
// Channel lists as CSV: export, import of files written by other programs, the report,
// and the record operations shared with copy and paste.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "exchange/channel_csv.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::TempFolder;

// Two bands, 136 to 174 MHz and 400 to 480 MHz, with the gap between them.
constexpr char kSettings[] =
    "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174MHz/400-480MHz\r\n";

using Record = std::array<uint8_t, 16>;

// The record of channel n is the sixteen bytes at 16 * n, so channel 1 starts at byte 16 and
// channel 99 at byte 1584. The result is a copy, which a later edit of the document does not
// change, and comparing two of them compares every byte of the record. n is not checked here, so
// callers pass channels that exist.
Record RecordOf(const CTavrikDoc& doc, int n) {
    Record r;
    std::copy_n(doc.Image().begin() + 16 * n, 16, r.begin());
    return r;
}

// Binary mode keeps line ends and any byte order mark as they are on disk, because the reader
// under test has to deal with them itself. A file that can't be opened gives an empty string,
// which shows up in a test as an import with no channel rows rather than as a read error.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(TAVRIK_SOURCE_DIR) + "/tests/fixtures/csv/" + name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines end at LF and one CR before it is dropped, so CRLF and LF texts compare alike. A line end
// at the very end of the text adds no empty line: "a\r\nb\r\n" gives two lines, which the line
// counts in the tests rely on.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Cuts at every comma and knows nothing of quotes. That is enough for exported rows here, since
// the names programmed in these tests have no comma; a quoted name stays one cell with its quotes
// still on it.
std::vector<std::string> SplitCells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream s(row);
    for (std::string cell; std::getline(s, cell, ',');) {
        cells.push_back(cell);
    }
    // getline gives nothing after a final comma, so the last empty cell is added by hand. An
    // exported row ends in "5.0W,,,,,": the loop finds 20 cells and this makes the 21 that the
    // header has.
    if (!row.empty() && row.back() == ',') {
        cells.push_back("");
    }
    return cells;
}

// A channel as the channel editors leave it.
struct Programmed {
    const char* rx;
    const char* tx;  // nullptr: receive-only
    // Tone codes as the image stores them, with 0 for no tone: rxTone is what the receiver
    // decodes, txTone what the transmitter encodes.
    int rxTone, txTone;
    bool wide, high;
    const char* name;
};

// Writes a channel straight into the image, going round the CSV code, so that a test's starting
// data does not depend on what it tests. The record has no transmit frequency of its own: it holds
// a direction and a distance, worked out here from the pair.
void Program(CTavrikDoc& doc, int n, const Programmed& c) {
    RawEdit(doc)->SetFreqText(n, true, c.rx);
    const int32_t rx = ParseFrequency(c.rx);
    const int32_t tx = c.tx ? ParseFrequency(c.tx) : 0;
    // Direction 1 is transmit below receive, 2 above, 0 the same. 145.5 with 144.9 gives 1 and an
    // offset of 0.6 MHz. For receive-only tx is 0, so the direction is 1 and the offset equals the
    // receive frequency, which is the stored mark of a channel that can't transmit.
    RawEdit(doc)->SetShift(n, rx > tx ? 1 : (rx < tx ? 2 : 0));
    RawEdit(doc)->SetFreqText(n, false, FormatFrequency(rx > tx ? rx - tx : tx - rx));
    RawEdit(doc)->SetToneCode(n, true, c.rxTone);
    RawEdit(doc)->SetToneCode(n, false, c.txTone);
    RawEdit(doc)->SetWide(n, c.wide);
    RawEdit(doc)->SetHighPower(n, c.high);
    const NameBytes name = EncodeName(c.name);
    RawEdit(doc)->SetName(n, name);
    // The flag follows the name as it reads back from the encoded bytes, not the text passed in,
    // so a name that encodes to nothing counts as absent.
    RawEdit(doc)->SetNamePresent(n, !DecodeName(name.data()).empty());
}

// Googletest builds a new fixture object for each test, so tests share neither the folder nor
// documents. SetUp has to write the settings file before the body runs, because every document
// made by NewDoc is opened on that path.
class ChannelCsvTest : public ::testing::Test {
  protected:
    void SetUp() override { settings = folder.Write("setting.ini", kSettings); }

    // A new document is not quite empty: channel 1 is programmed on 136 MHz, simplex, wide and
    // high power, and the others have no receive frequency. Tests that count exported rows or look
    // for empty channels must allow for it. It starts unmodified and with nothing to undo.
    std::unique_ptr<CTavrikDoc> NewDoc() const {
        auto doc = std::make_unique<CTavrikDoc>(settings);
        doc->NewDocument();
        return doc;
    }

    // Imports a one-row list with the given header and row into a new document.
    ImportReport ImportRow(const std::string& header, const std::string& row,
                           std::unique_ptr<CTavrikDoc>* out = nullptr) const {
        auto doc = NewDoc();
        ImportReport report = ImportChannelsCsv(*doc, header + "\n" + row + "\n");
        if (out) {
            *out = std::move(doc);
        }
        return report;
    }

    TempFolder folder;
    std::string settings;
};

// Tone codes used below.
constexpr int k67_0 = 1, k88_5 = 9, k100_0 = 13, k103_5 = 14, k123_0 = 19, k254_1 = 50;
// Codes 1 to 50 are CTCSS tones, 51 to 154 normal DCS codes and 155 to 258 the same DCS codes
// inverted. The inverted code is therefore the normal one plus 104: 023 is 51 and 155, 053 is 60
// and 164, 754 is 154 and 258.
constexpr int kD023N = 51, kD025N = 52, kD053N = 60, kD754N = 154;
constexpr int kD023I = 155, kD053I = 164, kD754I = 258;

struct RoundTripCase {
    const char* label;
    Programmed channel;
    // Thirteen cells joined by commas, the columns 3 to 15 of a row counted from 0. An empty
    // Duplex makes the text start with a comma.
    const char* cells;  // exported Duplex .. Power
};

// The pair of tones picks the Tone cell. No tones leave it empty, a transmit CTCSS tone alone is
// Tone, the same CTCSS tone both ways is TSQL, and one DCS number both ways is DTCS. Other pairs
// are Cross, with CrossMode written as transmit->receive. In DtcsPolarity the first letter is
// transmit and the second receive: decoding 023 normal while sending 023 inverted gives RN. Cells
// the mode doesn't use hold the fillers 88.5, 023 and NN.
const RoundTripCase kRoundTrips[] = {
    {"simplex, no tones",
     {"145.00000", "145.00000", 0, 0, true, true, ""},
     ",0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W"},
    {"minus, encode only",
     {"145.50000", "144.90000", 0, k100_0, true, true, "RPT1"},
     "-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W"},
    {"plus, TSQL, narrow, low",
     {"440.00000", "445.00000", k254_1, k254_1, false, false, "UHF"},
     "+,5.000000,TSQL,254.1,254.1,023,NN,023,Tone->Tone,NFM,5.00,,1.0W"},
    {"DTCS NN",
     {"146.00000", "146.00000", kD023N, kD023N, true, true, "D1"},
     ",0.000000,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W"},
    {"DTCS RN",
     {"146.01250", "146.01250", kD023N, kD023I, true, true, "D2"},
     ",0.000000,DTCS,88.5,88.5,023,RN,023,Tone->Tone,FM,5.00,,5.0W"},
    {"DTCS NR",
     {"146.02500", "146.02500", kD754I, kD754N, true, true, "D3"},
     ",0.000000,DTCS,88.5,88.5,754,NR,754,Tone->Tone,FM,5.00,,5.0W"},
    {"DTCS RR",
     {"146.03750", "146.03750", kD053I, kD053I, true, true, "D4"},
     ",0.000000,DTCS,88.5,88.5,053,RR,053,Tone->Tone,FM,5.00,,5.0W"},
    {"Tone->Tone",
     {"146.05000", "146.05000", k88_5, k100_0, true, true, ""},
     ",0.000000,Cross,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W"},
    {"->Tone",
     {"146.06250", "146.06250", k123_0, 0, true, true, ""},
     ",0.000000,Cross,88.5,123.0,023,NN,023,->Tone,FM,5.00,,5.0W"},
    {"Tone->DTCS",
     {"146.07500", "146.07500", kD053I, k100_0, true, true, ""},
     ",0.000000,Cross,100.0,88.5,023,NR,053,Tone->DTCS,FM,5.00,,5.0W"},
    {"DTCS->Tone",
     {"146.08750", "146.08750", k67_0, kD025N, true, true, ""},
     ",0.000000,Cross,88.5,67.0,025,NN,023,DTCS->Tone,FM,5.00,,5.0W"},
    {"DTCS->DTCS",
     {"146.10000", "146.10000", kD754I, kD023N, true, true, ""},
     ",0.000000,Cross,88.5,88.5,023,NR,754,DTCS->DTCS,FM,5.00,,5.0W"},
    {"DTCS->",
     {"146.11250", "146.11250", 0, kD754I, true, true, ""},
     ",0.000000,Cross,88.5,88.5,754,RN,023,DTCS->,FM,5.00,,5.0W"},
    {"->DTCS",
     {"146.12500", "146.12500", kD023I, 0, true, true, ""},
     ",0.000000,Cross,88.5,88.5,023,NR,023,->DTCS,FM,5.00,,5.0W"},
    {"DTCS NN, another code",
     {"146.13750", "146.13750", kD053N, kD053N, true, true, ""},
     ",0.000000,DTCS,88.5,88.5,053,NN,053,Tone->Tone,FM,5.00,,5.0W"},
    {"receive-only with a decode tone",
     {"162.55000", nullptr, k123_0, 0, true, true, "WX"},
     "off,0.000000,Cross,88.5,123.0,023,NN,023,->Tone,FM,5.00,,5.0W"},
    {"receive-only, narrow, low",
     {"470.00625", nullptr, 0, 0, false, false, "RX"},
     "off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,1.0W"},
    {"name with a leading space",
     {"147.00000", "147.60000", 0, 0, true, false, " A-1"},
     "+,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,1.0W"},
    {"name with a space inside",
     {"147.50000", "147.50000", 0, 0, false, true, "A B"},
     ",0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,5.0W"},
};

// Each case is exported from its own channel, read back into a new document, and must give
// the same sixteen record bytes; the exported cells show the mapping itself.
TEST_F(ChannelCsvTest, RoundTripKeepsEveryChannelRecord) {
    auto original = NewDoc();
    // Channel 1 is already programmed in a new document and channel 2 is left empty, so the export
    // must skip a gap before the first case. That puts case i in channel 3 + i and on lines[2 +
    // i], after the header and channel 1. More cases are possible while the last one stays within
    // channel 99.
    const int first = 3;
    for (size_t i = 0; i < std::size(kRoundTrips); ++i) {
        Program(*original, first + static_cast<int>(i), kRoundTrips[i].channel);
    }
    const std::string csv = ExportChannelsCsv(*original);
    const std::vector<std::string> lines = SplitLines(csv);
    ASSERT_EQ(lines.size(), 1 + 1 + std::size(kRoundTrips));  // header, channel 1, cases
    EXPECT_EQ(lines[0], ChannelCsvHeader());

    auto copy = NewDoc();
    const ImportReport report = ImportChannelsCsv(*copy, csv);
    EXPECT_EQ(report.imported, static_cast<int>(lines.size() - 1)) << report.Text();
    // Even a note would fail here: values that came out of a record must go back in without any
    // rounding or change of name.
    EXPECT_TRUE(report.issues.empty()) << report.Text();

    for (size_t i = 0; i < std::size(kRoundTrips); ++i) {
        SCOPED_TRACE(kRoundTrips[i].label);
        const int n = first + static_cast<int>(i);
        const std::vector<std::string> cells = SplitCells(lines[2 + i]);
        ASSERT_EQ(cells.size(), 21u);
        EXPECT_EQ(cells[0], std::to_string(n));
        std::string middle;
        // The separator goes in front of each cell except the first, so empty cells still leave
        // their commas and the text can be compared with the table in one go.
        for (int c = 3; c <= 15; ++c) {
            middle += (c > 3 ? "," : "") + cells[c];
        }
        EXPECT_EQ(middle, kRoundTrips[i].cells);
        EXPECT_EQ(RecordOf(*copy, n), RecordOf(*original, n));
    }
    // Goes over the whole list, so that channel 1 comes through as well and the channels that had
    // no row stay empty in the copy.
    for (int n = 1; n <= kChannelCount; ++n) {
        EXPECT_EQ(RecordOf(*copy, n), RecordOf(*original, n)) << "channel " << n;
    }
}

TEST_F(ChannelCsvTest, ExportWritesTheGenericColumnsAndSkipsEmptyChannels) {
    auto doc = NewDoc();
    Program(*doc, 2, {"145.50000", "144.90000", kD053I, k100_0, true, true, "rpt1"});
    Program(*doc, 40, {"446.00625", nullptr, 0, 0, false, false, " X"});
    // A transmit tone on a receive-only channel is not shown by the table, nor exported.
    RawEdit(*doc)->SetToneCode(40, false, k88_5);

    // Compares the whole text, byte for byte, so a changed column order, line end or number of
    // decimals fails here. The name " X" is quoted because blanks around an unquoted cell are
    // dropped on import, and "rpt1" comes out in capitals because that is how the name is stored.
    EXPECT_EQ(ExportChannelsCsv(*doc),
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
              "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,"
              "RPT1CALL,RPT2CALL,DVCODE\r\n"
              "1,,136.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n"
              "2,RPT1,145.500000,-,0.600000,Cross,100.0,88.5,023,NR,053,Tone->DTCS,FM,5.00,,"
              "5.0W,,,,,\r\n"
              "40,\" X\",446.006250,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,"
              "1.0W,,,,,\r\n");

    // A chosen set, in the given order; empty and impossible channels are left out.
    const std::vector<std::string> lines = SplitLines(ExportChannelsCsv(*doc, {40, 5, 2, 0, 100}));
    // The header and two rows: channel 5 is empty, and 0 and 100 lie outside 1 to 99. The prefixes
    // below include the comma, so that "2," can't match a channel such as 20.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 3), "40,");
    EXPECT_EQ(lines[2].substr(0, 2), "2,");

    // A blank receive frequency alone makes a channel empty for the export, whatever tones, name
    // and power are still in the record. With no channel left the header is still written.
    RawEdit(*doc)->SetFreqText(1, true, "");
    RawEdit(*doc)->SetFreqText(2, true, "");
    RawEdit(*doc)->SetFreqText(40, true, "");
    EXPECT_EQ(ExportChannelsCsv(*doc), std::string(ChannelCsvHeader()) + "\r\n");
}

TEST_F(ChannelCsvTest, ReadsAFileWrittenByAnotherProgram) {
    auto doc = NewDoc();
    const ImportReport report = ImportChannelsCsv(*doc, Fixture("other_program.csv"));
    EXPECT_EQ(report.imported, 7) << report.Text();
    EXPECT_EQ(report.skipped, 0) << report.Text();
    EXPECT_TRUE(report.issues.empty()) << report.Text();

    // tx is an empty string where the channel must not transmit. wide and high are ints because
    // the image getters are compared with 0 and 1.
    struct Expected {
        int n;
        const char* rx;
        const char* tx;
        int rxTone, txTone, wide, high;
        const char* name;
    };
    // Stored values, not cells. For a split row the Offset cell holds the transmit frequency
    // itself, and the import turns it into a direction and a distance: channel 5 ends up 0.6 MHz
    // down, channel 10 0.6 MHz up. Polarity RN on channel 8 becomes an inverted transmit code and
    // a normal receive code.
    const Expected expected[] = {
        {1, "146.52000", "146.52000", 0, 0, 1, 1, "CALL"},
        {2, "147.00000", "147.60000", 0, k103_5, 1, 1, "RPT"},
        {5, "146.94000", "146.34000", k100_0, k100_0, 0, 0, "SPLT"},  // split, TSQL
        {7, "162.55000", "", 0, 0, 1, 1, "WX1"},                      // off
        {8, "446.10000", "446.10000", kD754N, kD754I, 0, 0, "DCS"},   // RN
        {9, "145.20000", "144.60000", k123_0, kD025N, 1, 1, "X"},     // DTCS->Tone
        {10, "145.10000", "145.70000", 0, 0, 1, 1, "UP"},             // split upwards
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE("channel " + std::to_string(e.n));
        EXPECT_EQ(doc->Image().GetFreqText(e.n, true), e.rx);
        EXPECT_EQ(doc->Image().GetTransmitText(e.n), e.tx);
        EXPECT_EQ(doc->Image().GetToneCode(e.n, true), e.rxTone);
        EXPECT_EQ(doc->Image().GetToneCode(e.n, false), e.txTone);
        EXPECT_EQ(doc->Image().GetWide(e.n), e.wide);
        EXPECT_EQ(doc->Image().GetHighPower(e.n), e.high);
        EXPECT_EQ(DecodeName(doc->Image().GetName(e.n).data()), e.name);
    }
    // Receive-only is stored as the editors store it: offset bytes = receive bytes, minus.
    const Record wx = RecordOf(*doc, 7);
    // The receive frequency is in bytes 0 to 3 of the record and the offset in bytes 5 to 8, with
    // byte 4 between them taking no part in the comparison.
    EXPECT_TRUE(std::equal(wx.begin(), wx.begin() + 4, wx.begin() + 5));
    EXPECT_EQ(doc->Image().GetShift(7), 1);
    EXPECT_TRUE(doc->Image().IsRxEmpty(3));
}

TEST_F(ChannelCsvTest, MatchesColumnsByNameInAnyOrderAndCase) {
    auto doc = NewDoc();
    const ImportReport report = ImportChannelsCsv(*doc, Fixture("reordered_columns.csv"));
    EXPECT_EQ(report.imported, 3) << report.Text();
    // The size is asserted, not just expected, since the lines below index into the issues and
    // would read past the end of a shorter list.
    ASSERT_EQ(report.issues.size(), 2u) << report.Text();
    EXPECT_EQ(report.issues[0].line, 2);
    EXPECT_FALSE(report.issues[0].isError);
    EXPECT_NE(ErrorText(report.issues[0].message).find("\"Home\" stored as \"HOME\""),
              std::string::npos)
        << ErrorText(report.issues[0].message);
    EXPECT_EQ(report.issues[1].line, 3);
    EXPECT_FALSE(report.issues[1].isError);
    // The comma belongs to the name, so the cell has to be read as quoted. It is not in the
    // radio's alphabet, and the stored name ends before it.
    EXPECT_NE(ErrorText(report.issues[1].message).find("\"Rpt, 2\" stored as \"RPT\""),
              std::string::npos)
        << ErrorText(report.issues[1].message);

    EXPECT_EQ(doc->Image().GetFreqText(10, true), "145.50000");
    EXPECT_EQ(doc->Image().GetWide(10), 0);
    EXPECT_EQ(doc->Image().GetHighPower(10), 1);  // no Power column: high, as a new channel
    EXPECT_EQ(DecodeName(doc->Image().GetName(10).data()), "HOME");
    EXPECT_EQ(doc->Image().GetTransmitText(11), "431.55000");
    EXPECT_EQ(doc->Image().GetToneCode(11, false), 0);
    // Quoted cells keep their blanks; the name alphabet has the space.
    EXPECT_EQ(DecodeName(doc->Image().GetName(12).data()), "  Z ");
    EXPECT_TRUE(doc->Image().IsTxBlank(12));
}

TEST_F(ChannelCsvTest, ReportsEachRefusedRowByLineAndImportsTheRest) {
    auto doc = NewDoc();
    // A second new document serves as the reference for channels whose rows were refused.
    const auto before = NewDoc();
    const ImportReport report = ImportChannelsCsv(*doc, Fixture("bad_rows.csv"));

    struct Issue {
        int line;
        bool isError;
        const char* fragment;
    };
    const Issue expected[] = {
        {3, true,
         "receive frequency 600.000000 MHz is outside the radio's range 136.00000 to "
         "479.99500 MHz"},
        {4, true, "rToneFreq \"88.6\" is not one of the radio's CTCSS tones"},
        {5, true, "Location 0: this radio's channels are numbered from 1"},
        {6, true, "Location \"abc\" is not a channel number"},
        {7, true, "the row has 5 cells where the header has 21"},
        {8, true, "Duplex \"x\""},
        {9, true, "Mode \"AM\" is not available"},
        {12, true, "DtcsCode \"024\" is not one of the radio's DCS codes"},  // after 2-line cell
        {13, true, "transmit frequency 483.000000 MHz is outside"},
        {14, true, "DtcsPolarity \"XN\""},
        {15, false, "name \"A?B\" stored as \"A\""},
        {16, false, "receive frequency 145.003000 MHz stored as 145.00500 MHz"},
        {17, true, "Tone \"TSQL-R\""},
        {18, true, "300.000000 MHz lies between the radio's bands (174.00000 to 400.00000"},
        {20, true, "Power \"Mid\""},
        {21, true, "quoted cell is not closed"},
    };
    ASSERT_EQ(report.issues.size(), std::size(expected)) << report.Text();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].fragment);
        EXPECT_EQ(report.issues[i].line, expected[i].line);
        EXPECT_EQ(report.issues[i].isError, expected[i].isError);
        EXPECT_NE(ErrorText(report.issues[i].message).find(expected[i].fragment), std::string::npos)
            << ErrorText(report.issues[i].message);
    }
    EXPECT_EQ(report.imported, 5);  // OK1, ML, A?B, SNAP, FILL
    EXPECT_EQ(report.skipped, 14);

    EXPECT_EQ(DecodeName(doc->Image().GetName(1).data()), "OK1");
    EXPECT_EQ(doc->Image().GetFreqText(9, true), "145.70000");
    EXPECT_EQ(DecodeName(doc->Image().GetName(13).data()), "A");
    EXPECT_EQ(doc->Image().GetFreqText(14, true), "145.00500");
    // Filler cells that the tone mode does not use are not read, whatever they hold.
    EXPECT_EQ(doc->Image().GetToneCode(16, true), 0);
    EXPECT_EQ(doc->Image().GetToneCode(16, false), 0);
    // A refused row must leave its channel just as a new document has it, with no cell that was
    // read before the bad one written already.
    for (int n : {2, 3, 6, 7, 8, 10, 11, 12, 15, 17, 18, 19}) {
        EXPECT_EQ(RecordOf(*doc, n), RecordOf(*before, n)) << "channel " << n;
    }

    const std::string text = report.Text();
    EXPECT_NE(text.find("line 3: receive frequency 600.000000 MHz"), std::string::npos) << text;
    EXPECT_NE(text.find("line 15: note: name"), std::string::npos) << text;
    // The text ends with a line end, so the search starts one character before it and finds the
    // end of the line before the last. What follows is the summary line. Were it the only line,
    // rfind would give npos, and npos + 1 is 0, the start of the text.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              "5 channels imported, 14 rows skipped\n");
}

struct CellCase {
    const char* label;
    const char* cells;  // Location,Frequency,Duplex,Offset,Mode,Power
    // When false, the fields below are not looked at and the row must give exactly one error.
    bool ok;
    const char* rx;
    const char* tx;
    int wide, high;
};

TEST_F(ChannelCsvTest, ReadsTheUsualSpellingsOfFrequenciesModesAndPowers) {
    // The limits are taken at face value: 479.995 is stored, while 479.996 is refused and not
    // pulled down to the nearest step. A minus offset of 200 from 146.52 would end below zero.
    // Split without an Offset has no transmit frequency and is refused, yet plus without one is
    // simply simplex. Power turns high at 2.5 W, with or without the unit, and an empty cell means
    // high.
    const CellCase cases[] = {
        {"short MHz", "1,146.52,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"six decimals", "1,146.520000,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"unit", "1,146.52 MHz,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"unit without space", "1,146.52mhz,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"blanks around", "1 , 146.52 ,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"whole MHz", "1,146,,,FM,5.0W", true, "146.00000", "146.00000", 1, 1},
        {"comma decimal", "1,\"146,52\",,,FM,5.0W", false, "", "", 0, 0},
        {"no frequency", "1,,,,FM,5.0W", false, "", "", 0, 0},
        {"below range", "1,135.995,,,FM,5.0W", false, "", "", 0, 0},
        {"upper limit", "1,479.995,,,FM,5.0W", true, "479.99500", "479.99500", 1, 1},
        {"above range", "1,479.996,,,FM,5.0W", false, "", "", 0, 0},
        {"huge", "1,99999999999,,,FM,5.0W", false, "", "", 0, 0},
        {"upper-case OFF", "1,146.52,OFF,,FM,5.0W", true, "146.52000", "", 1, 1},
        {"plus without offset", "1,146.52,+,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"split needs Offset", "1,146.52,split,,FM,5.0W", false, "", "", 0, 0},
        {"split equal", "1,146.52,split,146.52,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"minus below zero", "1,146.52,-,200,FM,5.0W", false, "", "", 0, 0},
        {"bad offset", "1,146.52,-,0.6.0,FM,5.0W", false, "", "", 0, 0},
        {"nfm lower case", "1,146.52,,,nfm,5.0W", true, "146.52000", "146.52000", 0, 1},
        {"empty mode", "1,146.52,,,,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"WFM", "1,146.52,,,WFM,5.0W", false, "", "", 0, 0},
        {"2.5 W is high", "1,146.52,,,FM,2.5W", true, "146.52000", "146.52000", 1, 1},
        {"2.4 W is low", "1,146.52,,,FM,2.4 W", true, "146.52000", "146.52000", 1, 0},
        {"plain watts", "1,146.52,,,FM,5", true, "146.52000", "146.52000", 1, 1},
        {"HIGH", "1,146.52,,,FM,HIGH", true, "146.52000", "146.52000", 1, 1},
        {"low", "1,146.52,,,FM,low", true, "146.52000", "146.52000", 1, 0},
        {"empty power", "1,146.52,,,FM,", true, "146.52000", "146.52000", 1, 1},
        {"location 99", "99,146.52,,,FM,5.0W", true, "146.52000", "146.52000", 1, 1},
        {"location 100", "100,146.52,,,FM,5.0W", false, "", "", 0, 0},
        {"location 1.5", "1.5,146.52,,,FM,5.0W", false, "", "", 0, 0},
        {"no location", ",146.52,,,FM,5.0W", false, "", "", 0, 0},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CTavrikDoc> doc;
        const ImportReport report =
            ImportRow("Location,Frequency,Duplex,Offset,Mode,Power", c.cells, &doc);
        EXPECT_EQ(report.imported, c.ok ? 1 : 0) << report.Text();
        if (!c.ok) {
            ASSERT_EQ(report.issues.size(), 1u) << report.Text();
            EXPECT_TRUE(report.issues[0].isError);
            EXPECT_EQ(report.issues[0].line, 2);
            continue;
        }
        // The accepted rows are for channel 1 or channel 99, and the first digit tells them apart.
        // A new case for some other channel needs this line changed too.
        const int n = c.cells[0] == '9' ? 99 : 1;
        EXPECT_EQ(doc->Image().GetFreqText(n, true), c.rx);
        EXPECT_EQ(doc->Image().GetTransmitText(n), c.tx);
        EXPECT_EQ(doc->Image().GetWide(n), c.wide);
        EXPECT_EQ(doc->Image().GetHighPower(n), c.high);
    }
}

// Receive and transmit frequencies are snapped as the channel editors snap them, and the
// offset is worked out from the snapped pair.
TEST_F(ChannelCsvTest, SnapsFrequenciesLikeTheEditors) {
    struct SnapCase {
        const char* cells;  // Frequency,Duplex,Offset
        const char* rx;
        const char* tx;
        // How many notes the row must give, one for each frequency the import had to report as
        // moved.
        int notes;
    };
    // 145.00625 is kept exactly, though it is off the 5 kHz steps, while 145.0075 goes to 145.005
    // even though 145.00625 is nearer. In the row with +0.6 both ends move: 145.003 becomes
    // 145.005 and the wanted 145.603 becomes 145.605, hence two notes. In the simplex rows
    // transmit follows receive and one note covers both.
    const SnapCase cases[] = {
        {"145.003,,", "145.00500", "145.00500", 1},
        {"145.00625,,", "145.00625", "145.00625", 0},
        {"145.0075,,", "145.00500", "145.00500", 1},
        {"145.000001,,", "145.00000", "145.00000", 1},  // 1 Hz is below the field's 10 Hz
        {"145.003,+,0.6", "145.00500", "145.60500", 2},
        {"145.00625,-,0.6", "145.00625", "144.40625", 0},
        {"145.0,split,144.403", "145.00000", "144.40500", 1},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.cells);
        std::unique_ptr<CTavrikDoc> doc;
        const ImportReport report =
            ImportRow("Location,Frequency,Duplex,Offset", std::string("4,") + c.cells, &doc);
        ASSERT_EQ(report.imported, 1) << report.Text();
        EXPECT_EQ(static_cast<int>(report.issues.size()), c.notes) << report.Text();
        for (const ImportIssue& issue : report.issues) {
            EXPECT_FALSE(issue.isError);
        }
        EXPECT_EQ(doc->Image().GetFreqText(4, true), c.rx);
        EXPECT_EQ(doc->Image().GetTransmitText(4), c.tx);
    }
}

TEST_F(ChannelCsvTest, ImportIsOneUndoStepAndMarksTheDocumentModified) {
    auto doc = NewDoc();
    Program(*doc, 30, {"440.00000", "445.00000", 0, k100_0, true, true, "KEEP"});
    Program(*doc, 31, {"441.00000", "441.00000", kD053N, kD053N, false, false, "OLD"});
    // Clears the flag and the history after the setup, so that what is seen below comes from the
    // import. The image is copied at this point to compare with after the undo.
    doc->SetModifiedFlag(false);
    doc->ClearHistory();
    const ImageBytes before = doc->Image();

    const ImportReport report =
        ImportChannelsCsv(*doc, "Location,Name,Frequency\n31,NEW,146.5\n2,TWO,147.0\n");
    ASSERT_EQ(report.imported, 2) << report.Text();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->CanUndo());
    EXPECT_EQ(doc->UndoName(), "Import channels");

    // The row replaces the whole record: nothing of the old channel 31 survives.
    EXPECT_EQ(DecodeName(doc->Image().GetName(31).data()), "NEW");
    // The list has no tone, mode or power columns, so these are the defaults for a new channel: no
    // tone, wide, high power. The old channel 31 was narrow, on low power and had a DCS code,
    // which makes any leftover visible.
    EXPECT_EQ(doc->Image().GetToneCode(31, true), 0);
    EXPECT_EQ(doc->Image().GetWide(31), 1);
    EXPECT_EQ(doc->Image().GetHighPower(31), 1);
    // Channel 30 has no row in the list and must keep its bytes. The lambda cuts its record out of
    // the saved image, since RecordOf only takes a document.
    EXPECT_EQ(RecordOf(*doc, 30), [&] {
        Record r;
        std::copy_n(before.begin() + 16 * 30, 16, r.begin());
        return r;
    }());

    // One undo brings back both channels, and the empty history after it shows that the two rows
    // did not become two steps.
    doc->Undo();
    EXPECT_EQ(doc->Image(), before);
    EXPECT_FALSE(doc->CanUndo());

    // Nothing importable: no step, no modification.
    auto untouched = NewDoc();
    const ImportReport none = ImportChannelsCsv(*untouched, "Location,Frequency\n1,600\n");
    EXPECT_EQ(none.imported, 0);
    EXPECT_FALSE(untouched->IsModified());
    EXPECT_FALSE(untouched->CanUndo());
}

TEST_F(ChannelCsvTest, RefusesTextsWithoutRowsOrChannelNumbers) {
    struct TextCase {
        const char* label;
        const char* text;
        int line;
        const char* fragment;
        int skipped;
    };
    const TextCase cases[] = {
        {"empty", "", 0, "no channel rows", 0},
        {"only comments and blanks", "\xEF\xBB\xBF# nothing\r\n\r\n  \r\n,,,\r\n", 0,
         "no channel rows", 0},
        {"header only", "Location,Frequency\r\n", 0, "no channel rows", 0},
        {"no Location column", "# list\nName,Frequency\nA,146.5\nB,146.6\n", 2,
         "no Location column", 2},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto doc = NewDoc();
        const ImportReport report = ImportChannelsCsv(*doc, c.text);
        EXPECT_EQ(report.imported, 0);
        EXPECT_EQ(report.skipped, c.skipped);
        ASSERT_EQ(report.issues.size(), 1u) << report.Text();
        EXPECT_TRUE(report.issues[0].isError);
        EXPECT_EQ(report.issues[0].line, c.line);
        EXPECT_NE(ErrorText(report.issues[0].message).find(c.fragment), std::string::npos);
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(ChannelCsvTest, LaterRowForTheSameChannelWinsWithANote) {
    auto doc = NewDoc();
    const ImportReport report =
        ImportChannelsCsv(*doc, "Location,Name,Frequency\n5,AAA,146.5\n5,BBB,146.6\n");
    EXPECT_EQ(report.imported, 1);  // channels stored, not rows read
    ASSERT_EQ(report.issues.size(), 1u) << report.Text();
    EXPECT_EQ(report.issues[0].line, 3);
    EXPECT_FALSE(report.issues[0].isError);
    EXPECT_NE(ErrorText(report.issues[0].message).find("also given in line 2"), std::string::npos);
    EXPECT_EQ(DecodeName(doc->Image().GetName(5).data()), "BBB");
}

TEST_F(ChannelCsvTest, ClearChannelEmptiesTheRecordLikeTheTable) {
    auto doc = NewDoc();
    Program(*doc, 12, {"145.50000", "144.90000", kD754I, k100_0, false, false, "AB"});
    RawEdit(*doc).Bytes()[16 * 12 + 11] = 0x5A;  // not used in channels: left alone
    RawEdit(*doc).Bytes()[16 * 12 + 10] |= 0x04;
    EmptyChannel(RawEdit(*doc).Image(), 12);
    // Byte 11 keeps the 0x5A set above, whereas byte 10 comes out as 0xC0 although bit 0x04 was
    // set in it: one is left alone, the other is rewritten whole. The first four bytes and bytes 5
    // to 8, receive and offset, become 0xFF.
    const Record expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF,
                             0xFF, 0x00, 0xC0, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(RecordOf(*doc, 12), expected);

    // Outside 1..99 both operations leave the image alone (records 100 up are not ours).
    const ImageBytes before = doc->Image();
    ParsedChannel row;
    // 145 MHz in units of 10 Hz. The row is a valid one, so that a write to a wrong channel number
    // would change the image and be noticed.
    row.rxFreq = 14500000;
    // Record 0 lies in front of channel 1 and 100 is the first one past the list, both within easy
    // reach of an off-by-one. For -1 the record would start 16 bytes before the image.
    for (int n : {0, 100, 121, -1}) {
        EmptyChannel(RawEdit(*doc).Image(), n);
        ApplyChannel(RawEdit(*doc).Image(), n, row);
    }
    EXPECT_EQ(doc->Image(), before);
}

TEST_F(ChannelCsvTest, PasteFillsConsecutiveChannelsWhateverTheLocations) {
    auto doc = NewDoc();
    Program(*doc, 10, {"440.00000", "445.00000", 0, 0, true, true, "SRC"});
    Program(*doc, 11, {"162.55000", nullptr, k88_5, 0, false, false, "WX"});
    // The copied text has a header and two rows whose Locations are 10 and 11. The pastes below
    // put them elsewhere, so the Location cells must not count.
    const std::string copied = ExportChannelsCsv(*doc, {10, 11});

    ImportReport report = PasteChannelsCsv(*doc, copied, 50);
    EXPECT_EQ(report.imported, 2) << report.Text();
    EXPECT_TRUE(report.issues.empty()) << report.Text();
    EXPECT_EQ(RecordOf(*doc, 50), RecordOf(*doc, 10));
    EXPECT_EQ(RecordOf(*doc, 51), RecordOf(*doc, 11));
    EXPECT_EQ(doc->UndoName(), "Paste channels");

    // Rows that would fall past channel 99 are reported and dropped.
    report = PasteChannelsCsv(*doc, copied, 99);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].line, 3);
    EXPECT_EQ(RecordOf(*doc, 99), RecordOf(*doc, 10));

    // Rows without a header are taken in the standard column order, with a note.
    const std::string rowsOnly = copied.substr(copied.find('\n') + 1);
    report = PasteChannelsCsv(*doc, rowsOnly, 70);
    EXPECT_EQ(report.imported, 2) << report.Text();
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_FALSE(report.issues[0].isError);
    EXPECT_EQ(RecordOf(*doc, 71), RecordOf(*doc, 11));
}

// A file far longer than any channel list: the report keeps its first issues and counts the
// rest, and its summary counts the channels stored, which a 99-channel radio bounds.
TEST_F(ChannelCsvTest, LongFilesGiveABoundedReportThatCountsChannelsStored) {
    struct LongCase {
        const char* label;
        const char* frequency;  // of every row
        int rows;
        int imported, skipped, issues;
    };
    // Both cases must give more issues than the report lists, or the checks on unlisted issues
    // below would have nothing to look at. In the second, 5017 rows over 99 channels leave 4918
    // that replace a channel stored earlier, each with its note, and none is skipped.
    const LongCase cases[] = {
        // Each row is refused: one issue a row.
        {"every row refused", "600.0", 1000, 0, 1000, 1000},
        // Channels 1..99 over and over: every row after the first 99 replaces a channel.
        {"channels given again and again", "145.5", 5017, 99, 0, 5017 - 99},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = "Location,Frequency\n";
        for (int i = 0; i < c.rows; ++i) {
            // Locations run 1 to 99 and start again: row 98 is channel 99 and row 99 is channel 1
            // once more.
            text += std::to_string(1 + i % 99) + "," + c.frequency + "\n";
        }
        auto doc = NewDoc();
        const ImportReport report = ImportChannelsCsv(*doc, text);
        EXPECT_EQ(report.imported, c.imported);
        EXPECT_EQ(report.skipped, c.skipped);
        EXPECT_EQ(report.IssueCount(), c.issues);
        ASSERT_EQ(report.issues.size(), ImportReport::kListedIssues);
        EXPECT_EQ(report.issues.front().line, c.imported > 0 ? 101 : 2);  // in line order
        EXPECT_EQ(report.unlisted, c.issues - static_cast<int>(ImportReport::kListedIssues));

        const std::vector<std::string> lines = SplitLines(report.Text());
        // One line for each listed issue, then the line that counts the others, then the summary.
        ASSERT_EQ(lines.size(), ImportReport::kListedIssues + 2);
        EXPECT_EQ(lines[lines.size() - 2],
                  "... and " + std::to_string(report.unlisted) + " more issues not listed");
        EXPECT_EQ(lines.back(), report.Summary());
    }

    // A paste of more rows than channels stores what fits and counts the rest.
    std::string rows = "Frequency\n";
    for (int i = 0; i < 300; ++i) {
        rows += "146.0\n";
    }
    auto doc = NewDoc();
    const ImportReport pasted = PasteChannelsCsv(*doc, rows, 1);
    EXPECT_EQ(pasted.imported, 99);
    EXPECT_EQ(pasted.skipped, 201);
    EXPECT_EQ(pasted.IssueCount(), 201);
    EXPECT_LE(pasted.issues.size(), ImportReport::kListedIssues);
    EXPECT_EQ(pasted.Summary(), "99 channels imported, 201 rows skipped");
}

TEST_F(ChannelCsvTest, AHugeCellIsShownByItsStartOnly) {
    // The length limit has to hold for the finished message. The checks below want the start of
    // the cell, then dots before the closing quote, so that a reader can see it was cut.
    const std::string mode(100000, 'W');
    const ImportReport report = ImportRow("Location,Frequency,Mode", "1,146.5," + mode);
    ASSERT_EQ(report.issues.size(), 1u);
    const std::string text = ErrorText(report.issues[0].message);
    EXPECT_LT(text.size(), 200u) << text;
    EXPECT_NE(text.find("Mode \"WWWW"), std::string::npos) << text;
    EXPECT_NE(text.find("...\""), std::string::npos) << text;
}

// A cell echoed in a message has its control bytes and backslashes escaped, so that no
// cell cuts the report (a NUL where a front end takes a C string) or breaks one issue's line.
TEST_F(ChannelCsvTest, CellsInMessagesShowTheirControlBytesEscaped) {
    using namespace std::string_literals;
    // The strings need the s suffix: a plain literal would end at its first NUL. NUL is shown as
    // \0, other control bytes as \x and two hex digits, and a backslash is doubled so that it
    // can't be taken for an escape. CR LF inside a quoted cell shows as one \x0A. In the last case
    // the cell has 41 characters and is cut after 40, counted before escaping: 39 letters and one
    // NUL, then the dots.
    const struct {
        const char* label;
        std::string row;  // Location,Name,Frequency,Mode
        std::string shown;
    } cases[] = {
        {"a NUL in a name", "1,A\0B,146.5,FM"s, "name \"A\\0B\" stored as \"A\""},
        {"an escape sequence in a mode", "1,,146.5,\x1B[2J"s, "Mode \"\\x1B[2J\""},
        {"a line break in a quoted cell", "1,,146.5,\"F\r\nM\""s, "Mode \"F\\x0AM\""},
        {"a tab and a DEL", "1,,146.5,F\tM\x7F"s, "Mode \"F\\x09M\\x7F\""},
        {"a backslash", "1,,146.5,F\\M"s, "Mode \"F\\\\M\""},
        {"a long cell cut at its start", "1,,146.5,"s + std::string(39, 'W') + "\0\0"s,
         "Mode \"" + std::string(39, 'W') + "\\0...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportReport report = ImportRow("Location,Name,Frequency,Mode", c.row);
        ASSERT_EQ(report.issues.size(), 1u) << report.Text();
        const std::string text = ErrorText(report.issues[0].message);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }

    // A NUL in a cell, then a bad row: the report is whole, one line per issue and the sum.
    const ImportReport report = ImportChannelsCsv(
        *NewDoc(), "Location,Name,Frequency\n1,A\0B,146.5\n2,\x1B,600\n3,C,146.5\n"s);
    const std::string text = report.Text();
    // The set is a std::string with its length, so the NUL in it is searched for too. As a plain
    // literal it would be an empty set and the check could not fail.
    EXPECT_EQ(text.find_first_of("\0\x1B\r"s), std::string::npos);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0],
              "line 2: note: name \"A\\0B\" stored as \"A\" (names hold A-Z, 0-9, '-' and space)");
    // rfind from position 0 can match at the start only, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(lines[1].rfind("line 3: receive frequency 600.000000 MHz", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "2 channels imported, 1 row skipped");
}

// A file saved as UTF-16 ("Unicode text") reads as NULs between letters: it is refused by
// name with what to do, while a UTF-8 file with its byte order mark or a NUL reads as ever.
TEST_F(ChannelCsvTest, AUtf16FileIsRefusedAsSuch) {
    using namespace std::string_literals;
    const std::string list = "Location,Name,Frequency\r\n1,AB,146.52\r\n";
    // Widens each character to two bytes, with the zero byte first for big-endian and second for
    // little-endian. This is right for plain ASCII, and the list has nothing else.
    auto utf16 = [&](bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s) : ""s;
        for (const char c : list) {
            out += bigEndian ? "\0"s + c : std::string(1, c) + "\0"s;
        }
        return out;
    };
    // The files without a mark show that the mark is not the only sign, and the very short one
    // that little text is enough. The last two go the other way: neither a UTF-8 mark nor a single
    // NUL in a comment line may make a file count as UTF-16.
    const struct {
        const char* label;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"little-endian with its mark", utf16(false, true), true},
        {"big-endian with its mark", utf16(true, true), true},
        {"little-endian without a mark", utf16(false, false), true},
        {"big-endian without a mark", utf16(true, false), true},
        {"a mark and three letters", "\xFF\xFEL\0o\0c\0"s, true},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + list, false},
        {"UTF-8 with a NUL in its first line", "# A\0B\r\n"s + list, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Goes through a real file, since the refusal is expected from the file import. Each case
        // writes the same name again.
        const std::string path = folder.Write("list.csv", c.bytes);
        auto doc = NewDoc();
        const Result<ImportReport> imported = ImportChannelsCsvFile(*doc, path);
        if (!c.refused) {
            ASSERT_TRUE(imported) << ErrorText(imported.error());
            EXPECT_EQ(imported.value().imported, 1) << imported.value().Text();
            continue;
        }
        // The whole file is refused with an error in place of a report, so there are no row issues
        // to look at. The record check shows that nothing had been stored by then.
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error().key, "IDS_CSV_UTF16");
        EXPECT_EQ(ErrorText(imported.error()),
                  path + " is UTF-16 text: save the channel list as UTF-8 and import it again");
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(RecordOf(*doc, 1), RecordOf(*NewDoc(), 1));
    }
}

// Tone "Cross" without a CrossMode means what the format's writers mean by it: Tone->Tone,
// the encode tone from rToneFreq and the decode tone from cToneFreq.
TEST_F(ChannelCsvTest, CrossWithoutACrossModeIsToneToTone) {
    struct CrossCase {
        const char* label;
        const char* header;
        const char* row;
        bool ok;
    };
    // The accepted rows must end with transmit on 100.0 (code 13) and receive on 88.5 (code 9).
    // With the default in force both tone cells are needed, so an empty cToneFreq refuses the row.
    // "->" is not an empty CrossMode cell and gets no default.
    const CrossCase cases[] = {
        {"no CrossMode column", "Location,Frequency,Tone,rToneFreq,cToneFreq",
         "1,146.5,Cross,100.0,88.5", true},
        {"empty CrossMode cell", "Location,Frequency,Tone,rToneFreq,cToneFreq,CrossMode",
         "1,146.5,Cross,100.0,88.5,", true},
        {"blank CrossMode cell", "Location,Frequency,Tone,rToneFreq,cToneFreq,CrossMode",
         "1,146.5,Cross,100.0,88.5,\"  \"", true},
        {"default needs its tones", "Location,Frequency,Tone,rToneFreq,cToneFreq",
         "1,146.5,Cross,100.0,", false},
        {"an arrow alone stays refused", "Location,Frequency,Tone,rToneFreq,cToneFreq,CrossMode",
         "1,146.5,Cross,100.0,88.5,->", false},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CTavrikDoc> doc;
        const ImportReport report = ImportRow(c.header, c.row, &doc);
        EXPECT_EQ(report.imported, c.ok ? 1 : 0) << report.Text();
        if (c.ok) {
            EXPECT_TRUE(report.issues.empty()) << report.Text();
            EXPECT_EQ(doc->Image().GetToneCode(1, false), k100_0);
            EXPECT_EQ(doc->Image().GetToneCode(1, true), k88_5);
        } else {
            EXPECT_EQ(RecordOf(*doc, 1), RecordOf(*NewDoc(), 1));  // left as it was
        }
    }
}

// The report reads in the language of the language file; the English file says what the
// built-in texts say, so a file without the keys reads the same.
TEST_F(ChannelCsvTest, ReportTextsComeFromTheLanguageFile) {
    const std::string text = "Location,Name,Frequency,Duplex\n1,A?,146.5,\n2,B,600,\n3,C,146.5,x\n";
    auto english = NewDoc();
    const ImportReport report = ImportChannelsCsv(*english, text);
    ASSERT_EQ(report.IssueCount(), 3);
    const std::string builtIn = report.Text();
    EXPECT_EQ(SplitLines(builtIn).back(), "1 channel imported, 2 rows skipped");

    // The language path outlives a test, so the destructor sets it back. It also runs when a
    // failed ASSERT leaves the function early; otherwise tests that run later would read their
    // messages in Chinese.
    struct Restore {
        ~Restore() { SetLanguagePath(""); }
    } restore;
    const std::string res = std::string(TAVRIK_SOURCE_DIR) + "/res/";
    SetLanguagePath(res + "english.lang");
    // The report was made before the language file was set, and still its text changes with it:
    // issues are kept as messages and turned into words when Text is called.
    EXPECT_EQ(report.Text(), builtIn);

    SetLanguagePath(res + "chinese.lang");
    const std::vector<std::string> lines = SplitLines(report.Text());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "第 2 行：注意：名称 \"A?\" 存为 \"A\"（名称只能包含 A-Z、0-9、“-”和空格）");
    EXPECT_EQ(
        lines[1],
        "第 3 行：接收频率 600.000000 MHz 超出对讲机的范围 136.00000 至 479.99500 MHz；已跳过该行");
    EXPECT_EQ(lines[2], "第 4 行：Duplex \"x\" 不是 \"\"、-、+、split、off 之一；已跳过该行");
    EXPECT_EQ(lines[3], "已导入 1 个信道，跳过 2 行");
}

// What a list stores where: the receive frequency, the transmit frequency and the name of
// each channel the import wrote.
struct Stored {
    int channel;
    const char* rx;
    const char* tx;
    const char* name;
};

// The three channels of the dialect fixtures, at channels first, first + 1, first + 2.
std::vector<Stored> ThreeChannelsFrom(int first) {
    return {{first, "146.52000", "146.52000", "S20"},
            {first + 1, "145.50000", "144.90000", "RPT"},
            {first + 2, "439.02500", "439.02500", "UHF"}};
}

struct PlacementCase {
    const char* label;
    const char* fixture;
    ImportPlacement placement;
    int programmedUpTo;          // channels 1..n programmed on 440 MHz beforehand, besides 4
    std::vector<Stored> stored;  // empty: nothing stored
    const char* errorKey;        // a line-0 error of the report, or ""
    const char* rowErrorKey;     // the first refused row's reason, or ""
};

TEST_F(ChannelCsvTest, ListsOfEachDialectGoWhereThePlacementPutsThem) {
    using P = ImportPlacement;
    // Placement is all or nothing for the list. Three rows starting at 97 fill 97, 98 and 99,
    // while starting at 98 would need channel 100, so no row is stored. A Location of 0 matters
    // only when rows go to their Locations; the other placements ignore it and take that row as
    // well.
    const PlacementCase cases[] = {
        {"semicolons, decimal commas", "semicolon_decimal_comma.csv", P::AtLocations(), 0,
         ThreeChannelsFrom(1), "", ""},
        {"semicolons, decimal points", "semicolon_decimal_point.csv", P::AtLocations(), 0,
         ThreeChannelsFrom(1), "", ""},
        {"tabs", "tab_separated.csv", P::AtLocations(), 0, ThreeChannelsFrom(1), "", ""},
        {"semicolons without a header", "headerless_semicolon.csv", P::AtLocations(), 0,
         ThreeChannelsFrom(1), "", ""},
        // Counted from 0: the first row is refused by its Location, the others go there.
        {"from 0 at its Locations",
         "numbered_from_zero.csv",
         P::AtLocations(),
         0,
         {{1, "145.50000", "144.90000", "RPT"}, {2, "439.02500", "439.02500", "UHF"}},
         "",
         "IDS_CSV_LOCATION_ZERO"},
        {"from 0 into the first empty",
         "numbered_from_zero.csv",
         P::FirstEmpty(),
         2,
         {{3, "146.52000", "146.52000", "S20"},
          {5, "145.50000", "144.90000", "RPT"},
          {6, "439.02500", "439.02500", "UHF"}},
         "",
         ""},
        {"from 0 starting at 10", "numbered_from_zero.csv", P::StartingAt(10), 0,
         ThreeChannelsFrom(10), "", ""},
        // Placed over programmed channels, which it replaces.
        {"starting at 97, the last that fits", "numbered_from_zero.csv", P::StartingAt(97), 99,
         ThreeChannelsFrom(97), "", ""},
        {"starting at 98: no room",
         "numbered_from_zero.csv",
         P::StartingAt(98),
         0,
         {},
         "IDS_CSV_PLACE_NO_ROOM",
         ""},
        {"two empty channels for three rows",
         "semicolon_decimal_comma.csv",
         P::FirstEmpty(),
         98,
         {},
         "IDS_CSV_PLACE_NO_EMPTY",
         ""},
        {"starting at 0",
         "tab_separated.csv",
         P::StartingAt(0),
         0,
         {},
         "IDS_CSV_PLACE_BAD_START",
         ""},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto doc = NewDoc();
        for (int n = 1; n <= c.programmedUpTo; ++n) {
            Program(*doc, n, {"440.00000", "440.00000", 0, 0, true, true, "OLD"});
        }
        // Makes a gap for the first-empty case: with 1, 2 and 4 in use the three rows have to go
        // to 3, 5 and 6, stepping over channel 4 and not overwriting it.
        if (c.programmedUpTo == 2) {
            Program(*doc, 4, {"440.00000", "440.00000", 0, 0, true, true, "OLD"});
        }
        const ImageBytes before = doc->Image();
        const ImportReport report = ImportChannelsCsv(*doc, Fixture(c.fixture), c.placement);
        EXPECT_EQ(report.imported, static_cast<int>(c.stored.size())) << report.Text();

        std::vector<std::string> errorKeys, rowErrorKeys;
        for (const ImportIssue& issue : report.issues) {
            if (issue.isError) {
                (issue.line == 0 ? errorKeys : rowErrorKeys).push_back(issue.message.key);
            }
        }
        // Builds a list of one key, or of none when the case expects no error, so a second error
        // fails the comparison as much as a missing one. The row errors are checked in the same
        // way.
        EXPECT_EQ(errorKeys, std::vector<std::string>(*c.errorKey ? 1 : 0, c.errorKey))
            << report.Text();
        EXPECT_EQ(rowErrorKeys, std::vector<std::string>(*c.rowErrorKey ? 1 : 0, c.rowErrorKey))
            << report.Text();

        // Indexed by channel number, hence one more element than there are channels; element 0 is
        // not used.
        std::array<bool, kChannelCount + 1> written{};
        for (const Stored& s : c.stored) {
            written[s.channel] = true;
            EXPECT_EQ(doc->Image().GetFreqText(s.channel, true), s.rx) << s.channel;
            EXPECT_EQ(doc->Image().GetTransmitText(s.channel), s.tx) << s.channel;
            EXPECT_EQ(DecodeName(doc->Image().GetName(s.channel).data()), s.name) << s.channel;
        }
        for (int n = 1; n <= kChannelCount; ++n) {
            if (!written[n]) {
                // The comparison is with the image taken after the setup, so channels programmed
                // beforehand must also come through unless the list was placed on them.
                Record was;
                std::copy_n(before.begin() + 16 * n, 16, was.begin());
                EXPECT_EQ(RecordOf(*doc, n), was) << "channel " << n;
            }
        }
        // This works because changes made through RawEdit don't set the flag: one case programs 98
        // channels first and still expects an unmodified document when nothing is stored.
        EXPECT_EQ(doc->IsModified(), !c.stored.empty());
    }
}

// Besides the frequencies, a comma-decimal list carries its tones and powers through.
TEST_F(ChannelCsvTest, DecimalCommasReachTonesAndPowers) {
    auto doc = NewDoc();
    const ImportReport report = ImportChannelsCsv(*doc, Fixture("semicolon_decimal_comma.csv"));
    ASSERT_EQ(report.imported, 3) << report.Text();
    EXPECT_EQ(report.issues.size(), 0u) << report.Text();
    // Channel 2 has a transmit tone only, channel 3 the same tone both ways, so a decimal comma is
    // read in both tone columns. Low power on channel 2 and high on channel 1 show that the watts
    // are read too and not just replaced by the default.
    EXPECT_EQ(doc->Image().GetToneCode(2, false), k88_5);
    EXPECT_EQ(doc->Image().GetToneCode(2, true), 0);
    EXPECT_EQ(doc->Image().GetWide(2), 0);
    EXPECT_EQ(doc->Image().GetHighPower(2), 0);
    EXPECT_EQ(doc->Image().GetToneCode(3, false), k123_0);
    EXPECT_EQ(doc->Image().GetToneCode(3, true), k123_0);
    EXPECT_EQ(doc->Image().GetHighPower(1), 1);

    // A comma list keeps the point: a quoted "146,52" there is no frequency.
    const ImportReport comma = ImportChannelsCsv(*doc, "Location,Frequency\n5,\"146,52\"\n");
    // In a list separated by commas the quotes make "146,52" a single cell, and the comma in it is
    // not taken for a decimal sign. Reading it as one would accept a cell that is wrong by the
    // list's own rules.
    EXPECT_EQ(comma.imported, 0);
    ASSERT_EQ(comma.issues.size(), 1u) << comma.Text();
    EXPECT_EQ(comma.issues[0].message.key, "IDS_CSV_BAD_FREQUENCY");
}

// A plan is the import without the change: the same report, the document untouched.
TEST_F(ChannelCsvTest, APlanReportsWhatTheImportWouldDoAndChangesNothing) {
    auto doc = NewDoc();
    const ImageBytes before = doc->Image();
    const std::string text = Fixture("numbered_from_zero.csv");
    // The plan is given the text and the image, not the document, and returns the channels in row
    // order along with the report.
    const ImportPlan plan = PlanChannelsCsv(text, doc->Image(), ImportPlacement::StartingAt(40));
    EXPECT_EQ(doc->Image(), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(plan.channels, (std::vector<int>{40, 41, 42}));

    const ImportReport done = ImportChannelsCsv(*doc, text, ImportPlacement::StartingAt(40));
    // Holds because the import starts from the same image the plan saw. A change of the document
    // between the two could make them differ.
    EXPECT_EQ(plan.report.Text(), done.Text());
    EXPECT_EQ(doc->UndoName(), "Import channels");
    doc->Undo();
    EXPECT_EQ(doc->Image(), before);
}

TEST_F(ChannelCsvTest, EveryChangedNameHasANoteAndNamesThatMeetAWarning) {
    auto doc = NewDoc();
    const ImportReport report = ImportChannelsCsv(*doc, Fixture("names.csv"));
    ASSERT_EQ(report.imported, 7) << report.Text();
    struct Expected {
        int line;
        const char* key;
        const char* fragment;
    };
    const Expected expected[] = {
        {2, "IDS_CSV_NAME_SHORTENED", "name \"W1AW-2M\" shortened to \"W1AW\""},
        {3, "IDS_CSV_NAME_SHORTENED", "name \"W1AW-70\" shortened to \"W1AW\""},
        {4, "IDS_CSV_NAME_UPPER", "name \"home\" stored as \"HOME\""},
        {6, "IDS_CSV_NAME_UPPER", "name \"Rpt\" stored as \"RPT\""},
        {7, "IDS_CSV_NAME_UPPER", "name \"Rpt\" stored as \"RPT\""},
        {8, "IDS_CSV_NAME_CHANGED", "name \"Ab:c\" stored as \"AB\""},
        // Written alike in the list (Rpt, Rpt) is no warning; AB and Ab:c are.
        {0, "IDS_CSV_NAMES_EQUAL", "channels 4, 7 will all be named \"AB\""},
        {0, "IDS_CSV_NAMES_EQUAL", "channels 1, 2 will all be named \"W1AW\""},
    };
    ASSERT_EQ(report.issues.size(), std::size(expected)) << report.Text();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].fragment);
        EXPECT_EQ(report.issues[i].line, expected[i].line);
        EXPECT_FALSE(report.issues[i].isError);
        EXPECT_EQ(report.issues[i].message.key, expected[i].key);
        EXPECT_NE(ErrorText(report.issues[i].message).find(expected[i].fragment), std::string::npos)
            << ErrorText(report.issues[i].message);
    }
    EXPECT_NE(report.Text().find("warning: channels 1, 2 will all be named \"W1AW\" (the list "
                                 "names them \"W1AW-2M\", \"W1AW-70\")"),
              std::string::npos)
        << report.Text();
    // The warning does not stop the import: both channels are stored under the same name.
    EXPECT_EQ(DecodeName(doc->Image().GetName(1).data()), "W1AW");
    EXPECT_EQ(DecodeName(doc->Image().GetName(2).data()), "W1AW");
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The count of issues past the listed ones reads as a count: one issue, or several.
TEST(ChannelCsvReportTest, TheUnlistedIssuesAreCountedInTheirNumber) {
    for (const auto& [past, line] :
         {std::pair<int, std::string>{1, "... and 1 more issue not listed"},
          {3, "... and 3 more issues not listed"}}) {
        ImportReport report;
        // Add keeps the first kListedIssues and counts those after them, so going past the limit
        // by 1 or 3 leaves just that number for the closing line, once in the singular and once in
        // the plural.
        for (size_t i = 0; i < ImportReport::kListedIssues + static_cast<size_t>(past); ++i) {
            ImportIssue issue;
            issue.line = static_cast<int>(i) + 2;
            issue.message = Error(ErrorCode::BadContent, "", "a row that is not one");
            report.Add(issue);
        }
        // The line ends on both sides make this a match of the whole line, so text before or after
        // the count would fail.
        EXPECT_NE(report.Text().find("\n" + line + "\n"), std::string::npos) << past;
    }
}

}  // namespace
}  // namespace tavrik
