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

}  // namespace tavrik::gui
