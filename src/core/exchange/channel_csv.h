// Channel lists as CSV text in the generic channel CSV format that other radio programmers
// read and write: export, import with a report per row, and whole-row copy and paste.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

class CTavrikDoc;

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
    std::string name;  // upper case, 0..4 characters of the name alphabet
};

struct ImportIssue {
    int line = 0;  // 0 for the text as a whole
    std::string message;
    bool isError = true;  // an error skips its row; a note only tells what was changed
};

struct ImportReport {
    int imported = 0;  // rows taken (parsed, or applied by the import functions)
    int skipped = 0;   // rows refused with an error
    std::vector<ImportIssue> issues;

    // One line per issue ("line 7: ..."), then a summary line.
    std::string Text() const;
};

// The header line every export begins with.
std::string_view ChannelCsvHeader();

// Every used channel, in channel order, header first.
std::string ExportChannelsCsv(const CTavrikDoc& doc);
// The given channels in the given order (empty ones left out), header first. This is also
// the clipboard form of copied rows.
std::string ExportChannelsCsv(const CTavrikDoc& doc, const std::vector<int>& channels);

enum class CsvLocations {
    Required,  // a file import: each row names its channel
    Ignored,   // a paste: rows go to consecutive channels from where the user pastes
};

// Reads rows against the model limits of doc without changing it. Rows that cannot be
// taken are reported and left out of *out; the others are appended to it.
ImportReport ParseChannelsCsv(std::string_view text, const CTavrikDoc& doc,
                              std::vector<ParsedChannel>* out,
                              CsvLocations locations = CsvLocations::Required);

// Replaces channel n (1..99) by the parsed row, through the same image operations as the
// channel editors. Neither function marks the document modified or opens an undo step.
void ApplyChannel(CTavrikDoc& doc, int channel, const ParsedChannel& row);
// Empties channel n as clearing its receive frequency in the channel table does.
void ClearChannel(CTavrikDoc& doc, int channel);

// Parses and replaces the channels at the rows' Locations as one undo step
// ("Import channels"); other channels stay. Marks the document modified when a row was
// imported.
ImportReport ImportChannelsCsv(CTavrikDoc& doc, std::string_view text);

// Parses rows whatever their Location and stores them in consecutive channels from
// firstChannel as one undo step ("Paste channels"); rows beyond channel 99 are reported
// and dropped.
ImportReport PasteChannelsCsv(CTavrikDoc& doc, std::string_view text, int firstChannel);

}  // namespace tavrik
