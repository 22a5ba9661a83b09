// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/backup_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/translate.h"

namespace tavrik::gui {

// The folder is listed once, here, and m_entries is not changed afterwards: row i of the list
// stands for m_entries[i], which ChosenPath relies on.
BackupDialog::BackupDialog(const std::string& folder, QWidget* parent)
    : QDialog(parent), m_entries(backups::List(folder)) {
    setObjectName(QStringLiteral("BackupDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(Text("IDS_BACKUP_TITLE", "Open backup"));

    auto* where = new QLabel(
        Text("IDS_BACKUP_FOLDER", "Backups in %1").arg(QFile::decodeName(folder.c_str())), this);
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setAccessibleName(Text("IDS_BACKUP_LIST", "Backups"));
    // Gives a screen reader the folder line along with the list, so the label must have its text
    // by now.
    m_list->setAccessibleDescription(where->text());
    m_list->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which keeps a long list
    // quick.
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels(
        {Text("IDS_BACKUP_COL_DATE", "Date"), Text("IDS_BACKUP_COL_DIRECTION", "Read or written"),
         Text("IDS_BACKUP_COL_PORT", "Port"), Text("IDS_BACKUP_COL_CHANNELS", "Channels")});
    // Rows are added in the order of m_entries. Sorting the widget by a column would break the
    // match between row and entry.
    for (const backups::Entry& e : m_entries) {
        // Seconds since the epoch, shown in the computer's local time zone.
        const QString when =
            QDateTime::fromSecsSinceEpoch(e.when).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString direction = e.direction == backups::Direction::Read
                                      ? Text("IDS_BACKUP_READ", "read")
                                      : Text("IDS_BACKUP_WRITTEN", "written");
        // A negative count means the number is not known and shows as "?"; zero is a real count
        // and shows as "0".
        const QString channels = e.channels < 0 ? QStringLiteral("?") : QString::number(e.channels);
        // Passing m_list to the constructor appends the item and makes the list its owner.
        auto* item = new QTreeWidgetItem(
            m_list, {when, direction, QString::fromStdString(e.port), channels});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, QFile::decodeName(e.path.c_str()));
    }
    // Done after the rows are in, because the widths are measured from the contents.
    for (int column = 0; column < m_list->columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
    }
    // The first row starts as the current one, so Open has a choice to return without a click.
    if (!m_entries.empty()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    auto* none = new QLabel(Text("IDS_BACKUP_NONE",
                                 "There are no backups yet: one is kept after "
                                 "every read from and write to a radio."),
                            this);
    none->setWordWrap(true);
    none->setVisible(m_entries.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setText(Text("IDS_BACKUP_OPEN", "Open"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ControlText(2, "Cancel"));
    // Set once, since the entries do not change while the dialog is open.
    buttons->button(QDialogButtonBox::Open)->setEnabled(!m_entries.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The press that begins a double click has already made the row current, so ChosenPath returns
    // the row that was clicked.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(m_list);
    layout->addWidget(none);
    layout->addWidget(buttons);
    resize(560, 360);
}

// With no current item the index is -1, and the range check turns that into an empty path.
QString BackupDialog::ChosenPath() const {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= static_cast<int>(m_entries.size())) {
        return {};
    }
    return QFile::decodeName(m_entries[static_cast<size_t>(row)].path.c_str());
}

// The path is read while the dialog still exists. Cancel and an accepted dialog without a choice
// both give an empty string, so the caller needs only one test.
QString RunBackupDialog(QWidget* parent) {
    BackupDialog dialog(backups::DefaultFolder(), parent);
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenPath() : QString();
}

}  // namespace tavrik::gui
