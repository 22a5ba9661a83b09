// SPDX-License-Identifier: GPL-3.0-or-later
// What is checked of a file before it goes into a radio: that the radio can use every
// frequency in it (its model's limits and the gap between the bands of a two-band model),
// and that the radio read before the write is of the file's model. A radio told a band
// identification it does not have, or channels it cannot tune, is a radio set up wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_diff.h"
#include "image/radio_image.h"
#include "util/result.h"

namespace tavrik {

// Why the radio cannot use a frequency of the file.
enum class LimitFault { BelowLow, AboveHigh, InGap, NotAFrequency };

struct LimitFinding {
    int index = 0;          // channel 1..99, or kVfoA / kVfoB
    bool transmit = false;  // the transmit frequency (receive plus or minus the offset)
    int64_t frequency = 0;  // 10 Hz units; 0 with NotAFrequency
    LimitFault fault = LimitFault::BelowLow;
};

// Every frequency of the programmed channels (1..99 in order) and of both VFOs (A, then B)
// that lies outside the image's limits or in its gap: receive, then transmit of each. A
// frequency whose bytes are no decimal number is a finding too; an empty channel is not.
std::vector<LimitFinding> CheckWriteLimits(const RadioImage& image);

// "channel 12 receive frequency 300.00000: above 173.99500" in the given words.
std::string DescribeLimitFinding(const LimitFinding& finding, const RadioImage& image,
                                 const DiffWords& words);

// The findings named in a refusal or a question; the rest are only counted.
constexpr size_t kLimitFindingsNamed = 20;

// Key IDS_ERR_WRITE_LIMITS: how many frequencies the radio cannot use, the model, and the
// first kLimitFindingsNamed findings one per line (and how many more there are).
Error LimitsError(const std::vector<LimitFinding>& findings, const RadioImage& image,
                  const DiffWords& words);

// True when both images carry the same band identification: the same radio model.
bool SameModel(const RadioImage& radio, const RadioImage& file);

// Key IDS_ERR_WRITE_MODEL: the radio's model and the file's, named by their bands.
Error ModelChangeError(const RadioImage& radio, const RadioImage& file);

}  // namespace tavrik
