// SPDX-License-Identifier: GPL-3.0-or-later
// Whole channel rows of the image: records swapped, moved, inserted and emptied for the row
// commands of the channel table, and the clipboard text of copied rows read as CSV.
//
// Each function changes the image only. The caller opens the undo step, marks the document
// modified and refreshes the views. The priority channel byte names a channel by number, so
// it follows its channel when a record moves, and is switched off when its channel is
// emptied. The channel-in-use bitmap and the first-used byte are left alone: like after any
// cell edit, they are derived anew before every save and every transfer.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

class RadioImage;

// Exchanges the records of channels a and b (1..99). False, changing nothing, when either
// is no channel.
bool SwapChannels(RadioImage& image, int a, int b);

// Takes the record of channel `from` out and puts it in at `to`; the channels between them
// close up by one. False, changing nothing, when either is no channel.
bool MoveChannel(RadioImage& image, int from, int to);

// Puts an empty channel in at `at`, moving channels at..98 down by one. Refused (false,
// nothing changed) when channel 99 is in use, because it would be pushed off the end.
bool InsertEmptyChannel(RadioImage& image, int at);

// Empties channel n where it is, as clearing its receive frequency in the table does; the
// channels after it keep their numbers (they are what the user dials on the radio).
bool DeleteChannel(RadioImage& image, int channel);

// Text from the clipboard in the form the CSV reader takes. Cells copied from a spreadsheet
// arrive separated by tabs; such text is turned into comma-separated text, quoting cells
// that hold commas or quotes. Text whose first line is a comma-separated header, or that
// holds no tab, is returned as it is.
std::string ClipboardTextToCsv(std::string_view text);

}  // namespace tavrik
