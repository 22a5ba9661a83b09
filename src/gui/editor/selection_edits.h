// SPDX-License-Identifier: GPL-3.0-or-later
// The document edits the channel grid makes on its selection: one cell's value given to
// every selected channel of its column, and the selected cells emptied. Each is one undo
// step; the rows it changed are refilled, and a changed frequency runs the model's
// frequency hook so that the lists that follow the used channels follow them.
#pragma once

#include <QString>
#include <map>
#include <set>
#include <vector>

#include "exchange/channel_fill.h"
#include "image/channel_set.h"

namespace tavrik {
class RadioImage;
}

namespace tavrik::gui {

class ChannelModel;

namespace selection_edits {

// The record field a column of the grid edits; the number column stands for the receive
// frequency, the field that decides whether a channel is programmed.
channel::Field FieldOfColumn(int column);

// One cell's committed value, for the other selected channels of its column.
struct SetRequest {
    int column = 0;
    int source = 0;  // the channel whose cell was edited
    channel::FieldValue value;
    // False when the source's cell was left as it was shown: the source keeps its bytes.
    bool sourceChanged = true;
    std::vector<int> channels;  // the selected channels of the column, ascending
};

// The channels that would take the value, the source counted once: below 2 the commit is an
// ordinary one of the source's cell.
int CountTakers(const RadioImage& image, const SetRequest& request);

// The set tried on a copy of the image: the channels it would write (the source first) and
// those that would keep what they have because their frequency cannot be stored.
struct SetTrial {
    std::vector<int> writes;
    std::vector<channel::FrequencyRefusal> refused;

    bool OthersTake(int source) const;
};
SetTrial TrySet(const RadioImage& image, const SetRequest& request);

// What the user is told of a trial with refusals: the question whether to write the others,
// or why nothing can be written when no other channel takes the value.
QString RefusalText(const RadioImage& image, const SetRequest& request, const SetTrial& trial);

// Gives the value as one step, "Set N channels", N counted from the trial's writes.
void ApplySet(ChannelModel& model, const SetRequest& request, const SetTrial& trial);

// Empties the cells (channel -> its columns) as one step: the cell's own step for one
// channel, "Clear cells of N channels" for more.
void ClearCells(ChannelModel& model, const std::map<int, std::set<int>>& cells);

}  // namespace selection_edits
}  // namespace tavrik::gui
