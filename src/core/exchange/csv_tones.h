// SPDX-License-Identifier: GPL-3.0-or-later
// Tones in the generic channel CSV format: a tone mode (Tone, TSQL, DTCS, Cross) with the
// cells it uses, read into the image's ToneCodes and written from them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "exchange/csv_columns.h"
#include "util/result.h"

namespace tavrik::csv {

struct Tones {
    int tx = 0;  // ToneCode, encode
    int rx = 0;  // ToneCode, decode
};

// The tone cells of a row by its Tone and CrossMode cells; the other cells are fillers.
// Nothing, with *error set, when the row names a tone the radio does not have.
std::optional<Tones> ParseTones(const ColumnMap& m, const CsvRecord& r, Error* error);

// Fills the Tone, tone, code, polarity and cross mode cells of an exported row.
void WriteToneCells(const Tones& tones, std::array<std::string, kColumnCount>* cells);

}  // namespace tavrik::csv
