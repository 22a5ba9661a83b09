// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency rules of the two VFO memories, free of widgets so that they read like the
// rules they are. VFO A is the lower-band memory, VFO B the upper-band one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/radio_image.h"

namespace tavrik::vfo {

// Step indexes 1 and 3 allow the 6.25 kHz grid; every other step ends on 5 kHz.
std::string StepRound(int32_t tenHz, int stepIndex);

// What leaving a frequency edit of the VFO `record` does to the edit's text: the text to
// commit (band edge or default edge put in), or nothing when this model has no such
// VFO, in which case the field is to be emptied.
std::optional<std::string> LeaveText(const RadioImage& image, int record, const std::string& text);

// Range check, snapping and storing of both edits' texts into the record, the transmit
// frequency as offset and direction. Marks nothing; the caller's step does.
void CommitVfo(RadioImage& image, int record, std::string rx, std::string tx);

// The texts the two edits show for the record: receive and worked-out transmit frequency
// (empty when it equals the receive field's text, as for a receive-only memory).
struct VfoTexts {
    std::string rx;
    std::string tx;
};
VfoTexts ShowVfo(const RadioImage& image, int record);

}  // namespace tavrik::vfo
