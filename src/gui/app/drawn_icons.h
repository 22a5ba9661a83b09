// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar's pictures: drawn by the program where no icon theme has one, and for the
// radio commands, which no theme names.
//
// They are drawn when shown, in the colours of the application's palette (outlines in the
// window's text colour, paper in the base colour, shading mixed from the two), so that they
// follow a dark or a high-contrast palette and a change of it; and at the size in device
// pixels they are shown at, with their straight edges on whole device pixels, so that they
// stay sharp on a screen scaled by 1.5 or 2.
#pragma once

#include <QIcon>

class QPalette;

namespace tavrik::gui {

enum class Drawn { NewFile, OpenFile, SaveFile, ReadRadio, WriteRadio, Print };

QIcon DrawnIcon(Drawn kind);

// The picture alone, `pixels` device pixels square, in the palette's colours. The icon
// draws itself through this with the application's palette.
QImage DrawIconImage(Drawn kind, int pixels, const QPalette& palette);

// The desktop theme's icon of that name, or the fallback.
QIcon ThemeIcon(const char* name, const QIcon& fallback);

}  // namespace tavrik::gui
