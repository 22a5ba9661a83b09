// SPDX-License-Identifier: GPL-3.0-or-later
// The form's drop-down lists and the refresh of the channel table: lists sized from their
// items as Qt's size policies size them, without their popups being made; one tone model
// shared by every tone list, in the current language; and a refresh that repaints only
// the rows it changed, so that no row is left showing what it held before.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "common/sized_list.h"
#include "common/tone_list.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/tavrik_view.h"
#include "image/codecs.h"
#include "mainwin_test_support.h"
#include "settings/settings_panels.h"

using tavrik::gui::FillToneList;
using tavrik::gui::SizedList;
using tavrik::gui::ToneListModel;

namespace {

// What the window system shows of the window: its backing store, not a fresh rendering.
QImage Shown(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

}  // namespace

class FormListsTest : public QObject {
    Q_OBJECT

  private slots:
    void sizedListHintsAreQtsOwn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("later");
        const int contents = static_cast<int>(SizedList::Width::Contents);
        const int minimum = static_cast<int>(SizedList::Width::MinimumLength);
        QTest::newRow("contents, short items") << contents << QStringList{"0", "1", "9"} << 6
                                               << QStringList{"A much longer item than any"};
        QTest::newRow("contents, long items")
            << contents << QStringList{"Time operated", "Off"} << 6 << QStringList{};
        QTest::newRow("contents, empty") << contents << QStringList{} << 0 << QStringList{"x"};
        QTest::newRow("contents, no length")
            << contents << QStringList{"136-174MHz"} << 0 << QStringList{"400-480MHz, two bands"};
        QTest::newRow("minimum length, long items")
            << minimum << QStringList{"A long item name", "B"} << 6 << QStringList{"C"};
        QTest::newRow("minimum length, wide length")
            << minimum << QStringList{"1"} << 12 << QStringList{};
    }

