// SPDX-License-Identifier: GPL-3.0-or-later
// The references of the start-up bench, as a program of their own that links Qt Widgets
// and nothing of Tavrik, so that they weigh what a window of their kind weighs:
//
//   startup_floor --bare    the bare Qt main window
//   startup_floor --floor   the floor window: a main window with the program's menus, a tool
//                           bar of six drawn icons, a one-pane status bar and a 99 x 8 table
//                           over a model that makes channel-like texts on demand
//
// Either writes the time of its first paint (CLOCK_MONOTONIC, nanoseconds) to the
// descriptor named in TAVRIK_BENCH_FD and quits on that paint. With TAVRIK_BENCH_SMAPS=FILE
// it copies its /proc/self/smaps there at that paint.
#include <unistd.h>

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 800;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// On the window's first paint: the time to the parent, the memory map if asked, and the
// end of the event loop.
class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint) {
            m_done = true;
            const int64_t now = MonotonicNs();
            const int fd = qEnvironmentVariableIntValue("TAVRIK_BENCH_FD");
            if (fd > 0) {
                const ssize_t written = write(fd, &now, sizeof now);
                static_cast<void>(written);
            }
            if (const char* dump = std::getenv("TAVRIK_BENCH_SMAPS")) {
                QFile in(QStringLiteral("/proc/self/smaps"));
                QFile out(QString::fromLocal8Bit(dump));
                if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
                    out.write(in.readAll());
                }
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_done = false;
};

// A table model that makes every text when it is asked for, as the channel model does.
class ChannelLikeModel : public QAbstractTableModel {
  public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 99; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        const int ch = index.row() + 1;
        switch (index.column()) {
            case 0:
                return QStringLiteral("%1").arg(ch, 2, 10, QLatin1Char('0'));
            case 1:
                return QStringLiteral("14%1.%2").arg(ch % 8).arg(ch * 125 % 100000, 5, 10,
                                                                 QLatin1Char('0'));
            case 2:
                return QStringLiteral("000.60000");
            case 3:
                return ch % 3 == 0 ? QStringLiteral("OFF") : QStringLiteral("88.5");
            case 4:
                return ch % 2 == 0 ? QStringLiteral("D023N") : QStringLiteral("OFF");
            case 5:
                return ch % 2 == 0 ? QStringLiteral("Wide") : QStringLiteral("Narrow");
            case 6:
                return ch % 2 == 0 ? QStringLiteral("High") : QStringLiteral("Low");
            default:
                return QStringLiteral("CH%1").arg(ch);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return orientation == Qt::Horizontal ? QStringLiteral("Column %1").arg(section + 1)
                                             : QString::number(section + 1);
    }
};

QIcon FloorIcon(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor::fromHsv(kind * 60, 160, 200));
    p.drawRoundedRect(QRectF(1.5, 1.5 + kind % 2, 13, 12), 2, 2);
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    return QIcon(pixmap);
}

void AddFloorMenus(QMainWindow& window) {
    // The same menus and items as the program's, with fixed texts.
    const std::vector<std::pair<const char*, int>> menus = {
        {"&File", 13}, {"&Edit", 11}, {"&Program", 4}, {"&Setting", 2}, {"&Help", 2}};
    for (const auto& [title, items] : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < items; ++i) {
            QAction* action = menu->addAction(QStringLiteral("Item &%1").arg(i + 1));
            if (i == 0) {
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "--bare") != 0 && std::strcmp(mode, "--floor") != 0) {
        std::fprintf(stderr, "usage: %s --bare|--floor\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QMainWindow window;
    if (std::strcmp(mode, "--floor") == 0) {
        AddFloorMenus(window);
        QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
        bar->setIconSize(QSize(16, 16));
        for (int i = 0; i < 6; ++i) {
            bar->addAction(FloorIcon(i), QStringLiteral("Tool %1").arg(i + 1));
        }
        auto* pane = new QLabel(QStringLiteral("COM1"), &window);
        window.statusBar()->addWidget(pane);
        auto* table = new QTableView(&window);
        auto* model = new ChannelLikeModel;
        model->setParent(table);
        table->setModel(model);
        window.setCentralWidget(table);
    }
    window.resize(kWidth, kHeight);
    FirstPaint stamp;
    window.installEventFilter(&stamp);
    window.show();
    return app.exec();
}
