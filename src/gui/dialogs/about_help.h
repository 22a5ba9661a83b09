// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and the help window.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace tavrik::gui {

class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The help files of a language file: its path with the extension replaced.
QString HelpFilePath(const QString& languagePath, const QString& extension);

// The program's own help window, one for the session; nullptr until help was shown in it.
QWidget* HelpWindow();
QTextBrowser* HelpBrowser();

}  // namespace tavrik::gui
