// SPDX-License-Identifier: GPL-3.0-or-later
// Reading channel lists: the report, the rows of a text, and the rows stored into channels
// by a paste. The reader's parts live beside this file: csv_reader (dialect and records),
// csv_columns, csv_tones, csv_row (one record to a channel), csv_import (where a list's
// rows go) and csv_export.
#include "exchange/channel_csv.h"

#include <array>

#include "exchange/csv_columns.h"
#include "exchange/csv_reader.h"
#include "exchange/csv_row.h"
#include "exchange/csv_text.h"
#include "i18n/language.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using csv::Message;

// Guards each write into the image below. Channels start at 1, so 0, the location of a pasted row
// that gave none, is refused too.
bool IsChannel(int n) {
    return n >= 1 && n <= kChannelCount;
}

// "1 channel imported" or "5 channels imported": one key for one, another for more.
std::string Counted(int count, const char* oneKey, const char* oneEnglish, const char* manyKey,
                    const char* manyEnglish) {
    // A count of 0 takes the plural form, as in "0 channels imported".
    return ErrorText(count == 1 ? Message(oneKey, oneEnglish, {"1"})
                                : Message(manyKey, manyEnglish, {std::to_string(count)}));
}

// Turns one issue into one display line. The wording depends first on whether the issue has a line
// number, then on whether it is an error.
std::string IssueLine(const ImportIssue& issue) {
    const std::string message = ErrorText(issue.message);
    const std::string line = std::to_string(issue.line);
    if (issue.line <= 0) {
        if (issue.isError) {
            return message;
        }
        return issue.isWarning ? ErrorText(Message("IDS_CSV_WARNING", "warning: %1", {message}))
                               : ErrorText(Message("IDS_CSV_NOTE", "note: %1", {message}));
    }
    if (!issue.isError) {
        return ErrorText(Message("IDS_CSV_LINE_NOTE", "line %1: note: %2", {line, message}));
    }
    // Only errors with a line number get this far. rowSkipped adds the ending that tells the user
    // the row was left out.
    if (issue.rowSkipped) {
        return ErrorText(
            Message("IDS_CSV_LINE_SKIPPED", "line %1: %2; row skipped", {line, message}));
    }
    return ErrorText(Message("IDS_CSV_LINE", "line %1: %2", {line, message}));
}

}  // namespace

void ImportReport::Add(ImportIssue issue) {
    // With 130 issues the first 100 are kept and unlisted ends at 30, so IssueCount() still gives
    // 130.
    if (issues.size() < kListedIssues) {
        issues.push_back(std::move(issue));
    } else {
        ++unlisted;
    }
}

// The messages become text here and not in Add, so the report holds keys and details until it is
// shown.
std::vector<std::string> ImportReport::IssueLines() const {
    std::vector<std::string> lines;
    lines.reserve(issues.size());
    for (const ImportIssue& issue : issues) {
        lines.push_back(IssueLine(issue));
    }
    return lines;
}

std::string ImportReport::Summary() const {
    const std::string channels = Counted(imported, "IDS_CSV_IMPORTED_ONE", "%1 channel imported",
                                         "IDS_CSV_IMPORTED", "%1 channels imported");
    // Skipped rows are named only when there are some: "5 channels imported" stands alone when
    // nothing was refused.
    if (skipped == 0) {
        return channels;
    }
    const std::string rows = Counted(skipped, "IDS_CSV_SKIPPED_ONE", "%1 row skipped",
                                     "IDS_CSV_SKIPPED", "%1 rows skipped");
    return ErrorText(Message("IDS_CSV_SUMMARY", "%1, %2", {channels, rows}));
}

std::string ImportReport::Text() const {
    std::string out;
    for (const std::string& line : IssueLines()) {
        out += line + "\n";
    }
    // Counts only what Add did not keep, so the listed lines and this number together cover every
    // issue.
    if (unlisted > 0) {
        out += Counted(unlisted, "IDS_CSV_UNLISTED_ONE", "... and 1 more issue not listed",
                       "IDS_CSV_UNLISTED", "... and %1 more issues not listed") +
               "\n";
    }
    return out + Summary() + "\n";
}

