// SPDX-License-Identifier: GPL-3.0-or-later
// Cells copied from a spreadsheet pasted into the channel table's own columns: a single
// value into the current cell, or a block of rows and columns from there. Each cell is
// stored through the commit rule of typing it into its cell, and the whole paste is one
// undo step. A block that is a channel list (a header line, or rows as wide as the
// export) is not cells: it pastes as channels (PasteChannelsCsv).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik {

class CTavrikDoc;

// Rows of cells; an empty cell leaves its cell as it is.
using CellBlock = std::vector<std::vector<std::string>>;

// The cells of clipboard text, tabs between them and a line per row (quoted cells as a
// spreadsheet quotes them); nothing when the text is a channel list or holds no cell.
std::optional<CellBlock> ClipboardCellBlock(std::string_view text);

// Stores the block with its first cell at (channel, column) of the table (a paste on the
// number column starts at the receive frequency). Refused whole, changing nothing, when
// the block is wider or longer than the table from there, when a cell holds what its
// column cannot take, or when a cell cannot be edited (a tone of a channel without a
// receive frequency). Marks the document modified when a byte changed.
Status PasteCells(CTavrikDoc& doc, const CellBlock& block, int channel, int column);

}  // namespace tavrik
