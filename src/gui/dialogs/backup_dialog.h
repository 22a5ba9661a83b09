// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open backup...: the backups of every read and write, newest first, with their
// date, direction, port and number of programmed channels.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "exchange/backups.h"

class QTreeWidget;

namespace tavrik::gui {

class BackupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit BackupDialog(const std::string& folder = backups::DefaultFolder(),
                          QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    // The chosen backup's path; empty when none is chosen.
    QString ChosenPath() const;

  private:
    QTreeWidget* m_list = nullptr;
    std::vector<backups::Entry> m_entries;
};

// Runs the dialog; the chosen backup's path, or empty.
QString RunBackupDialog(QWidget* parent);

}  // namespace tavrik::gui
