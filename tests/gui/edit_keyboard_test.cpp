// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven by the keyboard alone: where the focus starts, what the row keys
// do outside the table, Undo around edits that change nothing, the menu mnemonics of both
// languages, and a whole session whose saved bytes must be exactly what its edits store.
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>
#include <map>

#include "../fixtures/raw_image.h"
#include "common/translate.h"
#include "edit_test_support.h"
#include "editor/cell_editors.h"

using namespace tavrik;
using namespace tavrik::gui;
using Col = ChannelModel::Column;

namespace {

using test::Ctrl;

// Model 0 with two bands, so that both VFOs are in use.
const QByteArray kTwoBandSettings =
    "[setup]\r\ncom=1\r\nsearchcom=1\r\nname=1\r\n"
    "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174/400-480MHz\r\n"
    "data1=0040004700000000\r\nFreq1=400-470MHz\r\n";

}  // namespace

class EditKeyboardTest : public QObject, test::EditFixture {
    Q_OBJECT

    QWidget* Focus() { return QApplication::focusWidget(); }
    template <typename T>
    T* Form(int id) {
        return Ctrl<T>(W().Window().View(), id);
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = Focus();
        QVERIFY(target != nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    void Type(const QString& text) {
        QWidget* target = Focus();
        QVERIFY(target != nullptr);
        QTest::keyClicks(target, text);
    }
    // Tab (or Shift+Tab) until the focus reaches the widget, as a keyboard user gets there.
    void TabTo(QWidget* target, bool backwards = false) {
        for (int i = 0; i < 80 && Focus() != target; ++i) {
            Press(backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        }
        QCOMPARE(Focus(), target);
    }
    // Enter opens the current cell, the text replaces the selected one, Enter commits.
    void EnterCell(const QString& text) {
        Press(Qt::Key_Return);
        QTRY_VERIFY(W().Table()->IsEditing());
        QTRY_VERIFY(qobject_cast<QLineEdit*>(Focus()) != nullptr);
        Type(text);
        Press(Qt::Key_Return);
        QTRY_VERIFY(!W().Table()->IsEditing());
    }
    QModelIndex Current() { return W().Table()->currentIndex(); }

  private slots:
    void initTestCase() { RedirectSettings(); }
    void init() {
        OpenFolder();
        Folder().Write("setting.ini", kTwoBandSettings);
        OpenWindow();
    }
    void cleanup() { CloseWindow(); }

    // At start-up the keys go to the channels. On the frequency-range list one Down asked
    // to clear everything, with OK as the default: Down, Enter wiped the document.
    void downAndEnterAfterStartUpEditChannelTwo() {
        QCOMPARE(Focus(), static_cast<QWidget*>(W().Table()));
        const ImageBytes before = Doc().Image();
        test::BoxAnswerer boxes({"Cancel"});

        Press(Qt::Key_Down);
        Press(Qt::Key_Return);

        QTRY_VERIFY(qobject_cast<CFreqEdit*>(Focus()) != nullptr);
        QCOMPARE(Current().row(), ChannelModel::RowOfChannel(2));
        QCOMPARE(Current().column(), int(Col::kRxFreq));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!W().Table()->IsEditing());
        QCOMPARE(boxes.Count(), 0);
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().IsModified());
    }

    // After a save, entering and leaving a VFO field, or typing its frequency again in
    // another form, leaves Undo as it was and the document unmodified; Ctrl+Z then takes
    // back the edit before the save.
    void undoSurvivesVfoFieldsLeftWithoutAChange() {
        Press(Qt::Key_Down);
        EnterCell(QStringLiteral("145"));
        W().AnswerFileDialog(Folder().Path(QStringLiteral("saved.8Q")));
        QVERIFY(W().Window().FileSave());
        QVERIFY(!Doc().IsModified());
        const QString undoText = W().UndoText();
        QVERIFY(W().Action(kCmdEditUndo)->isEnabled());

        auto* rx = Form<QLineEdit>(1094);
        rx->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(rx));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);  // through the transmit field, to the decode list
        QVERIFY(W().Action(kCmdEditUndo)->isEnabled());
        QCOMPARE(W().UndoText(), undoText);
        QVERIFY(!Doc().IsModified());

