// The tool bar's pictures: drawn by the program where no icon theme has one, and for the
// radio commands, which no theme names.
#pragma once

#include <QIcon>

namespace tavrik::gui {

enum class Drawn { NewFile, OpenFile, SaveFile, ReadRadio, WriteRadio, Print };

QIcon DrawnIcon(Drawn kind);

// The desktop theme's icon of that name, or the fallback.
QIcon ThemeIcon(const char* name, const QIcon& fallback);

}  // namespace tavrik::gui
