// The program's own icon (the desktop entry's), built into the program at several sizes.
#pragma once

#include <QIcon>

namespace tavrik::gui {

// Every built-in size is offered; an image is decoded the first time a size near it is
// asked for. Decoding all of them at once, as an icon made from files does, cost a tenth
// of the program's start-up, for images that a window system without window icons never
// asks for.
QIcon ProgramIcon();

// Gives the application's windows the program's icon, once.
void UseProgramIcon();

}  // namespace tavrik::gui