// Works in a fixed order: the dialect gives the separator, the separator splits the records, the
// first record decides the column map, and the map reads each row. Rows are appended to *out,
// which is not cleared first.
ImportReport ParseChannelsCsv(std::string_view text, const RadioImage& image,
                              std::vector<ParsedChannel>* out, CsvLocations locations) {
    ImportReport report;
    const csv::CsvDialect dialect = csv::DetectDialect(text);
    const std::vector<csv::CsvRecord> records = csv::SplitRecords(text, dialect.separator);
    if (records.empty()) {
        report.Add({0, Message("IDS_CSV_NO_ROWS", "no channel rows found"), true});
        return report;
    }

    // Index of the first data row: 1 after a header, else 0, so that a first record which is no
    // header is still read as a channel.
    size_t first = 0;
    const csv::CsvRecord* header = nullptr;
    if (csv::IsHeader(records[0])) {
        header = &records[0];
        first = 1;
    } else {
        report.Add({records[0].line,
                    Message("IDS_CSV_NO_HEADER",
                            "no header line; the columns are taken in the standard order"),
                    false});
    }
    const csv::ColumnMap columns = csv::MapColumns(header, dialect);
    // A paste places rows by position and can do without the column. An import cannot, so it stops
    // before any row is parsed.
    if (locations == CsvLocations::Required && !columns.Has(csv::kLocation)) {
        report.Add({header->line,
                    Message("IDS_CSV_NO_LOCATION_COLUMN",
                            "the header has no Location column, so no row names its channel"),
                    true});
        // One issue stands for all the rows, but each still counts as skipped: a header with 20
        // rows under it gives skipped = 20.
        report.skipped = static_cast<int>(records.size() - first);
        return report;
    }

    // Indexed by channel number, so slot 0 stays unused. Lines are 1-based, which leaves 0 free to
    // mean "not given yet".
    std::array<int, kChannelCount + 1> seenAt{};  // line that last gave each channel
    for (size_t i = first; i < records.size(); ++i) {
        const csv::CsvRecord& r = records[i];
        ParsedChannel ch;
        std::vector<Error> notes;
        std::optional<Error> error = csv::ParseRow(columns, r, image, locations, &ch, &notes);
        if (error) {
            // A refused row reports its error alone: the notes gathered for it are dropped, and it
            // never reaches seenAt, so a later row for the same channel is no duplicate of it.
            report.Add({r.line, std::move(*error), true, true});
            ++report.skipped;
            continue;
        }
        if (locations == CsvLocations::Required) {
            if (seenAt[ch.location] != 0) {
                notes.push_back(
                    Message("IDS_CSV_DUPLICATE",
                            "channel %1 was also given in line %2; this row replaces it",
                            {std::to_string(ch.location), std::to_string(seenAt[ch.location])}));
            }
            seenAt[ch.location] = r.line;
        }
        for (Error& note : notes) {
            report.Add({r.line, std::move(note), false});
        }
        out->push_back(std::move(ch));
        ++report.imported;
    }
    // Reached by a text that has a header and no rows: records is not empty then, but the loop
    // never ran.
    if (report.imported == 0 && report.skipped == 0) {
        report.Add({0, Message("IDS_CSV_NO_ROWS", "no channel rows found"), true});
    }
    return report;
}

ImportReport ParseChannelsCsv(std::string_view text, const CTavrikDoc& doc,
                              std::vector<ParsedChannel>* out, CsvLocations locations) {
    return ParseChannelsCsv(text, doc.Image(), out, locations);
}

void EmptyChannel(RadioImage& image, int channel) {
    if (!IsChannel(channel)) {
        return;
    }
    // ClearChannel leaves the receive frequency in place, so it has to be blanked separately.
    image.SetFreqText(channel, true, "");
    tavrik::channel::ClearChannel(image, channel);
}

void ApplyChannel(RadioImage& image, int channel, const ParsedChannel& row) {
    if (!IsChannel(channel)) {
        return;
    }
    // Starting from an empty record keeps anything of the old channel from surviving under the new
    // row.
    EmptyChannel(image, channel);
    // Must come before the receiveOnly branch, which reads this frequency back from the image.
    image.SetFreqText(channel, true, FormatFrequency(row.rxFreq));
    if (row.receiveOnly) {
        // The editors' form of a blank transmit frequency: the offset equals the receive
        // frequency, direction minus, so the transmit frequency works out as 0.
        const int32_t stored = ParseFrequency(image.GetFreqText(channel, true));
        image.SetShift(channel, 1);
        // Uses the value read back and not row.rxFreq, so that offset and receive frequency agree
        // exactly and their difference is 0.
        image.SetFreqText(channel, false, FormatFrequency(stored));
        // Such a channel does not transmit, so the row's txTone is not stored.
        image.SetToneCode(channel, false, 0);
    } else {
        image.SetShift(channel, row.direction);
        image.SetFreqText(channel, false, FormatFrequency(row.offset));
        image.SetToneCode(channel, false, row.txTone);
    }
    image.SetToneCode(channel, true, row.rxTone);
    image.SetWide(channel, row.wide);
    image.SetHighPower(channel, row.highPower);
    tavrik::channel::CommitName(image, channel, row.name);
}

ImportReport PasteChannelsCsv(CTavrikDoc& doc, std::string_view text, int firstChannel) {
    std::vector<ParsedChannel> rows;
    ImportReport report = ParseChannelsCsv(text, doc.Image(), &rows, CsvLocations::Ignored);
    // Returning before the step is opened means that a paste without a usable row leaves no undo
    // step. The report still says why.
    if (rows.empty()) {
        return report;
    }
    int applied = 0;
    {
        // The inner block ends the step once the rows are stored, before the report is completed
        // and the document is marked.
        CTavrikDoc::StepScope step(doc, StepName(steps::kPaste));
        int channel = firstChannel;
        for (const ParsedChannel& row : rows) {
            // The channel number advances only when a row is stored. Pasting five rows at 98 fills
            // 98 and 99 and refuses three; a firstChannel outside 1..99 refuses them all.
            if (!IsChannel(channel)) {
                report.Add({row.line,
                            Message("IDS_CSV_NO_CHANNEL_LEFT",
                                    "no channel left for this row (the last is 99)"),
                            true, true});
                ++report.skipped;
                continue;
            }
            ApplyChannel(step.Image(), channel++, row);
            ++applied;
        }
    }
    // Replaces the count of parsed rows by the count of stored ones: of five rows pasted at 98,
    // imported becomes 2, and skipped has grown by 3.
    report.imported = applied;
    if (applied > 0) {
        doc.SetModifiedFlag(true);
    }
    return report;
}

}  // namespace tavrik
