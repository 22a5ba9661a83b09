// SPDX-License-Identifier: GPL-3.0-or-later
// The records of a CSV text and the dialect it is written in. Spreadsheets write channel
// lists with commas, or, where the comma is the decimal mark, with semicolons; copied cells
// come with tabs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::csv {

struct CsvCell {
    std::string text;  // unquoted cells without surrounding blanks, quoted ones verbatim
    bool quoted = false;
};

struct CsvRecord {
    int line = 0;  // physical line where the record begins
    std::vector<CsvCell> cells;
    std::optional<Error> problem;  // malformed quoting
};

struct CsvDialect {
    char separator = ',';       // ',', ';' or '\t'
    bool decimalComma = false;  // numbers written 146,525 (never with the comma separator)
};

// RFC 4180 records, tolerant of what hand-edited and spreadsheet files contain: a byte
// order mark, LF, CRLF or CR line ends, blank and '#' comment lines, rows of empty cells,
// and blanks around cells. Stops after maxRecords records.
std::vector<CsvRecord> SplitRecords(std::string_view text, char separator = ',',
                                    size_t maxRecords = SIZE_MAX);

// A header names its columns; every channel list has a Frequency column.
bool IsHeader(const CsvRecord& r);

// The separator whose first record is a header, or for a text without one the separator
// that splits the first rows into the most cells (comma when none splits them). The
// decimal mark is a comma when a separator other than the comma is used and a receive
// frequency of the first rows is written with one.
CsvDialect DetectDialect(std::string_view text);

}  // namespace tavrik::csv
