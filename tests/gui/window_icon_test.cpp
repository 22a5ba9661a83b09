// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon on its windows: every window hands all sizes of its icon to the window
// system as pixels when it is made, so the dialogs carry the small sizes alone and only
// the main window the whole icon.
#include <QDialog>
#include <QMainWindow>
#include <QWindow>
#include <QtTest>
#include <algorithm>

#include "common/program_icon.h"

using tavrik::gui::ProgramIcon;
using tavrik::gui::UseProgramIcon;

namespace {

int Largest(const QIcon& icon) {
    int largest = 0;
    for (const QSize& size : icon.availableSizes()) {
        largest = std::max(largest, size.width());
    }
    return largest;
}

}  // namespace

class WindowIconTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogsCarryTheSmallIconTheMainWindowTheWhole() {
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UseProgramIcon();
        QCOMPARE(Largest(QApplication::windowIcon()), 64);
        QCOMPARE(Largest(window.windowHandle()->icon()), Largest(ProgramIcon()));
        QCOMPARE(Largest(ProgramIcon()), 256);

        // A dialog takes its icon from its parent: the whole icon set on the main window's
        // widget would have reached every dialog.
        QDialog dialog(&window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(Largest(dialog.windowIcon()), 64);
        QCOMPARE(Largest(dialog.windowHandle()->icon()), 64);

        // A second call (every message box makes one) changes nothing.
        const qint64 whole = window.windowHandle()->icon().cacheKey();
        UseProgramIcon();
        QCOMPARE(window.windowHandle()->icon().cacheKey(), whole);
    }
};

QTEST_MAIN(WindowIconTest)
#include "window_icon_test.moc"
