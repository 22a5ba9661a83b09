// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time translation by control number from section Resource of the language file.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace tavrik::gui {

// Scoped around many text changes in one window: when it ends, the window is laid out at
// its final sizes and its item views have laid out their items, so that one paint follows.
// Left to the event loop, the new sizes reach the nested layouts in more than one round and
// the views lay out their items only when they paint, and every round repaints the window
// or the view again. (Holding the window's updates as well made it slower, not faster.)
// Only the views that would lay out their items again (their model reset, rows or columns
// come or go, a section resized) do it at the end; a view whose cells merely changed
// repaints just those cells, as it would without the batch.
class TextChangeBatch {
  public:
    explicit TextChangeBatch(QWidget* window);
    ~TextChangeBatch();
    TextChangeBatch(const TextChangeBatch&) = delete;
    TextChangeBatch& operator=(const TextChangeBatch&) = delete;

  private:
    struct Watched;
    QWidget* m_window;
    std::vector<std::unique_ptr<Watched>> m_views;
};

// Every control the language files address carries its number as the property "ctrlId".
void SetCtrlId(QWidget* widget, int id);
int CtrlId(const QWidget* widget);  // 0 when it has none

// The window's caption from key "number", then the text of every control inside it (not
// of separate windows) from key "<ctrlId>". An absent or empty value keeps the built-in text.
void TranslateDialog(QWidget* window, int number);

// The text of control id in section Resource ("1" is every dialog's OK, "2" its Cancel),
// builtIn when the language file has none. For dialogs built without a template.
QString ControlText(int id, const char* builtIn);

// The first maxBytes bytes of text's UTF-8 form, never ending inside a character.
QString CutToUtf8Bytes(const QString& text, int maxBytes);

// Tool tip of a tool bar button: LookupText("IDS_TIP_<command>") cut to 19 bytes; empty for
// command 0. Looked up each time a tip shows, so it follows the language at once.
QString ToolTipText(int command);

}  // namespace tavrik::gui
