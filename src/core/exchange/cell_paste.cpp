// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/cell_paste.h"

#include <algorithm>

#include "exchange/csv_columns.h"
#include "exchange/csv_reader.h"
#include "exchange/csv_text.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/channel_cells.h"
#include "image/channel_columns.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "util/text.h"

namespace tavrik {
namespace {

using csv::EqualNoCase;
using csv::Message;
using csv::Quote;

// Cells of one spreadsheet copy: a quoted cell keeps its tabs, line breaks and doubled
// quotes; a line break outside quotes ends the row.
CellBlock SplitCells(std::string_view text) {
    // Starting with one empty row keeps rows.back() valid from the first character. A line break
    // outside quotes opens the next row at once, so text that ends in a break leaves a spare row,
    // which the last step removes.
    CellBlock rows(1);
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // Inside quotes, two quotes stand for one; the index steps over the second so that
                // it does not close the cell.
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && Trim(cell).empty()) {
            // A quote opens a quoted cell only when nothing but blanks came before it, and those
            // blanks are dropped. In 5" the quote follows a digit and stays an ordinary character.
            quoted = true;
            cell.clear();
        } else if (c == '\t') {
            rows.back().push_back(std::string(Trim(cell)));
            cell.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                // Takes CR LF as one break; otherwise such text would gain an extra row after each
                // line.
                ++i;
            }
            rows.back().push_back(std::string(Trim(cell)));
            cell.clear();
            rows.emplace_back();
        } else {
            cell += c;
        }
    }
    // Text of "a" and a tab gives a row of "a" and an empty cell, as the row already holds
    // something. Text of "a" and a line break leaves an empty last row, which is removed. A blank
    // line in the middle stays as a row with one empty cell, so the rows below it keep their
    // channels.
    if (!Trim(cell).empty() || !rows.back().empty()) {
        rows.back().push_back(std::string(Trim(cell)));
    } else {
        rows.pop_back();  // the line break that ends the last row
    }
    return rows;
}

bool HoldsACell(const CellBlock& block) {
    for (const auto& row : block) {
        for (const std::string& cell : row) {
            if (!cell.empty()) {
                return true;
            }
        }
    }
    return false;
}

// A first record that names a Frequency column, in any separator: a channel list.
bool StartsWithHeader(std::string_view text) {
    // The separator is not known yet, so the first record is split anew with each candidate.
    for (const char separator : {',', ';', '\t'}) {
        const std::vector<csv::CsvRecord> first = csv::SplitRecords(text, separator, 1);
        if (!first.empty() && csv::IsHeader(first.front())) {
            return true;
        }
    }
    return false;
}

// A cell typed as the column's text, or the reason it cannot be.
struct CellValue {
    std::string text;  // frequencies and names
    int code = 0;      // tones (ToneCode) and the choices (position)
};

std::optional<Error> Refused(int channel, const char* key, const char* english,
                             std::vector<std::string> details) {
    // The channel number goes in front, so it is %1 in the messages and the caller's own details
    // start at %2.
    details.insert(details.begin(), std::to_string(channel));
    return Message(key, english, std::move(details));
}

// Digits with one decimal mark, point or comma; "MHz" after it is read past.
std::optional<std::string> FrequencyText(std::string_view cell) {
    // "145,5MHz" becomes "145.5". The parsed hz serves only as the test; the text is what goes on
    // to CommitFrequency.
    std::string text(csv::StripSuffixNoCase(Trim(cell), "MHz"));
    std::replace(text.begin(), text.end(), ',', '.');
    int64_t hz = 0;
    if (!csv::ParseMHz(text, &hz)) {
        return std::nullopt;
    }
    return text;
}

// The tone list's names (88.5, D023N, D023I) and the word for no tone, in the current
// language or in English.
std::optional<int> ToneCodeOf(std::string_view cell) {
    if (EqualNoCase(cell, LookupText("IDS_OFF", "Off")) || EqualNoCase(cell, "Off")) {
        return 0;
    }
    // The position in the tone list is the code itself; 0 is set apart for no tone, so the search
    // starts at 1.
    for (int code = 1; code < kToneCodeCount; ++code) {
        if (EqualNoCase(cell, ToneName(code))) {
            return code;
        }
    }
    return std::nullopt;
}

