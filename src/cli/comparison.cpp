// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparison.h"

#include <cstdio>
#include <vector>

#include "command.h"

namespace tavrik::cli {

// Turns each difference from CompareImages into one line on stdout, then flushes, so that a failed
// write is recorded before the caller picks its status.
size_t PrintComparison(const RadioImage& before, const RadioImage& after, CompareScope scope) {
    const std::vector<Difference> differences = CompareImages(before, after, scope);
    for (const Difference& d : differences) {
        std::printf("%s\n", DescribeDifference(d, DiffWord).c_str());
    }
    FlushOutput();
    return differences.size();
}

}  // namespace tavrik::cli
