// SPDX-License-Identifier: GPL-3.0-or-later
// Printing of the channel table: the used channels as the grid shows them, 35 to a page,
// each page headed by the date and time and the column headings.
#pragma once

class QPrinter;

namespace tavrik {
class CTavrikDoc;
}

namespace tavrik::gui {

constexpr int kChannelsPerPage = 35;

// Channels among 1..99 whose receive frequency is set.
int CountUsedChannels(const CTavrikDoc& doc);

// Pages the table needs: one at least, even without a used channel.
int ChannelPageCount(const CTavrikDoc& doc);

// Draws the table onto printer (honouring a page range chosen in the print dialog) and
// returns the number of pages drawn, 0 when the printer could not be started.
int RenderChannelPages(QPrinter& printer, const CTavrikDoc& doc);

// The one printer of the session: set-up, print and preview share its settings.
QPrinter& SessionPrinter();

}  // namespace tavrik::gui
