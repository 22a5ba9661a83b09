// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/selection_edits.h"

#include <algorithm>
#include <string>

#include "editor/channel_model.h"
#include "i18n/language.h"
#include "image/channel_columns.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui::selection_edits {
namespace {

// Says whether an edit in this column must be followed by the model's frequency commit hook.
bool IsFrequencyColumn(int column) {
    return column == ChannelModel::kRxFreq || column == ChannelModel::kTxFreq;
}

}  // namespace

// The receive frequency is the default, so the number column and any column without a case of its
// own end up there too.
channel::Field FieldOfColumn(int column) {
    switch (column) {
        case ChannelModel::kRxTone:
            return channel::Field::RxTone;
        case ChannelModel::kTxFreq:
            return channel::Field::TxFreq;
        case ChannelModel::kTxTone:
            return channel::Field::TxTone;
        case ChannelModel::kBandwidth:
            return channel::Field::Bandwidth;
        case ChannelModel::kPower:
            return channel::Field::Power;
        case ChannelModel::kName:
            return channel::Field::Name;
        default:
            return channel::Field::RxFreq;
    }
}

// The count starts at 1 for the source, which is taken without a check. With source 5, channels 5,
// 6 and 7, and no receive frequency in 7, the result is 2 if the field of 6 can be edited.
int CountTakers(const RadioImage& image, const SetRequest& request) {
    const channel::Field field = FieldOfColumn(request.column);
    int takers = 1;
    for (int n : request.channels) {
        if (n != request.source && !image.IsRxEmpty(n) &&
            channel::IsFieldEditable(image, n, field)) {
            ++takers;
        }
    }
    return takers;
}

// False when nothing is written or when the source is the only channel written.
bool SetTrial::OthersTake(int source) const {
    return std::any_of(writes.begin(), writes.end(), [source](int n) { return n != source; });
}

// The set runs on a local copy, so the image passed in keeps its contents and no undo step is
// opened.
SetTrial TrySet(const RadioImage& image, const SetRequest& request) {
    RadioImage trial = image;
    SetTrial result;
    result.writes = channel::SetForChannelsInRange(
        trial, FieldOfColumn(request.column), request.source, request.value, request.sourceChanged,
        request.channels, &result.refused);
    return result;
}

QString RefusalText(const RadioImage& image, const SetRequest& request, const SetTrial& trial) {
    const Error error = trial.OthersTake(request.source)
                            ? channel::CopyQuestion(image, channel::CopyCommand::Set, trial.refused)
                            : channel::CopyRefused(image, channel::CopyCommand::Set, trial.refused);
    return QString::fromStdString(ErrorText(error));
}

// The step needs its name before anything is written, so the count comes from the trial. The
// source counts as 1 even if the trial does not write it: source 5 with writes 5, 6 and 7 gives 3.
void ApplySet(ChannelModel& model, const SetRequest& request, const SetTrial& trial) {
    int count = 1;
    for (int n : trial.writes) {
        count += n != request.source ? 1 : 0;
    }
    CTavrikDoc::StepScope step(model.Document(),
                               StepName(steps::kSetMany, {std::to_string(count)}));
    // The set is made again on the step's own image, with the same arguments as in TrySet; only
    // the rows of the channels it returns are refilled.
    for (int n :
         channel::SetForChannelsInRange(step.Image(), FieldOfColumn(request.column), request.source,
                                        request.value, request.sourceChanged, request.channels)) {
        model.FillChannelRow(n);
    }
    if (IsFrequencyColumn(request.column)) {
        model.RunFrequencyCommitHook();
    }
}

// An empty map returns before the step is opened.
void ClearCells(ChannelModel& model, const std::map<int, std::set<int>>& cells) {
    if (cells.empty()) {
        return;
    }
    // The choice goes by channels, not cells: three columns of channel 7 alone still take the
    // single-channel name.
    const StepName name = cells.size() == 1
                              ? columns::EditStep(columns::kNumber, cells.begin()->first)
                              : StepName(steps::kClearMany, {std::to_string(cells.size())});
    CTavrikDoc::StepScope step(model.Document(), name);
    // Gathered over all channels, so the hook runs at most once, after the last row is refilled.
    bool frequency = false;
    for (const auto& [channel, columns] : cells) {
        bool changed = false;
        // In column order: an emptied receive frequency leaves nothing else to empty.
        for (int column : columns) {
            if (channel::ClearField(step.Image(), channel, FieldOfColumn(column))) {
                changed = true;
                frequency = frequency || IsFrequencyColumn(column);
            }
        }
        if (changed) {
            model.FillChannelRow(channel);
        }
    }
    if (frequency) {
        model.RunFrequencyCommitHook();
    }
}

}  // namespace tavrik::gui::selection_edits
