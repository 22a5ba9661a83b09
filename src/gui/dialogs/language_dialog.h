// SPDX-License-Identifier: GPL-3.0-or-later
// Choice of the user-interface language among the *.lang files of the program folder and
// of the user's own language folder.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace tavrik::gui {

class Shell;

// The language files of folder: regular files named *.lang, full paths sorted by file
// name. This is the "folder order" that the next-language command cycles through and that
// decides between two files with the same display name.
std::vector<std::string> LanguageFiles(const std::string& folder);

// The language files on offer: those of the program folder and of the user's own language
// folder (settings::UserDataFolder()), where a user's file stands in for a shipped one of the
// same file name; sorted by file name.
std::vector<std::string> AvailableLanguageFiles();

// [Face] disp of a language file, "-----" when the key is missing; false when the file
// is not to be offered (an explicitly empty disp).
bool ReadDisplayName(const std::string& languageFile, std::string* name);

class LanguageDialog : public QDialog {
    Q_OBJECT

  public:
    explicit LanguageDialog(Shell& shell, QWidget* parent = nullptr);

    QComboBox* List() const { return m_list; }
    // The English note shown while the chosen language needs a font the desktop lacks.
    QLabel* FontNote() const { return m_fontNote; }

  public slots:
    void accept() override;

  private:
    void UpdateFontNote();

    Shell& m_shell;
    QComboBox* m_list = nullptr;
    QLabel* m_fontNote = nullptr;
};

}  // namespace tavrik::gui
