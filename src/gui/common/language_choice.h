// SPDX-License-Identifier: GPL-3.0-or-later
// The language file the texts come from, and the English texts that stand in for a file
// that cannot be used.
#pragma once

#include <QString>
#include <string>

namespace tavrik::gui {

// Where the English texts come from when a language file cannot be used: english.lang of
// the program folder when CheckLanguageFile accepts it (the help pages beside it come
// along), else the copy of the shipped english.lang that is built into the program.
std::string FallbackLanguagePath();

// Makes path the current language file when CheckLanguageFile accepts it (the built-in
// copy always passes), and returns an empty text. Otherwise FallbackLanguagePath becomes
// the current one and the result is the warning for the user, in English: that the file
// cannot be used, and why, naming it.
QString UseLanguageFile(const std::string& path);

// Qt's own texts (its file, print, page set-up and print preview dialogs, the buttons of
// its standard boxes) in the language that key "qt" of [Face] of the current language
// file names ("zh_CN"), from Qt's translations; none for a file without the key. Called
// whenever the language file changes.
void UseQtTranslation();

}  // namespace tavrik::gui