    // The same hints as a list with Qt's size policy, before and after its items change:
    // a wrong hint moves every control of the form.
    void sizedListHintsAreQtsOwn() {
        QFETCH(int, width);
        QFETCH(QStringList, items);
        QFETCH(int, length);
        QFETCH(QStringList, later);
        QWidget form;
        auto* sized = new SizedList(static_cast<SizedList::Width>(width), &form);
        auto* qt = new QComboBox(&form);
        qt->setSizeAdjustPolicy(width == static_cast<int>(SizedList::Width::Contents)
                                    ? QComboBox::AdjustToContents
                                    : QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (QComboBox* list : {static_cast<QComboBox*>(sized), qt}) {
            list->setMinimumContentsLength(length);
            list->addItems(items);
        }
        QCOMPARE(sized->sizeHint(), qt->sizeHint());
        QCOMPARE(sized->minimumSizeHint(), qt->minimumSizeHint());
        for (QComboBox* list : {static_cast<QComboBox*>(sized), qt}) {
            list->addItems(later);
        }
        QCOMPARE(sized->sizeHint(), qt->sizeHint());
        for (QComboBox* list : {static_cast<QComboBox*>(sized), qt}) {
            list->clear();
            list->addItems(later);
        }
        QCOMPARE(sized->sizeHint(), qt->sizeHint());
        QCOMPARE(sized->minimumSizeHint(), qt->minimumSizeHint());
        // Its popup is made only when it is opened.
        form.show();
        QVERIFY(sized->findChildren<QAbstractItemView*>().isEmpty());
    }

    // One model for every tone list; a language switch renames its first item in all of
    // them and leaves each list's choice as it was.
    void toneListsShareOneModelInTheLanguage() {
        tavrik::gui::test::ProgramFolder folder;
        folder.UseLanguage("english");
        QComboBox a, b;
        FillToneList(&a);
        FillToneList(&b);
        QCOMPARE(a.model(), b.model());
        QCOMPARE(a.count(), tavrik::kToneCodeCount);
        a.setCurrentIndex(0);
        b.setCurrentIndex(tavrik::kToneCodeCount - 1);
        const QString englishOff = a.itemText(0);
        folder.UseLanguage("chinese");
        FillToneList(&a);
        FillToneList(&b);
        QVERIFY(a.itemText(0) != englishOff);
        QCOMPARE(b.itemText(0), a.itemText(0));
        QCOMPARE(a.currentText(), a.itemText(0));
        QCOMPARE(a.count(), tavrik::kToneCodeCount);
        QCOMPARE(b.currentIndex(), tavrik::kToneCodeCount - 1);
        QCOMPARE(b.itemText(1), QStringLiteral("67.0"));
        folder.UseLanguage("english");
        FillToneList(&a);
        QCOMPARE(ToneListModel()->index(0, 0).data().toString(), englishOff);
    }

    void refreshLeavesNoRowShowingItsOldContents_data() {
        QTest::addColumn<QList<int>>("channels");
        QTest::newRow("one channel") << QList<int>{5};
        QTest::newRow("first and last shown") << QList<int>{1, 2, 20};
        QTest::newRow("none") << QList<int>{};
    }

    // The refresh after a change made behind the table's back (an undo, a read, an import)
    // shows on the screen what a whole repaint shows.
    void refreshLeavesNoRowShowingItsOldContents() {
        QFETCH(QList<int>, channels);
        tavrik::gui::test::ProgramFolder folder;
        tavrik::gui::test::AppWindow window;
        window.resize(900, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tavrik::CTavrikDoc& doc = window.Document();
        {
            tavrik::CTavrikDoc::StepScope step(doc, "fill");
            for (int ch = 1; ch <= 30; ++ch) {
                step.Image().SetFreqText(ch, true, "145.00000");
            }
        }
        doc.RefreshViews();
        QCoreApplication::processEvents();
        {
            tavrik::CTavrikDoc::StepScope step(doc, "change");
            for (int ch : channels) {
                step.Image().SetFreqText(ch, true, "146.50000");
                step.Image().SetName(ch, tavrik::EncodeName("NEW"));
            }
        }
        doc.RefreshViews();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage afterRefresh = Shown(window);
        QVERIFY(!afterRefresh.isNull());
        // Everything of the table painted anew.
        window.View()->Table()->viewport()->repaint();
        QCOMPARE(afterRefresh, Shown(window));
        for (int ch : channels) {
            QCOMPARE(window.View()->Model()->Cells(ch).text[1], std::string("146.50000"));
        }
    }

    void refreshRepaintsEveryCellItChanged_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("one column of every channel") << 0;
        QTest::newRow("a channel emptied") << 1;
        QTest::newRow("name column switched off") << 2;
    }

    // A refresh repaints only the cells whose look it changed: a cell whose text stays but
    // which turns grey, or takes a background, must be repainted all the same, on empty
    // rows too.
    void refreshRepaintsEveryCellItChanged() {
        QFETCH(int, change);
        tavrik::gui::test::ProgramFolder folder;
        tavrik::gui::test::AppWindow window;
        window.resize(900, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tavrik::CTavrikDoc& doc = window.Document();
        {
            // Ten channels, the rest of the rows in sight empty.
            tavrik::CTavrikDoc::StepScope step(doc, "fill");
            for (int ch = 1; ch <= 10; ++ch) {
                step.Image().SetFreqText(ch, true, "145.00000");
                step.Image().SetName(ch, tavrik::EncodeName("CH"));
            }
        }
        doc.RefreshViews();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        {
            tavrik::CTavrikDoc::StepScope step(doc, "change");
            if (change == 0) {
                for (int ch = 1; ch <= 10; ++ch) {
                    step.Image().SetHighPower(ch, step.Image().GetHighPower(ch) ? 0 : 1);
                }
            } else if (change == 1) {
                step.Image().SetRecord(3, step.Image().GetRecord(50));
            }
        }
        if (change == 2) {
            folder.SetSetup("name", "0");
        }
        doc.RefreshViews();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage afterRefresh = Shown(window);
        QVERIFY(!afterRefresh.isNull());
        window.View()->Table()->viewport()->repaint();
        QCOMPARE(afterRefresh, Shown(window));
    }
};

QTEST_MAIN(FormListsTest)
#include "form_lists_test.moc"
