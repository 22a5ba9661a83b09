// SPDX-License-Identifier: GPL-3.0-or-later
// How far apart two colours are for a reader, as the accessibility guidelines reckon it:
// 1 for the same colour, 21 for black on white; 3 is the least for a mark or a line,
// 4.5 for text.
#pragma once

#include <QColor>

namespace tavrik::gui {

double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace tavrik::gui
