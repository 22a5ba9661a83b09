// SPDX-License-Identifier: GPL-3.0-or-later
// Writing channel lists: every used channel, or the copied rows, in the generic format.
#include <array>

#include "exchange/channel_csv.h"
#include "exchange/csv_columns.h"
#include "exchange/csv_text.h"
#include "exchange/csv_tones.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "image/tavrik_doc.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik {
namespace {

using namespace csv;

// Writes channels as CSV text, one header line and then one row for each used channel asked for.
// The exports from a document or for all channels funnel into the one that takes an image and a
// list, which skips unusable numbers and calls AppendRow; that fills a cell array indexed by
// column and passes each cell through AppendCell for quoting. Cells with commas, quotes, line
// breaks or blanks at either end are quoted, so a reader can recover them exactly.
void AppendCell(std::string* out, std::string_view cell) {
    const bool needsQuotes = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                             (!cell.empty() && (IsBlank(cell.front()) || IsBlank(cell.back())));
    if (!needsQuotes) {
        *out += cell;
        return;
    }
    *out += '"';
    for (char c : cell) {
        if (c == '"') {
            *out += '"';
        }
        *out += c;
    }
    *out += '"';
}

void AppendRow(const RadioImage& image, int n, std::string* out) {
    std::array<std::string, kColumnCount> cells;
    const int32_t rx = ParseFrequency(image.GetFreqText(n, true));
    const bool receiveOnly = image.IsTxBlank(n);
    const std::string offsetText = image.GetFreqText(n, false);
    // A missing offset text counts as 0 and is not passed to the parser.
    const int32_t offset = offsetText.empty() ? 0 : ParseFrequency(offsetText);

    cells[kLocation] = std::to_string(n);
    cells[kName] = DecodeName(image.GetName(n).data());
    // Widened before multiplying, so the product cannot overflow 32 bits.
    cells[kFrequency] = FormatMHz(int64_t{rx} * 10);
    // Stays zero unless a shift is set below, so an offset left in a record without a shift is not
    // exported.
    cells[kOffset] = FormatMHz(0);
    // Tested before the shift, so a receive-only channel is written as "off" even if its record
    // still holds a shift.
    if (receiveOnly) {
        cells[kDuplex] = "off";
    } else if (image.GetShift(n) == 1 || image.GetShift(n) == 2) {
        cells[kDuplex] = image.GetShift(n) == 1 ? "-" : "+";
        cells[kOffset] = FormatMHz(int64_t{offset} * 10);
    }

    // The table shows no transmit tone on a receive-only channel, so neither does the file.
    const int tx = receiveOnly ? 0 : image.GetToneCode(n, false);
    WriteToneCells({tx, image.GetToneCode(n, true)}, &cells);

    cells[kMode] = image.GetWide(n) ? "FM" : "NFM";
    cells[kTStep] = "5.00";
    cells[kPower] = image.GetHighPower(n) ? "5.0W" : "1.0W";

    // Cells left unset are still written, as empty ones, so each row has kColumnCount cells in the
    // order of the header.
    for (int c = 0; c < kColumnCount; ++c) {
        if (c > 0) {
            *out += ',';
        }
        AppendCell(out, cells[c]);
    }
    *out += "\r\n";
}

}  // namespace

std::string_view ChannelCsvHeader() {
    return kHeaderLine;
}

std::string ExportChannelsCsv(const RadioImage& image) {
    std::vector<int> channels;
    for (int n = 1; n <= kChannelCount; ++n) {
        channels.push_back(n);
    }
    return ExportChannelsCsv(image, channels);
}

std::string ExportChannelsCsv(const RadioImage& image, const std::vector<int>& channels) {
    std::string out(kHeaderLine);
    out += "\r\n";
    for (int n : channels) {
        // The range test must precede IsRxEmpty, which takes a channel number. Rows follow the
        // list's order, and a channel listed twice is written twice.
        if (n >= 1 && n <= kChannelCount && !image.IsRxEmpty(n)) {
            AppendRow(image, n, &out);
        }
    }
    return out;
}

std::string ExportChannelsCsv(const CTavrikDoc& doc) {
    return ExportChannelsCsv(doc.Image());
}

std::string ExportChannelsCsv(const CTavrikDoc& doc, const std::vector<int>& channels) {
    return ExportChannelsCsv(doc.Image(), channels);
}

Status ExportChannelsCsvFile(const CTavrikDoc& doc, const std::string& path) {
    return file_io::ReplaceFile(path, ExportChannelsCsv(doc));
}

}  // namespace tavrik
