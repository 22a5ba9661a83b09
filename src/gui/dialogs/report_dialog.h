// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a channel import or paste: the summary and the number of issues in the box
// itself, the issues in a scrolling list below it, so that a file with thousands of bad rows
// still gives a box that fits the screen with its OK button in reach.
#pragma once

#include <QMessageBox>

class QPlainTextEdit;

namespace tavrik {
struct ImportReport;
}

namespace tavrik::gui {

class ReportDialog : public QMessageBox {
    Q_OBJECT

  public:
    // A warning when rows were refused or none was taken, else for information.
    ReportDialog(const ImportReport& report, const QString& caption, QWidget* parent = nullptr);

    // The listed issues, one a line; nullptr when the report has none.
    QPlainTextEdit* IssueList() const { return m_list; }

  private:
    QPlainTextEdit* m_list = nullptr;
};

}  // namespace tavrik::gui
