// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the window's refresh after every row changed: a bare table of the same
// size and column widths over a model that makes channel-like texts on demand, all of them
// changed at once and repainted as the event loop would.
#pragma once

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace bench {

class ChangingTexts : public QAbstractTableModel {
  public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 99;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 8;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        const int n = index.row() + 1;
        switch (index.column()) {
            case 0:
                return n;
            case 1:
            case 3:
                return QStringLiteral("%1.%2")
                    .arg(144 + n % 4)
                    .arg(12500 * (n % 8), 5, 10, QLatin1Char('0'));
            case 6:
                return (n + m_generation) % 2 ? QStringLiteral("High") : QStringLiteral("Low");
            default:
                return QStringLiteral("Off");
        }
    }
    void ChangeEveryRow() {
        ++m_generation;
        emit dataChanged(index(0, 0), index(98, 7));
    }

  private:
    int m_generation = 0;
};

// Under X a new window paints nothing until the server and its window manager have mapped
// it: every refresh timed before then would time as nothing at all.
inline void WaitUntilExposed(QWidget& window) {
    QElapsedTimer mapping;
    mapping.start();
    while (!(window.windowHandle() != nullptr && window.windowHandle()->isExposed()) &&
           mapping.elapsed() < 5000) {
        QEventLoop wait;
        QTimer::singleShot(10, &wait, &QEventLoop::quit);
        wait.exec();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A bare table shaped like `like`, refreshed on demand. Shaped alike means the same cells
// in sight: a row header or a wrapping text mode that `like` does not have narrows the
// viewport, adds a horizontal scroll bar and changes how many cells a refresh repaints,
// and the ratio would say more about the reference than the program. Its refreshes are
// timed between the program's, so that a machine busy for a while slows both alike.
class BareTable {
  public:
    explicit BareTable(const QTableView& like) {
        m_table.setModel(&m_model);
        m_table.setFont(like.font());
        m_table.setWordWrap(like.wordWrap());
        m_table.setShowGrid(like.showGrid());
        m_table.setFrameShape(like.frameShape());
        m_table.setVerticalScrollBarPolicy(like.verticalScrollBarPolicy());
        m_table.setHorizontalScrollBarPolicy(like.horizontalScrollBarPolicy());
        m_table.verticalHeader()->setVisible(like.verticalHeader()->isVisible());
        m_table.horizontalHeader()->setFixedHeight(like.horizontalHeader()->height());
        for (int c = 0; c < 8; ++c) {
            m_table.setColumnWidth(c,
                                   like.columnWidth(std::min(c, like.model()->columnCount() - 1)));
        }
        m_table.verticalHeader()->setMinimumSectionSize(like.rowHeight(0));
        m_table.verticalHeader()->setDefaultSectionSize(like.rowHeight(0));
        m_table.resize(like.size());
        m_table.show();
        WaitUntilExposed(m_table);
    }

    // Milliseconds of one refresh after every row changed, with the repaint that follows.
    double RefreshMs() {
        QElapsedTimer timer;
        timer.start();
        m_model.ChangeEveryRow();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

  private:
    ChangingTexts m_model;
    QTableView m_table;
};

}  // namespace bench
