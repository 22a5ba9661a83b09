// SPDX-License-Identifier: GPL-3.0-or-later
// One record of a channel list read into a channel as the image will hold it.
#pragma once

#include <optional>
#include <vector>

#include "exchange/channel_csv.h"
#include "exchange/csv_columns.h"
#include "util/result.h"

namespace tavrik::csv {

// Parses one data record against the model limits of the image. On success fills *ch and
// adds its notes (what was changed on the way: a snapped frequency, a shortened name);
// otherwise returns the reason the row is refused.
std::optional<Error> ParseRow(const ColumnMap& m, const CsvRecord& r, const RadioImage& image,
                              CsvLocations locations, ParsedChannel* ch, std::vector<Error>* notes);

}  // namespace tavrik::csv
