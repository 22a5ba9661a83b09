// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of two images as the diff command prints it, shared with write --dry-run.
#pragma once

#include <cstddef>

#include "image/image_diff.h"
#include "image/radio_image.h"

namespace tavrik::cli {

// One line per difference on stdout (channel, field, old -> new; options; ...), the
// values of before being the old ones. Returns how many there were.
size_t PrintComparison(const RadioImage& before, const RadioImage& after, CompareScope scope);

}  // namespace tavrik::cli