        rx->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(rx));
        rx->selectAll();
        Type(QStringLiteral("136"));  // shown as 136.00000: the same frequency
        Press(Qt::Key_Return);
        QCOMPARE(rx->text(), QStringLiteral("136.00000"));
        QVERIFY(W().Action(kCmdEditUndo)->isEnabled());
        QVERIFY(!Doc().IsModified());

        W().Table()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(W().Table()));
        Press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Doc().Image().IsRxEmpty(2));
        QVERIFY(Doc().IsModified());
    }

    // The row keys cut, paste or delete channels only from the table; in another control
    // they do what that control does. Chosen from the menu they act wherever the focus is.
    void rowKeysActOnTheTableOnlyWhenItHasTheFocus() {
        W().Program(1, "145.00000");
        QApplication::clipboard()->setText(QStringLiteral("Location,Frequency\n1,146.00000\n"));
        QComboBox* squelch = Form<QComboBox>(1031);
        squelch->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(squelch));
        const ImageBytes before = Doc().Image();
        for (const QKeySequence& key : test::Keys({"Shift+Del", "Ctrl+X", "Ctrl+V", "Shift+Ins"})) {
            W().Key(key);
            QVERIFY2(Doc().Image() == before, qPrintable(key.toString()));
        }
        QVERIFY(!Doc().IsModified());

        W().Action(kCmdEditDelete)->trigger();  // from the menu: the current channel
        QVERIFY(Doc().Image().IsRxEmpty(1));
        Doc().Undo();

        W().Table()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(W().Table()));
        W().Key(QKeySequence(QStringLiteral("Shift+Del")));
        QVERIFY(Doc().Image().IsRxEmpty(1));
    }

    // Ctrl+C copies in a text field; elsewhere it opens the port dialog.
    void ctrlCCopiesInTextFieldsAndOpensThePortDialogElsewhere() {
        QApplication::clipboard()->clear();
        auto* rx = Form<QLineEdit>(1094);
        rx->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(rx));
        rx->selectAll();
        QString modal;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                modal = dialog->metaObject()->className();
                dialog->close();
            }
        });
        poll.start(5);

        W().Key(QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("136.00000"));
        QCOMPARE(modal, QString());

        W().Table()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(Focus(), static_cast<QWidget*>(W().Table()));
        W().Key(QKeySequence(QStringLiteral("Ctrl+C")));
        QTRY_VERIFY(!modal.isEmpty());
        W().Reactivate();
    }

    // Alt and a letter must reach one item: no two items of a menu (nor two menu titles)
    // share a mnemonic, in either language, with and without a step to undo.
    void mnemonicsAreUniqueInEveryMenu_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english";
        QTest::newRow("chinese") << "chinese";
    }
    void mnemonicsAreUniqueInEveryMenu() {
        QFETCH(QString, language);
        Folder().UseLanguage(language);
        W().Window().ApplyLanguage();
        for (bool withStep : {false, true}) {
            if (withStep) {
                W().Program(5, "145.00000");
                W().ClickNumber(5);
                W().Action(kCmdEditMoveDown)->trigger();
                W().Action(kCmdEditUndo)->trigger();  // Undo and Redo both name a step
            }
            const auto check = [&](const QString& where, const QList<QAction*>& actions) {
                std::map<int, QStringList> byKey;
                for (QAction* action : actions) {
                    const QString text = action->menu() ? action->menu()->title() : action->text();
                    if (action->isSeparator() || text.isEmpty()) {
                        continue;
                    }
                    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
                    if (!mnemonic.isEmpty()) {
                        byKey[mnemonic[0].toCombined()] << text;
                    }
                }
                for (const auto& [key, texts] : byKey) {
                    QVERIFY2(texts.size() == 1,
                             qPrintable(where + ": " + texts.join(QStringLiteral(" | "))));
                }
            };
            check(QStringLiteral("menu bar"), W().Window().menuBar()->actions());
            for (QAction* top : W().Window().menuBar()->actions()) {
                if (top->menu() != nullptr) {
                    check(top->menu()->title(), top->menu()->actions());
                }
            }
        }
    }

    // A session with the keyboard alone across the grid and both VFOs. The saved file must
    // hold exactly the bytes these edits store, and every other byte as a new document has
    // it (with the derived bytes a save works out).
    void keyboardSessionSavesExactlyItsBytes() {
        QCOMPARE(Focus(), static_cast<QWidget*>(W().Table()));
        // Channel 2: 146.52 receive, 146.0 transmit, low power, name AB.
        Press(Qt::Key_Down);
        EnterCell(QStringLiteral("146.52"));
        Press(Qt::Key_Up);  // Enter moved on down
        Press(Qt::Key_Right);
        Press(Qt::Key_Right);
        QCOMPARE(Current().column(), int(Col::kTxFreq));
        EnterCell(QStringLiteral("146.0"));
        Press(Qt::Key_Up);
        for (int i = 0; i < 3; ++i) {
            Press(Qt::Key_Right);
        }
        QCOMPARE(Current().column(), int(Col::kPower));
        Press(Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<CCellCombo*>(Focus()) != nullptr);
        Press(Qt::Key_Up);  // High -> Low, stored at once
        QTRY_VERIFY(!W().Table()->IsEditing());
        Press(Qt::Key_Right);
        QCOMPARE(Current().column(), int(Col::kName));
        EnterCell(QStringLiteral("ab"));
        // Channel 3 (Enter moved down to it): 147.25, simplex. Typing on a cell that takes
        // nothing moves nothing.
        Type(QStringLiteral("99"));
        for (int i = 0; i < 6; ++i) {
            Press(Qt::Key_Left);
        }
        QCOMPARE(Current(),
                 W().Table()->model()->index(ChannelModel::RowOfChannel(3), Col::kRxFreq));
        EnterCell(QStringLiteral("147.25"));

        // VFO A: 145.5 receive and transmit, low power. Shift+Tab leaves the table.
        TabTo(Form<QLineEdit>(1094), true);
        Type(QStringLiteral("145.5"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("145.5"));
        TabTo(Form<QComboBox>(1102));
        Press(Qt::Key_Up);
        // VFO B: 438.5 receive, 431.5 transmit (7 MHz below).
        TabTo(Form<QLineEdit>(1104));
        Type(QStringLiteral("438.5"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("431.5"));
        Press(Qt::Key_Tab);

        W().AnswerFileDialog(Folder().Path(QStringLiteral("session.8Q")));
        Press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!Doc().IsModified());

        // What the edits must store, written out by hand.
        CTavrikDoc expected(Doc().SettingsPath());
        expected.NewDocument();
        ImageBytes image = expected.Image();
        const auto put = [&](int at, std::initializer_list<uint8_t> bytes) {
            std::copy(bytes.begin(), bytes.end(), image.begin() + at);
        };
        put(0x20, {0x00, 0x20, 0x65, 0x14, 0x00, 0x00, 0x20, 0x05, 0x00, 0x00, 0x51});
        put(0x2C, {0x0C, 0x0D, 0xFF, 0xFF});
        put(0x30, {0x00, 0x50, 0x72, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0});
        put(0x7A0, {0x00, 0x00, 0x55, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40});
        put(0x790, {0x00, 0x00, 0x85, 0x43, 0x00, 0x00, 0x00, 0x70, 0x00, 0x00, 0xC1});
        expected.ReplaceImage(image);
        expected.PrepareSave();
        image = expected.Image();

        const QByteArray saved = Folder().Read(QStringLiteral("session.8Q"));
        QCOMPARE(saved.size(), 4144);
        QCOMPARE(saved.left(48),
                 QByteArray(reinterpret_cast<const char*>(expected.Header().data()), 48));
        QString diff;
        for (int i = 0; i < 4096; ++i) {
            const auto got = static_cast<uint8_t>(saved[48 + i]);
            if (got != image[i]) {
                diff += QString::asprintf("0x%03X: %02X (want %02X) ", i, got, image[i]);
            }
        }
        QCOMPARE(diff, QString());
    }
};

QTEST_MAIN(EditKeyboardTest)
#include "edit_keyboard_test.moc"
