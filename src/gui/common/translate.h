// Run-time translation by control number from section Resource of the language file.
#pragma once

class QWidget;

namespace tavrik::gui {

// Every control the language files address carries its number as the property "ctrlId".
void SetCtrlId(QWidget* widget, int id);
int CtrlId(const QWidget* widget);  // 0 when it has none

// The window's caption from key "number", then the text of every control inside it (not
// of separate windows) from key "<ctrlId>". An absent or empty value keeps the built-in text.
void TranslateDialog(QWidget* window, int number);

}  // namespace tavrik::gui
