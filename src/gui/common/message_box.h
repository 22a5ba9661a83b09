// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes. Captions and texts come from LookupText; the buttons carry
// fixed English texts whatever the language, as the program always showed them.
#pragma once

#include <QString>

class QWidget;

namespace tavrik::gui {

// OK / Cancel question with a warning icon; true for OK.
bool AskOkCancel(QWidget* parent, const QString& text, const QString& caption);

// The save question of a modified document: "To save changes to Item?" for an unnamed one,
// else the same question naming the file. Returns 1 Yes, 0 No, -1 Cancel.
int AskSaveChanges(QWidget* parent, const QString& documentPath);

// Error box with an OK button.
void ShowError(QWidget* parent, const QString& text, const QString& caption);

// Warning box with an OK button under the "IDS_PROMPT" caption; objectName names the box
// for whoever has to find it among the application's windows.
void ShowWarning(QWidget* parent, const QString& text, const char* objectName);

// Texts of LookupText as QString.
QString Text(const char* key);
// The same for keys that older language files lack: englishText stands in for them.
QString Text(const char* key, const char* englishText);

}  // namespace tavrik::gui
