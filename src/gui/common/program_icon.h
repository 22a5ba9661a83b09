// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own icon (the desktop entry's), built into the program at several sizes.
#pragma once

#include <QIcon>

namespace tavrik::gui {

// Every built-in size is offered; an image is decoded the first time a size near it is
// asked for. Decoding all of them at once, as an icon made from files does, cost a tenth
// of the program's start-up, for images that a window system without window icons never
// asks for.
QIcon ProgramIcon();

// The same up to 64 pixels, all a dialog's title bar or a task list shows. A window hands
// every size of its icon to an X server as pixels each time it is made: the two large
// sizes made each dialog take about 2 ms longer to open.
QIcon SmallProgramIcon();

// Gives the application's windows the program's icon: the small one to every window, the
// whole one to the main windows (a task switcher may show theirs large).
void UseProgramIcon();

}  // namespace tavrik::gui
