// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/contrast.h"

#include <algorithm>
#include <cmath>

namespace tavrik::gui {

// Weighs the linearised red, green and blue into a luminance from 0 to 1, alpha ignored, and sets
// two of them in proportion.
double RelativeLuminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // White on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tavrik::gui
