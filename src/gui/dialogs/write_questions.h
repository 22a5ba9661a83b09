// SPDX-License-Identifier: GPL-3.0-or-later
// The questions a write to the radio may have to ask before it starts: frequencies the
// radio cannot use, a radio of another model, a radio that answered on a port nobody
// picked, and what the write will change. Each names what the user is about to do, and
// the safe answer (not writing) is the default one.
#pragma once

#include <QString>
#include <vector>

#include "image/image_diff.h"

class QWidget;

namespace tavrik::gui {

// A warning with "Write anyway" and Cancel, Cancel the default and Esc; true to write.
// objectName names the box for whoever has to find it among the application's windows.
bool AskWriteAnyway(QWidget* parent, const QString& text, const char* objectName);

// The file's frequencies that its model cannot use, if any, named with the question
// whether to write all the same; true to go on (also when there are none).
bool AskAboutLimits(QWidget* parent, const RadioImage& file);

// No radio answered on the configured port, one did on answeredPort: whether to write it.
bool AskAboutOtherPort(QWidget* parent, int configuredPort, int answeredPort);

// Nothing would change on the radio: says so, with Stop (the default) and "Write anyway";
// true to write all the same.
bool AskWriteUnchanged(QWidget* parent);

// What the write changes on the radio (before: the radio as read, after: the file), one
// line per difference in the current language, with Write and Cancel; true for Write.
bool ShowWritePreview(QWidget* parent, const std::vector<Difference>& changes);

}  // namespace tavrik::gui