// Position 0 or 1 of a choice cell by the words the table shows for it.
std::optional<int> ChoiceOf(std::string_view cell, const char* zeroKey, const char* zeroEnglish,
                            const char* oneKey, const char* oneEnglish) {
    if (EqualNoCase(cell, LookupText(zeroKey, zeroEnglish)) || EqualNoCase(cell, zeroEnglish)) {
        return 0;
    }
    if (EqualNoCase(cell, LookupText(oneKey, oneEnglish)) || EqualNoCase(cell, oneEnglish)) {
        return 1;
    }
    return std::nullopt;
}

// Fills either text or code of v, depending on the column, and Commit reads the same member back.
// The two switches have to stay in step: a column moved to another group in one of them would be
// stored from an unset member.
std::optional<Error> ReadCell(int channel, int column, const std::string& cell, CellValue* v) {
    switch (column) {
        case columns::kRxFreq:
        case columns::kTxFreq:
            if (std::optional<std::string> text = FrequencyText(cell)) {
                v->text = *text;
                return std::nullopt;
            }
            return Refused(channel, "IDS_PASTE_BAD_FREQUENCY",
                           "channel %1: %2 is not a frequency in MHz", {Quote(cell)});
        case columns::kRxTone:
        case columns::kTxTone:
            if (std::optional<int> code = ToneCodeOf(cell)) {
                v->code = *code;
                return std::nullopt;
            }
            return Refused(channel, "IDS_PASTE_BAD_TONE",
                           "channel %1: %2 is not one of the radio's tones", {Quote(cell)});
        case columns::kBandwidth:
        case columns::kPower: {
            const bool wide = column == columns::kBandwidth;
            const std::optional<int> position =
                wide ? ChoiceOf(cell, "IDS_NARROW", "Narrow", "IDS_WIDE", "Wide")
                     : ChoiceOf(cell, "IDS_LOW", "Low", "IDS_HIGH", "High");
            if (position) {
                v->code = *position;
                return std::nullopt;
            }
            return Refused(channel, "IDS_PASTE_BAD_CHOICE", "channel %1: %2 is neither %3 nor %4",
                           {Quote(cell), LookupText(wide ? "IDS_WIDE" : "IDS_HIGH"),
                            LookupText(wide ? "IDS_NARROW" : "IDS_LOW")});
        }
        default:
            if (std::all_of(cell.begin(), cell.end(), IsNameChar)) {
                v->text = cell;
                return std::nullopt;
            }
            return Refused(channel, "IDS_PASTE_BAD_NAME",
                           "channel %1: the name %2 holds characters a name cannot (A-Z, 0-9, "
                           "'-' and space)",
                           {Quote(cell)});
    }
}

// One cell through its column's commit rule, as the table stores a typed cell.
void Commit(RadioImage& image, int channel, int column, const CellValue& v,
            const ChannelCells& shown) {
    switch (column) {
        case columns::kRxFreq:
        case columns::kTxFreq:
            channel::CommitFrequency(image, channel, column == columns::kRxFreq, v.text,
                                     shown.text[columns::kTxFreq]);
            return;
        case columns::kRxTone:
        case columns::kTxTone:
            channel::CommitTone(image, channel, column == columns::kRxTone, v.code);
            return;
        case columns::kBandwidth:
        case columns::kPower:
            channel::CommitChoice(
                image, channel,
                column == columns::kBandwidth ? channel::Choice::Bandwidth : channel::Choice::Power,
                v.code);
            return;
        default:
            // CommitName is left out when IsNameChange finds nothing new, so pasting a name over
            // itself does not go through the commit.
            if (channel::IsNameChange(image, channel, v.text)) {
                channel::CommitName(image, channel, v.text);
            }
    }
}

