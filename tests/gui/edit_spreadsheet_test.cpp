// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid worked like a spreadsheet, with the keyboard first: keys that open,
// commit, move and empty cells, one value for several selected channels, find, go to,
// hiding the empty channels, and the count of programmed channels in the status bar.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "edit_test_support.h"
#include "editor/cell_editors.h"
#include "editor/find_bar.h"

using namespace tavrik;
using namespace tavrik::gui;
using Col = ChannelModel::Column;

class EditSpreadsheetTest : public QObject, test::EditFixture {
    Q_OBJECT

    ChannelTable* Table() { return W().Table(); }
    QWidget* Focus() { return QApplication::focusWidget(); }
    QModelIndex Cell(int channel, int column) {
        return Table()->model()->index(ChannelModel::RowOfChannel(channel), column);
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = Focus() != nullptr ? Focus() : Table();
        QTest::keyClick(target, key, modifiers);
    }
    void Type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClicks(Focus() != nullptr ? Focus() : Table(), QString(c));
        }
    }
    // The table holds the keyboard, on this cell, with nothing else selected.
    void StartAt(int channel, int column) {
        Table()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(Table()));
        Table()->selectionModel()->setCurrentIndex(Cell(channel, column),
                                                   QItemSelectionModel::ClearAndSelect);
    }
    QLineEdit* LineEditor() { return qobject_cast<QLineEdit*>(Focus()); }
    // Edit > Paste of text copied elsewhere, with the cursor on this cell. Unless a box is
    // expected, a dialog the paste opens is closed and counted, so that a test fails
    // instead of waiting on it.
    int PasteAt(int channel, int column, const QString& clipboard, bool boxExpected = false) {
        QApplication::clipboard()->setText(clipboard);
        StartAt(channel, column);
        int dialogs = 0;
        QTimer closer;
        if (!boxExpected) {
            connect(&closer, &QTimer::timeout, [&dialogs] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    ++dialogs;
                    dialog->reject();
                }
            });
            closer.start(10);
        }
        W().Action(kCmdEditPaste)->trigger();
        return dialogs;
    }
    // One channel programmed, in a document with nothing to save or undo: the bytes a
    // paste starts from.
    ImageBytes Settled(int channel, const char* rx, const char* name = "") {
        W().Program(channel, rx, "000.00000", 0, 0, name);
        Doc().SetModifiedFlag(false);
        Doc().ClearHistory();
        return Doc().Image();
    }
    // The data file as Save As writes it.
    QByteArray SavedAs(const QString& name) {
        const QString path = Folder().Path(name);
        W().AnswerFileDialog(path);
        if (!W().Window().FileSaveAs()) {
            return {};
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::string Rx(int n) { return Doc().Image().GetFreqText(n, true); }
    // Picks the menu item with this object name from the popup menu that comes up next.
    void PickFromNextPopup(const QString& objectName) {
        QTimer::singleShot(0, this, [this, objectName] { PickFromPopup(objectName); });
    }
    void PickFromPopup(const QString& objectName) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            QTimer::singleShot(5, this, [this, objectName] { PickFromPopup(objectName); });
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->objectName() == objectName) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    }

  private slots:
    void initTestCase() { RedirectSettings(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    // A band plan typed into the grid: a digit opens the cell with it, Enter stores and
    // goes down to the next channel, without a single click.
    void bandPlanTypedWithoutTheMouse() {
        StartAt(40, Col::kName);
        Press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(Table()->currentIndex(), Cell(1, Col::kRxFreq));
        const char* plan[] = {"145.5", "145.5125", "145.525", "145.5375"};
        for (const char* frequency : plan) {
            Type(QString::fromLatin1(frequency));
            QVERIFY(LineEditor() != nullptr);
            Press(Qt::Key_Return);
            QTRY_VERIFY(!Table()->IsEditing());
        }
        QCOMPARE(Rx(1), std::string("145.50000"));
        QCOMPARE(Rx(2), std::string("145.51250"));
        QCOMPARE(Rx(3), std::string("145.52500"));
        QCOMPARE(Rx(4), std::string("145.53750"));
        QCOMPARE(W().CellText(4, Col::kTxFreq), QStringLiteral("145.53750"));  // simplex
        QCOMPARE(Table()->currentIndex(), Cell(5, Col::kRxFreq));
        QCOMPARE(Focus(), static_cast<QWidget*>(Table()));
        // Each channel its own step.
        QCOMPARE(QString::fromStdString(Doc().UndoName()),
                 QStringLiteral("Edit of channel 4 receive frequency"));
    }

    // F2 opens the cell with its text selected, so that what is typed next replaces it (a
    // frequency typed after F2 was dropped: the caret sat after the nine characters the field
    // holds); a typed character replaces the text; one the field refuses opens nothing (an
    // empty editor would clear the channel on Enter).
    void f2AndTypingOpenTheCell_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("text");   // what the editor then holds
        QTest::addColumn<bool>("selected");  // all of it selected
        QTest::newRow("F2 on a frequency")
            << int(Col::kRxFreq) << int(Qt::Key_F2) << "" << true << "145.00000" << true;
        QTest::newRow("F2 and a new frequency")
            << int(Col::kRxFreq) << int(Qt::Key_F2) << "146.5" << true << "146.5" << false;
        QTest::newRow("digit on a frequency")
            << int(Col::kRxFreq) << 0 << "7" << true << "7" << false;
        QTest::newRow("point on a frequency")
            << int(Col::kTxFreq) << 0 << "." << true << "." << false;
        QTest::newRow("letter on a frequency")
            << int(Col::kRxFreq) << 0 << "x" << false << "" << false;
        QTest::newRow("F2 on a name")
            << int(Col::kName) << int(Qt::Key_F2) << "" << true << "AB" << true;
        QTest::newRow("F2 and a new name")
            << int(Col::kName) << int(Qt::Key_F2) << "C" << true << "C" << false;
        QTest::newRow("letter on a name") << int(Col::kName) << 0 << "q" << true << "q" << false;
        QTest::newRow("question mark on a name")
            << int(Col::kName) << 0 << "?" << false << "" << false;
    }
    void f2AndTypingOpenTheCell() {
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(QString, text);
        QFETCH(bool, selected);
        W().Program(5, "145.00000", "000.00000", 0, 0, "AB");
        const ImageBytes before = Doc().Image();
        StartAt(5, column);
        if (key != 0) {
            Press(Qt::Key(key));
            QTRY_VERIFY(LineEditor() != nullptr);
        }
        Type(typed);
        QCOMPARE(Table()->currentIndex(), Cell(5, column));
        if (!opens) {
            QVERIFY(!Table()->IsEditing());
            QCOMPARE(Focus(), static_cast<QWidget*>(Table()));
            QVERIFY(Doc().Image() == before);
            return;
        }
        QVERIFY(LineEditor() != nullptr);
        QCOMPARE(LineEditor()->text(), text);
        // Selected, the next key replaces the text; else it types on.
        QCOMPARE(LineEditor()->selectedText(), selected ? text : QString());
        Press(Qt::Key_Escape);  // Esc cancels: nothing stored
        QTRY_VERIFY(!Table()->IsEditing());
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().CanUndo());
    }

    // A typed character on a list cell drops the list down at the first item beginning
    // with it; Enter picks that item and moves down, Esc leaves the cell as it was.
    void typingOnAListCellDropsTheListDown() {
        W().Program(5, "145.00000");
        StartAt(5, Col::kPower);
        Type(QStringLiteral("l"));
        auto* list = qobject_cast<QComboBox*>(Table()->OpenEditor());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->view()->isVisible());
        QCOMPARE(list->view()->currentIndex().row(), 0);  // Low marked
        QCOMPARE(Doc().Image().GetHighPower(5), 1);       // not picked yet
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(Doc().Image().GetHighPower(5), 1);

        Type(QStringLiteral("l"));
        list = qobject_cast<QComboBox*>(Table()->OpenEditor());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(Doc().Image().GetHighPower(5), 0);
        QCOMPARE(Table()->currentIndex(), Cell(6, Col::kPower));  // on down, as from a text
        // Offscreen, the closed drop-down leaves no window active and the focus nowhere.
        W().Reactivate();
        StartAt(5, Col::kPower);

        // A tone by its first digits.
        Press(Qt::Key_Left);
        Press(Qt::Key_Left);
        QCOMPARE(Table()->currentIndex(), Cell(5, Col::kTxTone));
        Type(QStringLiteral("8"));
        list = qobject_cast<QComboBox*>(Table()->OpenEditor());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(W().CellText(5, Col::kTxTone), QStringLiteral("82.5"));
    }

    // Tab and Shift+Tab in an open editor commit and go across (at the end of a row on to
    // the next one); without an editor Tab leaves the grid for the other controls.
    void tabCommitsAcrossAndLeavesWithoutEditor() {
        W().Program(5, "145.00000");
        W().Program(6, "146.00000");
        StartAt(5, Col::kRxFreq);
        Type(QStringLiteral("145.1"));
        Press(Qt::Key_Tab);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(Rx(5), std::string("145.10000"));
        QCOMPARE(Table()->currentIndex(), Cell(5, Col::kRxTone));
        QCOMPARE(Focus(), static_cast<QWidget*>(Table()));

        Press(Qt::Key_End);
        QCOMPARE(Table()->currentIndex(), Cell(5, Col::kName));
        Type(QStringLiteral("ab"));
        Press(Qt::Key_Tab);  // past the last field: the next channel's first
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(W().CellText(5, Col::kName), QStringLiteral("AB"));
        QCOMPARE(Table()->currentIndex(), Cell(6, Col::kRxFreq));
        Type(QStringLiteral("146.2"));
        Press(Qt::Key_Backtab, Qt::ShiftModifier);  // and back
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(Rx(6), std::string("146.20000"));
        QCOMPARE(Table()->currentIndex(), Cell(5, Col::kName));

        Press(Qt::Key_Tab);
        QVERIFY(Focus() != static_cast<QWidget*>(Table()));
        QVERIFY(!Table()->IsEditing());
    }

    // The moving keys of a spreadsheet.
    void movingKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("column");
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 20 << int(Col::kRxFreq);
        QTest::newRow("End") << int(Qt::Key_End) << 0 << 20 << int(Col::kName);
        QTest::newRow("Ctrl+Home")
            << int(Qt::Key_Home) << int(Qt::ControlModifier) << 1 << int(Col::kRxFreq);
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 99
                                  << int(Col::kName);
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 19 << int(Col::kTxTone);
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 20 << int(Col::kBandwidth);
    }
    void movingKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, channel);
        QFETCH(int, column);
        StartAt(20, Col::kTxTone);
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Table()->currentIndex(), Cell(channel, column));
        QVERIFY(!Table()->IsEditing());
    }
    void pageKeysMoveByAPage() {
        StartAt(1, Col::kRxFreq);
        Press(Qt::Key_PageDown);
        const int down = Table()->currentIndex().row();
        QVERIFY(down > 5);
        QCOMPARE(Table()->currentIndex().column(), int(Col::kRxFreq));
        Press(Qt::Key_PageUp);
        QCOMPARE(Table()->currentIndex(), Cell(1, Col::kRxFreq));
    }

    // Delete empties the selected cells by each column's rule, as one step.
    void deleteEmptiesTheSelectedCells_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receive tone: off") << int(Col::kRxTone) << "Off";
        QTest::newRow("bandwidth: wide") << int(Col::kBandwidth) << "Wide";
        QTest::newRow("power: high") << int(Col::kPower) << "High";
        QTest::newRow("name: none") << int(Col::kName) << "";
        QTest::newRow("transmit: receive-only") << int(Col::kTxFreq) << "";
        QTest::newRow("receive: channel emptied") << int(Col::kRxFreq) << "";
    }
    void deleteEmptiesTheSelectedCells() {
        QFETCH(int, column);
        QFETCH(QString, shown);
        for (int n : {5, 6, 7}) {
            W().Program(n, "145.00000", "000.60000", 1, 12, "AB");
            tavrik::RawEdit(Doc())->SetWide(n, 0);
            tavrik::RawEdit(Doc())->SetHighPower(n, 0);
        }
        Doc().RefreshViews();
        const test::Record untouched = test::RecordOf(Doc(), 7);
        StartAt(5, column);
        Press(Qt::Key_Down, Qt::ShiftModifier);
        Press(Qt::Key_Delete);
        for (int n : {5, 6}) {
            QCOMPARE(W().CellText(n, column), shown);
        }
        QCOMPARE(test::RecordOf(Doc(), 7), untouched);
        if (column == Col::kRxFreq) {
            QVERIFY(Doc().Image().IsRxEmpty(5));
            QCOMPARE(test::RecordOf(Doc(), 5)[10], uint8_t(0xC0));  // flags reset
        }
        if (column == Col::kTxFreq) {
            QVERIFY(Doc().Image().IsTxBlank(6));
        }
        QCOMPARE(QString::fromStdString(Doc().UndoName()),
                 QStringLiteral("Clear cells of 2 channels"));
        QVERIFY(W().UndoText().contains(QStringLiteral("clear cells of 2 channels")));
        Doc().Undo();
        QCOMPARE(W().CellText(5, Col::kRxFreq), QStringLiteral("145.00000"));
        QCOMPARE(W().CellText(6, Col::kPower), QStringLiteral("Low"));
    }

    // Eight channels set to low power in one step from the keyboard: Shift+Down over the
    // power cells, a typed L drops the list down, Ctrl+Enter picks Low for all of them. An
    // empty channel in the selection takes nothing.
    void eightChannelsToLowPowerInOneStep() {
        for (int n = 1; n <= 9; ++n) {
            if (n != 4) {
                W().Program(n, "145.00000");
            }
        }
        const ImageBytes before = Doc().Image();
        StartAt(1, Col::kPower);
        for (int i = 0; i < 8; ++i) {
            Press(Qt::Key_Down, Qt::ShiftModifier);
        }
        Type(QStringLiteral("l"));
        auto* list = qobject_cast<QComboBox*>(Table()->OpenEditor());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!Table()->IsEditing());

        for (int n = 1; n <= 9; ++n) {
            if (n != 4) {
                QCOMPARE(Doc().Image().GetHighPower(n), 0);
                QCOMPARE(W().CellText(n, Col::kPower), QStringLiteral("Low"));
            }
        }
        QCOMPARE(test::RecordOf(Doc(), 4), test::Record(RadioImage(before).GetRecord(4)));
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Set 8 channels"));
        QCOMPARE(W().UndoText(), QStringLiteral("&Undo set 8 channels\tCtrl+Z"));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().CanUndo());
    }

    // Ctrl+Enter in a frequency editor: the transmit frequency travels as the same offset
    // and direction from each channel's own receive frequency.
    void transmitForSelectionKeepsEachReceiveFrequency() {
        W().Program(10, "145.00000");
        W().Program(11, "146.00000");
        W().Program(13, "147.00000");
        StartAt(10, Col::kTxFreq);
        W().ClickCell(11, Col::kTxFreq, Qt::ControlModifier);
        W().ClickCell(13, Col::kTxFreq, Qt::ControlModifier);
        W().ClickCell(10, Col::kTxFreq, Qt::ControlModifier);  // off again, yet current
        W().ClickCell(10, Col::kTxFreq, Qt::ControlModifier);  // and on
        QVERIFY(!Table()->IsEditing());
        Table()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(Table()->currentIndex(), Cell(10, Col::kTxFreq));
        Type(QStringLiteral("144.4"));
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(W().CellText(10, Col::kTxFreq), QStringLiteral("144.40000"));
        QCOMPARE(W().CellText(11, Col::kTxFreq), QStringLiteral("145.40000"));
        QCOMPARE(W().CellText(13, Col::kTxFreq), QStringLiteral("146.40000"));
        QCOMPARE(W().CellText(13, Col::kRxFreq), QStringLiteral("147.00000"));
        QVERIFY(Doc().Image().IsRxEmpty(12));
        QCOMPARE(Table()->currentIndex(), Cell(10, Col::kTxFreq));  // Ctrl+Enter stays
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Set 3 channels"));
    }

    // A transmit frequency set for the selection that one channel's model cannot store: the
    // question names it, and it keeps what it had whatever the answer.
    void transmitForSelectionAsksWhereTheModelCannotTakeIt_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("cancelled") << false;
        QTest::newRow("agreed") << true;
    }
    void transmitForSelectionAsksWhereTheModelCannotTakeIt() {
        QFETCH(bool, agree);
        W().Program(10, "145.00000");
        W().Program(11, "136.30000");
        W().Program(13, "147.00000");
        const ImageBytes before = Doc().Image();
        StartAt(10, Col::kTxFreq);
        W().ClickCell(11, Col::kTxFreq, Qt::ControlModifier);
        W().ClickCell(13, Col::kTxFreq, Qt::ControlModifier);
        Table()->setFocus(Qt::OtherFocusReason);
        Table()->selectionModel()->setCurrentIndex(Cell(10, Col::kTxFreq),
                                                   QItemSelectionModel::NoUpdate);
        QStringList asked;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box != nullptr && box->isVisible() && !box->property("answered").toBool()) {
                    box->setProperty("answered", true);
                    asked << box->text();
                    for (QAbstractButton* b : box->buttons()) {
                        if (b->text() ==
                            (agree ? QStringLiteral("OK") : QStringLiteral("Cancel"))) {
                            b->click();
                        }
                    }
                }
            }
        });
        answer.start(10);
        Type(QStringLiteral("144.4"));
        Press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!Table()->IsEditing());
        QTRY_COMPARE(asked.size(), 1);
        answer.stop();
        QVERIFY2(asked[0].contains("channel 11 would transmit on 135.70000 MHz"),
                 qPrintable(asked[0]));
        if (!agree) {
            QVERIFY(Doc().Image() == before);
            return;
        }
        QCOMPARE(W().CellText(10, Col::kTxFreq), QStringLiteral("144.40000"));
        QCOMPARE(W().CellText(13, Col::kTxFreq), QStringLiteral("146.40000"));
        QCOMPARE(W().CellText(11, Col::kTxFreq), QStringLiteral("136.30000"));
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Set 2 channels"));
    }

    // The grid's context menu: the row commands, and "Set for selected channels", whose
    // editor gives its pick to the selection.
    void contextMenuSetsTheSelection() {
        W().Program(20, "145.00000");
        W().Program(21, "146.00000");
        W().Program(22, "147.00000", "000.00000", 0, 3);
        StartAt(20, Col::kRxTone);
        Press(Qt::Key_Down, Qt::ShiftModifier);
        Press(Qt::Key_Down, Qt::ShiftModifier);
        const QRect cell = W().CellRect(21, Col::kRxTone);
        QStringList items;
        QTimer::singleShot(0, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) {
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                }
            }
            PickFromPopup(QStringLiteral("setForSelection"));
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                                Table()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(Table()->viewport(), &event);
        QCOMPARE(items.value(0), QStringLiteral("Set for se&lected channels"));
        QVERIFY(items.contains(test::Lookup("Menu_Edit_Insert")));
        QVERIFY(items.contains(test::Lookup("Menu_Edit_MoveDown")));
        QStringList mnemonics;  // Alt and a letter reach one item of the menu
        for (const QString& item : items) {
            const QKeySequence key = QKeySequence::mnemonic(item);
            if (!key.isEmpty()) {
                QVERIFY2(!mnemonics.contains(key.toString()), qPrintable(item));
                mnemonics << key.toString();
            }
        }

        auto* list = qobject_cast<QComboBox*>(Table()->OpenEditor());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->view()->isVisible());
        list->view()->setCurrentIndex(list->model()->index(5, 0));
        QTest::keyClick(list->view(), Qt::Key_Return);  // plain Enter: the whole selection
        QTRY_VERIFY(!Table()->IsEditing());
        for (int n : {20, 21, 22}) {
            QCOMPARE(Doc().Image().GetToneCode(n, true), 5);
        }
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Set 3 channels"));
    }

    // Find by name or frequency, forward and back, round past either end.
    void findWrapsAtBothEnds() {
        W().Program(10, "145.00000", "000.00000", 0, 0, "RPT");
        W().Program(50, "146.52000", "000.00000", 0, 0, "CALL");
        W().Program(70, "145.60000", "000.60000", 1, 0, "RPTB");
        StartAt(60, Col::kRxFreq);
        Press(Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = W().Window().Finder();
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(bar->Field()));
        // The clear button comes with the first showing of the bar.
        QVERIFY(bar->Field()->isClearButtonEnabled());
        Type(QStringLiteral("rpt"));
        Press(Qt::Key_Return);
        QCOMPARE(Table()->currentIndex(), Cell(70, Col::kName));
        QVERIFY(bar->Note()->text().isEmpty());
        Press(Qt::Key_Return);
        QCOMPARE(Table()->currentIndex(), Cell(10, Col::kName));
        QCOMPARE(bar->Note()->text(), test::Lookup("IDS_FIND_WRAPPED_TOP"));
        Press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(Table()->currentIndex(), Cell(70, Col::kName));
        QCOMPARE(bar->Note()->text(), test::Lookup("IDS_FIND_WRAPPED_END"));

        // A frequency by its beginning, receive or transmit.
        bar->Field()->setText(QStringLiteral("146.5"));
        Press(Qt::Key_F3);
        QCOMPARE(Table()->currentIndex(), Cell(50, Col::kRxFreq));
        bar->Field()->setText(QStringLiteral("145.0"));
        Press(Qt::Key_Return);
        QCOMPARE(Table()->currentIndex(), Cell(70, Col::kTxFreq));  // 145.00000 transmit

        bar->Field()->setText(QStringLiteral("XYZ"));
        Press(Qt::Key_Return);
        QCOMPARE(Table()->currentIndex(), Cell(70, Col::kTxFreq));
        QCOMPARE(bar->Note()->text(), test::Lookup("IDS_FIND_NONE"));
        Press(Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QCOMPARE(Focus(), static_cast<QWidget*>(Table()));
        // F3 goes on with the last text.
        bar->Field()->setText(QStringLiteral("call"));
        Press(Qt::Key_F3);
        QCOMPARE(Table()->currentIndex(), Cell(50, Col::kName));
    }

    // With the empty channels hidden the rows keep their channel numbers, and what is
    // typed lands on the channel shown.
    void hiddenEmptyChannelsKeepTheirNumbers() {
        W().Program(3, "145.00000");
        W().Program(10, "146.00000");
        W().Program(50, "147.00000");
        StartAt(3, Col::kName);
        W().Action(kCmdViewHideEmpty)->trigger();
        for (int n = 1; n <= 99; ++n) {
            QCOMPARE(Table()->isRowHidden(ChannelModel::RowOfChannel(n)),
                     n != 1 && n != 3 && n != 10 && n != 50);
        }
        QCOMPARE(Table()->model()->index(ChannelModel::RowOfChannel(10), 0).data().toString(),
                 QStringLiteral("10"));
        Press(Qt::Key_Down);
        QCOMPARE(Table()->currentIndex(), Cell(10, Col::kName));
        Type(QStringLiteral("mid"));
        Press(Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(W().CellText(10, Col::kName), QStringLiteral("MID"));
        QCOMPARE(Table()->currentIndex(), Cell(50, Col::kName));  // down past 11 to 49

        // Emptied in the filtered view, the channel goes out of sight.
        Press(Qt::Key_Home);
        Press(Qt::Key_Delete);
        QVERIFY(Doc().Image().IsRxEmpty(50));
        QTRY_VERIFY(Table()->isRowHidden(ChannelModel::RowOfChannel(50)));
        QVERIFY(!Table()->isRowHidden(Table()->currentIndex().row()));
        // Undo brings it back into sight.
        Doc().Undo();
        QVERIFY(!Table()->isRowHidden(ChannelModel::RowOfChannel(50)));

        // The row commands act on the rows in sight only.
        W().ClickNumber(3);
        W().ClickNumber(50, Qt::ShiftModifier);
        QCOMPARE(Table()->SelectedChannels(), (std::vector<int>{3, 10, 50}));

        // Go to a hidden channel: all rows come back.
        test::OnDialog<QInputDialog>([](QInputDialog* dialog) {
            dialog->setIntValue(20);
            dialog->accept();
        });
        Press(Qt::Key_G, Qt::ControlModifier);
        W().Reactivate();
        QVERIFY(!W().Action(kCmdViewHideEmpty)->isChecked());
        QVERIFY(!Table()->isRowHidden(ChannelModel::RowOfChannel(20)));
        QCOMPARE(Table()->currentIndex().row(), ChannelModel::RowOfChannel(20));
    }

    // A single value copied from a spreadsheet goes into the current cell and stores what
    // typing it there stores, byte for byte, as one undo step.
    void singleValuePastesAsTyped_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("receive frequency of an empty channel, decimal comma")
            << 3 << int(Col::kRxFreq) << "146,525";
        QTest::newRow("transmit frequency") << 2 << int(Col::kTxFreq) << "144.925";
        QTest::newRow("receive frequency out of range is clamped as typed")
            << 2 << int(Col::kRxFreq) << "600";
        QTest::newRow("name in lower case") << 2 << int(Col::kName) << "ab-1";
        QTest::newRow("on the number column: the receive frequency")
            << 4 << int(Col::kNumber) << "145.2";
    }
    void singleValuePastesAsTyped() {
        QFETCH(int, channel);
        QFETCH(int, column);
        QFETCH(QString, value);
        const ImageBytes before = Settled(2, "145.52500");

        QCOMPARE(PasteAt(channel, column, value), 0);
        QVERIFY(Doc().Image() != before);
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Paste channels"));
        QVERIFY(Doc().IsModified());
        const QByteArray pasted = SavedAs(QStringLiteral("pasted.8Q"));
        QVERIFY(!pasted.isEmpty());
        Doc().Undo();
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().CanUndo());

        StartAt(channel, column == Col::kNumber ? int(Col::kRxFreq) : column);
        Type(value);
        Press(Qt::Key_Return);
        QTRY_VERIFY(Doc().Image() != before);
        QCOMPARE(SavedAs(QStringLiteral("typed.8Q")), pasted);
    }

    // Cells of a spreadsheet with fewer columns than the export: into the table's columns
    // from the current cell, rows from the current row; list cells by their texts.
    void blockPastesIntoTheColumnsItStartsAt() {
        const ImageBytes before = Settled(11, "440.00000", "OLD");
        const QString wide = test::Lookup("IDS_WIDE"), narrow = test::Lookup("IDS_NARROW");
        // Seven columns, receive frequency to name; an empty cell keeps its cell.
        const int dialogs =
            PasteAt(10, Col::kRxFreq,
                    QStringLiteral("146.52\tOff\t146.52\t88.5\t%1\tLow\tS20\r\n"
                                   "145.5\t88.5\t144.9\tD023N\t%2\tHigh\t\r\n"
                                   "\"145,6\"\td754i\t145.6\t\tNarrow\tlow\tRPT\r\n")
                        .arg(narrow, wide));
        QCOMPARE(dialogs, 0);
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Paste channels"));
        const struct {
            int channel;
            const char* cells[7];
        } rows[] = {
            {10, {"146.52000", "", "146.52000", "88.5", "", "", "S20"}},
            {11, {"145.50000", "88.5", "144.90000", "D023N", "", "", "OLD"}},
            {12, {"145.60000", "D754I", "145.60000", "", "", "", "RPT"}},
        };
        for (const auto& r : rows) {
            for (int c = 0; c < 7; ++c) {
                if (*r.cells[c]) {
                    QCOMPARE(W().CellText(r.channel, Col::kRxFreq + c), QLatin1String(r.cells[c]));
                }
            }
        }
        QCOMPARE(W().CellText(10, Col::kRxTone), test::Lookup("IDS_OFF"));
        QCOMPARE(W().CellText(12, Col::kTxTone), test::Lookup("IDS_OFF"));
        QCOMPARE(Doc().Image().GetWide(10), 0);
        QCOMPARE(Doc().Image().GetWide(11), 1);
        QCOMPARE(Doc().Image().GetWide(12), 0);
        QCOMPARE(Doc().Image().GetHighPower(10), 0);
        QCOMPARE(Doc().Image().GetHighPower(11), 1);
        QCOMPARE(Doc().Image().GetHighPower(12), 0);
        const QByteArray saved = SavedAs(QStringLiteral("block.8Q"));
        QCOMPARE(saved.size(), 4144);
        // Records 1 to 9 and 13 on are as they were; 10 to 12 as the cells say.
        for (int n : {1, 9, 13, 99}) {
            QCOMPARE(saved.mid(48 + 16 * n, 16),
                     QByteArray(reinterpret_cast<const char*>(before.data()) + 16 * n, 16));
        }
        Doc().Undo();
        QCOMPARE(Doc().Image(), before);

        // Two columns from the transmit tone: only those cells change.
        QCOMPARE(PasteAt(11, Col::kTxTone, QStringLiteral("100.0\tNarrow\n")), 0);
        QCOMPARE(W().CellText(11, Col::kTxTone), QStringLiteral("100.0"));
        QCOMPARE(Doc().Image().GetWide(11), 0);
        QCOMPARE(Doc().Image().GetFreqText(11, true), std::string("440.00000"));
    }

    // A paste that cannot be stored whole stores nothing and says why.
    void refusedPastesSayWhyAndStoreNothing_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("reason");
        QTest::newRow("words in a frequency") << 2 << int(Col::kRxFreq) << "abc"
                                              << "channel 2: \"abc\" is not a frequency in MHz";
        QTest::newRow("a tone the radio lacks")
            << 2 << int(Col::kRxTone) << "77.7"
            << "channel 2: \"77.7\" is not one of the radio's tones";
        QTest::newRow("a bandwidth word it lacks") << 2 << int(Col::kBandwidth) << "FM"
                                                   << "channel 2: \"FM\" is neither";
        QTest::newRow("a name with a colon") << 2 << int(Col::kName) << "A:B"
                                             << "channel 2: the name \"A:B\" holds characters";
        QTest::newRow("wider than the columns left")
            << 2 << int(Col::kPower) << "High\tAB\tx"
            << "3 columns wide; from this column the table has 2";
        QTest::newRow("longer than the channels left")
            << 98 << int(Col::kRxFreq) << "146.5\n146.6\n146.7\n"
            << "3 rows long; from channel 98 the table has 2";
        QTest::newRow("a tone on an empty channel")
            << 5 << int(Col::kRxTone) << "88.5"
            << "channel 5: \"88.5\" cannot go into this cell";
        // The first row alone would store: the second refuses the whole paste.
        QTest::newRow("a bad second row") << 2 << int(Col::kRxFreq) << "146.5\n146.x\n"
                                          << "channel 3: \"146.x\" is not a frequency";
    }
    void refusedPastesSayWhyAndStoreNothing() {
        QFETCH(int, channel);
        QFETCH(int, column);
        QFETCH(QString, clipboard);
        QFETCH(QString, reason);
        const ImageBytes before = Settled(2, "145.52500");
        test::BoxAnswerer boxes({"OK"});
        PasteAt(channel, column, clipboard, true);
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Seen()[0].text.contains(reason), qPrintable(boxes.Seen()[0].text));
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().IsModified());
        QVERIFY(!Doc().CanUndo());
    }

    // The status bar counts the programmed channels after edits, undo, loads and reads.
    void statusBarCountsProgrammedChannels() {
        QLabel* pane = W().Window().CountPane();
        const auto shows = [&](int n) {
            return pane->text() == QStringLiteral("%1 of 99 channels programmed").arg(n);
        };
        QVERIFY(shows(1));  // a new document: channel 1
        StartAt(2, Col::kRxFreq);
        Type(QStringLiteral("146"));
        Press(Qt::Key_Return);
        QTRY_VERIFY(shows(2));
        Doc().Undo();
        QVERIFY(shows(1));
        Doc().Redo();
        QVERIFY(shows(2));

        W().AnswerFileDialog(Folder().Path(QStringLiteral("two.8Q")));
        QVERIFY(W().Window().FileSave());
        {
            test::BoxAnswerer boxes({"OK"});  // the clear question
            W().Window().FileNew();
        }
        W().Reactivate();
        QVERIFY(shows(1));
        QVERIFY(W().Window().OpenDocumentFile(Folder().Path(QStringLiteral("two.8Q"))));
        QVERIFY(shows(2));

        // A read from the radio replaces the image and refreshes the views.
        ImageBytes read = Doc().Image();
        CTavrikDoc other(Doc().SettingsPath());
        other.NewDocument();
        read = other.Image();
        {
            RadioImage image(read);
            for (int n = 1; n <= 12; ++n) {
                image.SetFreqText(n, true, "145.00000");
                image.SetFreqText(n, false, "000.00000");
            }
            read = image;
        }
        Doc().ReplaceImage(read);
        Doc().RefreshViews();
        QVERIFY(shows(12));
    }
};

QTEST_MAIN(EditSpreadsheetTest)
#include "edit_spreadsheet_test.moc"
