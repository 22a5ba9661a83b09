// SPDX-License-Identifier: GPL-3.0-or-later
// Many channels programmed in one go: a band plan of evenly spaced receive frequencies,
// one cell's value copied down a column, one value set for the selected channels. Each
// channel is written through the channel table's own commit rules (image/channel_rules.h),
// so a filled channel reads exactly as if its cells had been typed; but where typing would
// clamp a frequency to the model's limit or move it out of the gap, these refuse the
// channel instead. The caller opens the undo step and refreshes the views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/channel_set.h"
#include "util/result.h"

namespace tavrik {
class RadioImage;
}

namespace tavrik::channel {

// A band plan: channel i of the fill (0-based) receives on start + i * step, and
// transmits `offset` below (direction 1) or above (2) that, or on it (0).
struct FillPlan {
    int32_t start = 0;   // 10 Hz units
    int32_t step = 0;    // 10 Hz units, 0 or more
    int direction = 0;   // 0 simplex, 1 minus, 2 plus
    int32_t offset = 0;  // 10 Hz units; unused when simplex
};

// A step typed in kHz ("12.5", "6.25", "25") as 10 Hz units; -1 for a text that is no
// step: empty, not a plain decimal number, finer than 10 Hz, or above 100 MHz.
int32_t ParseStepKHz(std::string_view text);

// Why a frequency cannot be stored on this model.
enum class FillFault { None, BelowLow, AboveHigh, InGap };

// A frequency (10 Hz units) against the model's limits and its gap (a two-band model has
// no channels between its bands).
FillFault CheckFillFrequency(const RadioImage& image, int64_t frequency);

struct FillResult {
    // The first channel the plan cannot program, and why; nothing has been written then.
    FillFault fault = FillFault::None;
    int channel = 0;
    int64_t frequency = 0;     // the receive or transmit frequency that is out
    bool transmit = false;     // the fault is in the transmit frequency
    std::vector<int> written;  // the channels programmed, in order
};

// Programs channels[i] (in the given order) to the plan's i-th frequency, snapped as a
// typed one is, with the plan's offset and direction; tones, bandwidth, power and name of a
// programmed channel stay. When any receive or transmit frequency falls outside the model
// (the check is made on the snapped receive frequency and its transmit frequency), the
// whole fill is refused and the image is left as it was: half a band plan is of no use.
FillResult FillFrequencies(RadioImage& image, const std::vector<int>& channels,
                           const FillPlan& plan);

// The editable fields of a channel row, in the order of the table's columns.
using FillField = Field;

// A channel that cannot take the frequency a copy would give it, and why.
struct FrequencyRefusal {
    int channel = 0;
    FillFault fault = FillFault::None;
    int64_t frequency = 0;  // the receive or transmit frequency that is out
    bool transmit = false;
};

// Copies the source channel's field to each target: a receive frequency (also into empty
// channels, which it programs as simplex ones), a tone, bandwidth, power or name to each
// programmed target (a transmit tone only where the target transmits), a transmit
// frequency as the source's offset and direction from each target's own receive frequency.
// An empty source field has nothing to copy. A target whose receive or transmit frequency
// would fall outside the model or into its gap is left as it is and listed in *refused:
// its frequency is never clamped to a limit or moved out of the gap. Returns the targets
// written.
std::vector<int> FillDown(RadioImage& image, FillField field, int source,
                          const std::vector<int>& targets,
                          std::vector<FrequencyRefusal>* refused = nullptr);

// "Set for selected channels" (SetForChannels) with the checks of FillDown: the source's
// cell is committed as typed, the other channels of `channels` whose new transmit frequency
// the model cannot store are left as they are and listed in *refused. Returns the channels
// written, the source first.
std::vector<int> SetForChannelsInRange(RadioImage& image, Field field, int source,
                                       const FieldValue& value, bool commitSource,
                                       const std::vector<int>& channels,
                                       std::vector<FrequencyRefusal>* refused = nullptr);

// Why one channel cannot take its frequency: "channel 12 would transmit on 135.70000 MHz,
// outside this radio's range 136.00000 to 174.00000 MHz" (keys IDS_TARGET_*).
Error RefusalReason(const RadioImage& image, const FrequencyRefusal& refusal);

// The command whose targets were refused, for the words of its message: one of the fills
// (Fill frequencies, Fill down), or Set for selected channels.
enum class CopyCommand { Fill, Set };

// A copy that no target can take: the command refused whole, naming the first channel.
Error CopyRefused(const RadioImage& image, CopyCommand command,
                  const std::vector<FrequencyRefusal>& refused);
// A copy that only some targets cannot take: the question whether to write the others,
// listing those that would stay as they are (the first ten, then how many more).
Error CopyQuestion(const RadioImage& image, CopyCommand command,
                   const std::vector<FrequencyRefusal>& refused);

}  // namespace tavrik::channel
