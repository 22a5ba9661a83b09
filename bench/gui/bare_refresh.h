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
#include <vector>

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

// Median milliseconds of `runs` refreshes of a bare table shaped like `like`. Shaped alike
// means the same cells in sight: a row header or a wrapping text mode that `like` does not
// have narrows the viewport, adds a horizontal scroll bar and changes how many cells a
// refresh repaints, and the ratio would say more about the reference than the program.
inline double BareTableRefreshMs(const QTableView& like, int runs) {
    ChangingTexts model;
    QTableView table;
    table.setModel(&model);
    table.setFont(like.font());
    table.setWordWrap(like.wordWrap());
    table.setShowGrid(like.showGrid());
    table.setFrameShape(like.frameShape());
    table.setVerticalScrollBarPolicy(like.verticalScrollBarPolicy());
    table.setHorizontalScrollBarPolicy(like.horizontalScrollBarPolicy());
    table.verticalHeader()->setVisible(like.verticalHeader()->isVisible());
    table.horizontalHeader()->setFixedHeight(like.horizontalHeader()->height());
    for (int c = 0; c < 8; ++c) {
        table.setColumnWidth(c, like.columnWidth(std::min(c, like.model()->columnCount() - 1)));
    }
    table.verticalHeader()->setMinimumSectionSize(like.rowHeight(0));
    table.verticalHeader()->setDefaultSectionSize(like.rowHeight(0));
    table.resize(like.size());
    table.show();
    WaitUntilExposed(table);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        model.ChangeEveryRow();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace bench
