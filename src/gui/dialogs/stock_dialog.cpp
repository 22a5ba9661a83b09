// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/stock_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {

// Gives each stock list one row, even one that cannot be loaded or used, and keeps the usable
// lists in m_stock. A row's UserRole data is the link between the two: the index into m_stock, or
// -1 for a row with nothing to import.
StockListDialog::StockListDialog(const std::string& folder, const RadioImage& image,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("tavrikStockDialog"));
    setWindowTitle(Text("IDS_STOCK_TITLE"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Text("IDS_STOCK_INTRO"), this);
    layout->addWidget(intro);
    m_lists = new QListWidget(this);
    m_lists->setObjectName(QStringLiteral("stockLists"));
    m_lists->setAccessibleName(Text("IDS_STOCK_LISTS", "Channel lists"));
    m_lists->setAccessibleDescription(intro->text());
    layout->addWidget(m_lists);
    const QString range = QString::fromStdString(image.GetLimitText(0)) + QStringLiteral(" - ") +
                          QString::fromStdString(image.GetLimitText(1));
    for (const std::string& name : StockListNames()) {
        const Result<StockList> list = LoadStockList(folder, name, image);
        const QString title = Text(("IDS_STOCK_NAME_" + name).c_str());
        auto* item = new QListWidgetItem(m_lists);
        // Set first, so that the branches which store no list leave the row pointing at none.
        item->setData(Qt::UserRole, -1);
        if (!list) {
            item->setText(title + QStringLiteral("\n    ") +
                          QString::fromStdString(ErrorText(list.error())));
            // Without flags the row can be neither selected nor enabled, and Chosen() refuses it.
            item->setFlags(Qt::NoItemFlags);
            continue;
        }
        const StockList& l = list.value();
        const int fitting = static_cast<int>(l.fitting.size());
        QString detail;
        // For a list of 40 channels, 0 fitting disables the row, 25 gives the partial text with
        // 25, 40 and the range, and 40 gives the text for a complete fit. A list with no channels
        // lands in the first case.
        if (fitting == 0) {
            detail = Text("IDS_STOCK_OUTSIDE").arg(range);
            item->setFlags(Qt::NoItemFlags);
        } else if (fitting < l.total) {
            detail = Text("IDS_STOCK_PART").arg(fitting).arg(l.total).arg(range);
        } else {
            detail = Text("IDS_STOCK_ALL").arg(l.total);
        }
        item->setText(title + QStringLiteral("\n    ") + detail);
        item->setToolTip(detail);
        if (fitting > 0) {
            // The size before push_back is the slot the list is about to take. It can differ from
            // the row: if row 0 failed to load, row 1 gets index 0.
            item->setData(Qt::UserRole, static_cast<int>(m_stock.size()));
            // A copy, because l refers into the result, which ends with this pass of the loop.
            m_stock.push_back(l);
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(Text("IDS_STOCK_IMPORT"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ControlText(2, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    auto update = [this] { m_import->setEnabled(Chosen() != nullptr); };
    connect(m_lists, &QListWidget::currentRowChanged, this, update);
    // A double click skips the Import button, so it repeats the condition that enables it.
    connect(m_lists, &QListWidget::itemDoubleClicked, this, [this] {
        if (Chosen() != nullptr) {
            accept();
        }
    });
    // Starts on the first usable row, so that Import is ready at once; with none usable, no row is
    // chosen here.
    for (int row = 0; row < m_lists->count(); ++row) {
        if (m_lists->item(row)->flags() & Qt::ItemIsEnabled) {
            m_lists->setCurrentRow(row);
            break;
        }
    }
    // If the loop selected nothing, no row change was signalled, and the button would still be
    // enabled as it was created.
    update();
    resize(sizeHint().expandedTo(QSize(460, 300)));
}

// The pointer leads into m_stock, which is filled in the constructor alone, so it holds as long as
// the dialog does.
const StockList* StockListDialog::Chosen() const {
    const QListWidgetItem* item = m_lists->currentItem();
    if (item == nullptr || !(item->flags() & Qt::ItemIsEnabled)) {
        return nullptr;
    }
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 ? &m_stock[static_cast<size_t>(index)] : nullptr;
}

// Runs the dialog, imports, refreshes the views and then reports skipped channels; cancelling or a
// refused import returns an empty vector before the refresh.
std::vector<int> RunStockListDialog(Shell& shell) {
    CTavrikDoc& doc = shell.Document();
    StockListDialog dialog(StockFolder(ProgramFolder()), doc.Image(), shell.Window());
    // The second test guards the dereference below, should the dialog be accepted without a usable
    // row.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen() == nullptr) {
        return {};
    }
    int skipped = 0;
    // The dialog has closed but still exists in this scope, which keeps the chosen list alive
    // during the import.
    const Result<std::vector<int>> written = ImportStockList(doc, *dialog.Chosen(), &skipped);
    if (!written) {
        ShowWarning(shell.Window(), QString::fromStdString(ErrorText(written.error())),
                    "tavrikStockRefused");
        return {};
    }
    // Comes before the message box, whose exec() does not return until the user has answered it.
    doc.RefreshViews();
    if (skipped > 0) {
        const QString text =
            skipped == 1
                ? Text("IDS_STOCK_SKIPPED_ONE",
                       "1 channel of the list is already in the document (the same receive and "
                       "transmit frequency) and was not added again.")
                : Text("IDS_STOCK_SKIPPED",
                       "%1 channels of the list are already in the document (the same receive "
                       "and transmit frequencies) and were not added again.")
                      .arg(skipped);
        QMessageBox box(QMessageBox::Information, Text("IDS_STOCK_TITLE"), text,
                        QMessageBox::NoButton, shell.Window());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setObjectName(QStringLiteral("tavrikStockSkipped"));
        box.exec();
    }
    return written.value();
}

}  // namespace tavrik::gui