// Every cell of the block tried in turn on the image (a copy, or the document's inside its
// step), so that a row's receive frequency makes its other cells editable as typing does.
std::optional<Error> Store(RadioImage& image, const CellBlock& block, int channel, int column) {
    const char nameSwitch = ReadNameSwitch(SettingsPath());
    for (size_t r = 0; r < block.size(); ++r) {
        const int n = channel + static_cast<int>(r);
        for (size_t c = 0; c < block[r].size(); ++c) {
            const std::string& cell = block[r][c];
            const int col = column + static_cast<int>(c);
            if (cell.empty()) {
                // Skipped before any check, so an empty cell may lie over a read-only one without
                // the block being refused.
                continue;
            }
            CellValue value;
            // Returning here leaves the cells already committed in image, which is why PasteCells
            // runs the block on a copy first.
            if (std::optional<Error> problem = ReadCell(n, col, cell, &value)) {
                return problem;
            }
            // Asked anew for each cell, because a commit can change what is editable. With a
            // receive frequency and a tone pasted on an empty channel, the frequency is stored
            // first and the tone cell is then judged in the new state; cells read once per row
            // would still show it as read-only.
            const ChannelCells shown = GetChannelCells(image, n, nameSwitch);
            if (shown.readOnly[col]) {
                return Refused(n, "IDS_PASTE_READ_ONLY",
                               "channel %1: %2 cannot go into this cell (a channel without a "
                               "receive frequency, or a receive-only one, takes no tone or "
                               "setting)",
                               {Quote(cell)});
            }
            Commit(image, n, col, value, shown);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<CellBlock> ClipboardCellBlock(std::string_view text) {
    // A byte order mark would otherwise stick to the first cell and keep a header or a frequency
    // from being recognised.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    if (StartsWithHeader(text)) {
        return std::nullopt;
    }
    // Rows of the export without their header are channels as well.
    constexpr size_t kExportColumns = csv::kColumnCount;
    // Comma text is judged by its first record alone. Tab text is judged after SplitCells, where
    // one row of export width is enough to turn the whole block down.
    const std::vector<csv::CsvRecord> commaRows = csv::SplitRecords(text, ',', 1);
    if (!commaRows.empty() && commaRows.front().cells.size() >= kExportColumns) {
        return std::nullopt;
    }
    CellBlock block = SplitCells(text);
    for (const auto& row : block) {
        if (row.size() >= kExportColumns) {
            return std::nullopt;
        }
    }
    if (!HoldsACell(block)) {
        return std::nullopt;
    }
    return block;
}

Status PasteCells(CTavrikDoc& doc, const CellBlock& block, int channel, int column) {
    // Comes before the width check, so that the columns left are counted from the receive
    // frequency.
    if (column <= columns::kNumber) {
        column = columns::kRxFreq;
    }
    size_t width = 0;
    for (const auto& row : block) {
        width = std::max(width, row.size());
    }
    const size_t columnsLeft = static_cast<size_t>(columns::kCount - column);
    if (width > columnsLeft) {
        return Message("IDS_PASTE_TOO_WIDE",
                       "the copied cells are %1 columns wide; from this column the table has "
                       "%2",
                       {std::to_string(width), std::to_string(columnsLeft)});
    }
    // The + 1 counts the starting channel itself: from channel 98 of 99 there is room for 2 rows.
    // The channel is expected to lie within the table, as a negative difference would become a
    // huge size_t.
    const size_t rowsLeft = static_cast<size_t>(kChannelCount - channel + 1);
    if (block.size() > rowsLeft) {
        return Message(
            "IDS_PASTE_TOO_LONG",
            "the copied cells are %1 rows long; from channel %2 the table has %3 "
            "(the last is 99)",
            {std::to_string(block.size()), std::to_string(channel), std::to_string(rowsLeft)});
    }
    // Tried whole on a copy first: a refusal changes no byte.
    RadioImage trial = doc.Image();
    // trial is a value of its own and is dropped afterwards; only the verdict of Store is used.
    if (std::optional<Error> problem = Store(trial, block, channel, column)) {
        return *problem;
    }
    const ImageBytes before = doc.Image();
    {
        // The block around the step ends its scope before the comparison, so doc.Image() is read
        // with the step finished. The result of this second Store is not looked at, because the
        // same block has just been accepted on a copy of the same image.
        CTavrikDoc::StepScope step(doc, StepName(steps::kPaste));
        Store(step.Image(), block, channel, column);
    }
    // Cells that repeat what the table already holds leave the bytes alike, and the flag is then
    // not touched here.
    if (doc.Image() != before) {
        doc.SetModifiedFlag(true);
    }
    return Status();
}

}  // namespace tavrik
