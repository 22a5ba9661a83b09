// SPDX-License-Identifier: GPL-3.0-or-later
// The columns of the generic channel CSV format and where a text has them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exchange/csv_reader.h"

namespace tavrik::csv {

enum Column {
    kLocation,
    kName,
    kFrequency,
    kDuplex,
    kOffset,
    kTone,
    kRToneFreq,
    kCToneFreq,
    kDtcsCode,
    kDtcsPolarity,
    kRxDtcsCode,
    kCrossMode,
    kMode,
    kTStep,
    kSkip,
    kPower,
    kComment,
    kUrCall,
    kRpt1Call,
    kRpt2Call,
    kDvCode,
    kColumnCount
};

inline constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};

inline constexpr std::string_view kHeaderLine =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// What the format puts in tone cells that the row's tone mode does not use.
inline constexpr std::string_view kFillerTone = "88.5";
inline constexpr std::string_view kFillerDcs = "023";
inline constexpr std::string_view kFillerPolarity = "NN";
inline constexpr std::string_view kFillerCross = "Tone->Tone";

struct ColumnMap {
    std::array<int, kColumnCount> index;  // cell position of each known column, or -1
    size_t width = 0;                     // cells a row must have
    bool decimalComma = false;            // numbers are written 146,525

    const std::string& Cell(const CsvRecord& r, Column c) const;
    // A cell that holds a number, with the decimal mark as a point whatever the text's.
    std::string Number(const CsvRecord& r, Column c) const;
    bool Has(Column c) const { return index[c] >= 0; }
};

// The columns of the header, or for a text without one the standard order.
ColumnMap MapColumns(const CsvRecord* header, const CsvDialect& dialect);

}  // namespace tavrik::csv
