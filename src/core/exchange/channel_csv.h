// SPDX-License-Identifier: GPL-3.0-or-later
// Channel lists as CSV text in the generic channel CSV format that other radio programmers
// read and write: export, import with a report per row, and whole-row copy and paste.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik {

class CTavrikDoc;
class RadioImage;

// One row that can be stored, already in the form the image holds it: frequencies snapped
// the way the channel editors snap them, tones as ToneCodes, the name as it will read back.
struct ParsedChannel {
    int line = 0;        // physical line of the row in the text, 1-based
    int location = 0;    // channel 1..99; 0 when the row gave none (paste)
    int32_t rxFreq = 0;  // 10 Hz units
    bool receiveOnly = false;
    int direction = 0;   // 0 none, 1 minus, 2 plus (unused when receiveOnly)
    int32_t offset = 0;  // 10 Hz units (unused when receiveOnly)
    int rxTone = 0;      // ToneCode, decode
    int txTone = 0;      // ToneCode, encode
    bool wide = true;
    bool highPower = true;
    std::string name;   // upper case, 0..4 characters of the name alphabet
    std::string given;  // the name as the row wrote it
};

struct ImportIssue {
    int line = 0;  // 0 for the text as a whole
    // What went wrong or what was changed, as a message key with its English and the
    // details that fill it; the front end puts it into the user's language (ErrorText).
    // A cell it quotes is shown with each control byte written \0 (NUL) or \xNN (\x1B,
    // \x0A) and each backslash doubled, so that no cell can cut the report short or break
    // one issue's line.
    Error message;
    bool isError = true;      // an error refuses; a note only tells what was changed
    bool rowSkipped = false;  // the error left its row out
    bool isWarning = false;   // a note the user should act on (names that became equal)
};

struct ImportReport {
    // A text of a hundred thousand bad rows helps nobody and takes long to show: the first
    // issues are kept, the rest only counted.
    static constexpr size_t kListedIssues = 100;

    int imported = 0;                 // channels stored (parsed, for ParseChannelsCsv)
    int skipped = 0;                  // rows refused with an error
    std::vector<ImportIssue> issues;  // at most kListedIssues, in line order
    int unlisted = 0;                 // issues past those, counted only

    void Add(ImportIssue issue);
    int IssueCount() const { return static_cast<int>(issues.size()) + unlisted; }

    // Each listed issue as one line ("line 7: ..."), in the current language.
    std::vector<std::string> IssueLines() const;
    // "5 channels imported, 14 rows skipped", in the current language.
    std::string Summary() const;
    // The issue lines, a line for the unlisted ones, then the summary line.
    std::string Text() const;
};

// The header line every export begins with.
std::string_view ChannelCsvHeader();

// Every used channel, in channel order, header first.
std::string ExportChannelsCsv(const RadioImage& image);
std::string ExportChannelsCsv(const CTavrikDoc& doc);
// The given channels in the given order (empty ones left out), header first. This is also
// the clipboard form of copied rows.
std::string ExportChannelsCsv(const RadioImage& image, const std::vector<int>& channels);
std::string ExportChannelsCsv(const CTavrikDoc& doc, const std::vector<int>& channels);

enum class CsvLocations {
    Required,  // a file import: each row names its channel
    Ignored,   // a paste: rows go to consecutive channels from where the user pastes
};

// Reads rows against the model limits of the image without changing it. The separator
// (comma, semicolon or tab) and the decimal mark are taken from the header and the first
// rows. Rows that cannot be
// taken are reported and left out of *out; the others are appended to it.
ImportReport ParseChannelsCsv(std::string_view text, const RadioImage& image,
                              std::vector<ParsedChannel>* out,
                              CsvLocations locations = CsvLocations::Required);
ImportReport ParseChannelsCsv(std::string_view text, const CTavrikDoc& doc,
                              std::vector<ParsedChannel>* out,
                              CsvLocations locations = CsvLocations::Required);

// Where the rows of a list go.
struct ImportPlacement {
    enum class Kind {
        AtLocations,  // each row into the channel its Location names
        FirstEmpty,   // the rows in file order into the empty channels, lowest first
        StartingAt,   // the rows in file order into channels first, first + 1, ...
    };
    Kind kind = Kind::AtLocations;
    int first = 1;  // StartingAt: the first channel (1..99)

    static ImportPlacement AtLocations() { return {}; }
    static ImportPlacement FirstEmpty() { return {Kind::FirstEmpty, 1}; }
    static ImportPlacement StartingAt(int channel) { return {Kind::StartingAt, channel}; }
};

// What an import would do, worked out without changing anything: the report, and the
// channel each stored row goes into. A list that does not fit where it is placed is refused
// whole (an error in the report, no rows), so that no part of it lands where the user did
// not expect it.
struct ImportPlan {
    ImportReport report;              // imported counts the channels the rows would fill
    std::vector<ParsedChannel> rows;  // in file order
    std::vector<int> channels;        // rows[i] goes into channels[i]
};

ImportPlan PlanChannelsCsv(std::string_view text, const RadioImage& image,
                           const ImportPlacement& placement = {});
// The plan's rows into their channels as one undo step ("Import channels"); marks the
// document modified when a row was stored. Returns the plan's report.
ImportReport ApplyImportPlan(CTavrikDoc& doc, const ImportPlan& plan);

// The empty channels, ascending.
std::vector<int> EmptyChannels(const RadioImage& image);

// Replaces channel n (1..99) by the parsed row, through the same image operations as the
// channel editors. Neither function marks the document modified or opens an undo step.
void ApplyChannel(RadioImage& image, int channel, const ParsedChannel& row);
// Empties channel n as clearing its receive frequency in the channel table does: the
// whole record, where the image's channel::ClearChannel keeps the receive frequency.
void EmptyChannel(RadioImage& image, int channel);

// Plans and applies as above: by default replaces the channels at the rows' Locations;
// other channels stay.
ImportReport ImportChannelsCsv(CTavrikDoc& doc, std::string_view text,
                               const ImportPlacement& placement = {});

// The channel list in the file at path, read with a channel list's size limit (a FIFO, a
// device or a huge file is refused before anything is read), then imported as above. The
// document is untouched when the file cannot be read, or is UTF-16 text (a byte order mark
// of UTF-16, or a first line of letters each with a NUL beside it: IDS_CSV_UTF16); a UTF-8
// byte order mark is read past.
Result<ImportReport> ImportChannelsCsvFile(CTavrikDoc& doc, const std::string& path,
                                           const ImportPlacement& placement = {});
// The plan of that import, for a dry run: the same checks, nothing changed.
Result<ImportPlan> PlanChannelsCsvFile(const RadioImage& image, const std::string& path,
                                       const ImportPlacement& placement = {});
// Every used channel written to path through file_io::ReplaceFile.
Status ExportChannelsCsvFile(const CTavrikDoc& doc, const std::string& path);

// Parses rows whatever their Location and stores them in consecutive channels from
// firstChannel as one undo step ("Paste channels"); rows beyond channel 99 are reported
// and dropped.
ImportReport PasteChannelsCsv(CTavrikDoc& doc, std::string_view text, int firstChannel);

}  // namespace tavrik
