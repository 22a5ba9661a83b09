// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as a channel CSV file, and pastes them as clipboard text. Every row
// taken must be storable, an import must be undone byte for byte, and what is exported after
// an import must import again to the same channels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/channel_csv.h"
#include "exchange/channel_rows.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

constexpr int kLastToneCode = 258;
constexpr size_t kNameLength = 4;

void CheckRows(const std::vector<tavrik::ParsedChannel>& rows, const tavrik::CTavrikDoc& doc,
               tavrik::CsvLocations locations) {
    const tavrik::Limits limits = doc.Image().GetLimits();
    for (const tavrik::ParsedChannel& row : rows) {
        Check(row.line >= 1);
        if (locations == tavrik::CsvLocations::Required) {
            Check(row.location >= 1 && row.location <= tavrik::kChannelCount);
        }
        Check(row.rxFreq >= limits.low && row.rxFreq <= limits.high);
        Check(row.rxTone >= 0 && row.rxTone <= kLastToneCode);
        Check(row.txTone >= 0 && row.txTone <= kLastToneCode);
        Check(row.direction >= 0 && row.direction <= 2);
        Check(row.name.size() <= kNameLength);
    }
}

// Imports text into a fresh document; returns the export of the result.
std::string ImportAndExport(std::string_view text, tavrik::CTavrikDoc& doc) {
    doc.NewDocument();
    const tavrik::ImageBytes before = doc.Image();
    tavrik::ImportChannelsCsv(doc, text);
    const tavrik::ImageBytes after = doc.Image();
    const std::string exported = tavrik::ExportChannelsCsv(doc);
    if (doc.CanUndo()) {
        doc.Undo();
        Check(doc.Image() == before);
        doc.Redo();
        Check(doc.Image() == after);
    } else {
        Check(doc.Image() == before);  // nothing taken, nothing changed
    }
    return exported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No settings file: the limits are the 100 to 520 MHz of an unknown model.
    tavrik::CTavrikDoc doc;
    doc.NewDocument();

    for (tavrik::CsvLocations locations :
         {tavrik::CsvLocations::Required, tavrik::CsvLocations::Ignored}) {
        std::vector<tavrik::ParsedChannel> rows;
        const tavrik::ImportReport report = tavrik::ParseChannelsCsv(text, doc, &rows, locations);
        CheckRows(rows, doc, locations);
        Check(report.imported >= 0 && report.skipped >= 0);
        (void)report.Text();
    }

    // The export of an import is a fixed point: reading it back changes nothing more.
    const std::string exported = ImportAndExport(text, doc);
    tavrik::CTavrikDoc again;
    const std::string reexported = ImportAndExport(exported, again);
    Check(reexported == exported);

    // Clipboard text: tab-separated cells become CSV; text without a tab stays as it is.
    const std::string csv = tavrik::ClipboardTextToCsv(text);
    if (text.find('\t') == std::string_view::npos) {
        Check(csv == text);
    }
    const int first = size > 0 ? 1 + data[0] % tavrik::kChannelCount : 1;
    doc.NewDocument();
    const tavrik::ImageBytes before = doc.Image();
    const tavrik::ImportReport pasted = tavrik::PasteChannelsCsv(doc, csv, first);
    (void)pasted.Text();
    // Channels before the paste position, the VFOs and the settings area stay untouched.
    constexpr size_t kRecord = 16;
    const size_t pasteStart = kRecord * static_cast<size_t>(first);
    const size_t pasteEnd = kRecord * static_cast<size_t>(tavrik::kChannelCount + 1);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i < pasteStart || i >= pasteEnd) {
            Check(doc.Image()[i] == before[i]);
        }
    }
    return 0;
}
