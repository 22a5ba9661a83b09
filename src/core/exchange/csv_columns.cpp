// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_columns.h"

#include <algorithm>

#include "exchange/csv_text.h"
#include "util/text.h"

namespace tavrik::csv {

// Finds where each known column sits in a CSV text and reads cells through that map. MapColumns
// builds it once from the header or the standard order; a column that is absent, or a row too
// short to hold it, then reads as a shared empty string instead of failing.
const std::string& ColumnMap::Cell(const CsvRecord& r, Column c) const {
    static const std::string empty;
    const int at = index[c];
    return at >= 0 && static_cast<size_t>(at) < r.cells.size() ? r.cells[at].text : empty;
}

std::string ColumnMap::Number(const CsvRecord& r, Column c) const {
    std::string text = Cell(r, c);
    // Turns 146,525 into 146.525 in a copy, leaving the record as read.
    if (decimalComma) {
        std::replace(text.begin(), text.end(), ',', '.');
    }
    return text;
}

ColumnMap MapColumns(const CsvRecord* header, const CsvDialect& dialect) {
    ColumnMap map;
    map.decimalComma = dialect.decimalComma;
    map.index.fill(-1);
    if (!header) {
        for (int c = 0; c < kColumnCount; ++c) {
            map.index[c] = c;
        }
        map.width = kColumnCount;
        return map;
    }
    map.width = header->cells.size();
    for (size_t at = 0; at < header->cells.size(); ++at) {
        const std::string_view name = Trim(header->cells[at].text);
        for (int c = 0; c < kColumnCount; ++c) {
            // When a header repeats a name, the first cell with it wins.
            if (map.index[c] < 0 && EqualNoCase(name, kColumnNames[c])) {
                map.index[c] = static_cast<int>(at);
            }
        }
    }
    return map;
}

}  // namespace tavrik::csv
