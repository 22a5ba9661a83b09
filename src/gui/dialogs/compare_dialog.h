// SPDX-License-Identifier: GPL-3.0-or-later
// File > Compare with file... and Compare with radio...: the differences between the
// document and another image, field by field, in the current language.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "image/image_diff.h"

class QLabel;
class QTreeWidget;

namespace tavrik::gui {

class Shell;

// The description words of the current language (IDS_DIFF_* keys and the option lists),
// with the built-in English for keys a language file lacks.
std::string CurrentDiffWord(std::string_view key);

class CompareDialog : public QDialog {
    Q_OBJECT
  public:
    // title: what the dialog compares; note: which side is old and which new.
    CompareDialog(const QString& title, const QString& note,
                  const std::vector<Difference>& differences, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    QLabel* Summary() const { return m_summary; }

  private:
    QTreeWidget* m_list = nullptr;
    QLabel* m_summary = nullptr;
};

// The document against the data file at path (old: the file, new: the document).
void RunCompareWithFile(Shell& shell, const std::string& path);
// The document against the radio, read without changing either (old: the radio, new:
// the document as a write would send it).
void RunCompareWithRadio(Shell& shell);

// Replaceable for tests: shows the finished dialog (default: exec()).
using CompareDialogHook = void (*)(CompareDialog& dialog);
void SetCompareDialogHook(CompareDialogHook hook);

}  // namespace tavrik::gui
