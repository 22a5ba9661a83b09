// SPDX-License-Identifier: GPL-3.0-or-later
// How a read-back that disagrees with what was written is told, in one sentence: the
// first few differences by what they mean, then how many there are in all.
#pragma once

#include <string>
#include <vector>

#include "image/image_diff.h"
#include "util/result.h"

namespace tavrik {

// Differences named in a verification message; the rest are only counted.
constexpr size_t kVerifyNamed = 3;

// "channel 12 receive frequency: 145.12500 -> 146.00000; option squelch: 3 -> 5" for
// the first kVerifyNamed differences (written value first, the radio's second). Bytes
// that the comparison gives only by address are named by the field of the channel record
// they hold, where they are all of one: "channel 3 name (byte 0x03C): FF -> 41".
std::string VerifyDetails(const std::vector<Difference>& differences, const DiffWords& words);

// Error key IDS_ERR_LINK_VERIFY with the details as %1 and the count as %2.
Error VerifyError(const std::vector<Difference>& differences, const DiffWords& words);

// Error key IDS_ERR_LINK_VERIFYREAD: the write went through, but the read-back failed for
// reason, which fills %1 in the words of the current language.
Error VerifyReadError(const Error& reason);

}  // namespace tavrik
