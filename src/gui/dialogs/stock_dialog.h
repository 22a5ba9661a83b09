// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import stock list: the stock channel lists shipped with the program, those that
// fit the current model offered, the others shown disabled with the reason.
#pragma once

#include <QDialog>
#include <vector>

#include "exchange/stock_lists.h"

class QListWidget;
class QPushButton;

namespace tavrik::gui {

class Shell;

class StockListDialog : public QDialog {
    Q_OBJECT
  public:
    StockListDialog(const std::string& folder, const RadioImage& image, QWidget* parent = nullptr);

    QListWidget* Lists() const { return m_lists; }
    QPushButton* ImportButton() const { return m_import; }
    // The list chosen, or nullptr.
    const StockList* Chosen() const;

  private:
    std::vector<StockList> m_stock;
    QListWidget* m_lists;
    QPushButton* m_import;
};

// Runs the dialog and imports the chosen list as one undo step, then says how many of its
// channels were left out because the document already has them. Returns the channels
// written (none when cancelled or refused).
std::vector<int> RunStockListDialog(Shell& shell);

}  // namespace tavrik::gui
