// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo through the real window: every kind of change a user makes is one step
// that comes back byte for byte, the Edit menu names the steps in the current language,
// the modified flag follows the saved position, and an open text editor keeps the undo
// keys for its own typing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include "app/edit_commands.h"
#include "edit_test_support.h"
#include "image/fields.h"
#include "image/step_name.h"
#include "list_choice.h"
#include "settings/fm_preset_dialog.h"
#include "settings/settings_panels.h"

using namespace tavrik;
using namespace tavrik::gui;

using test::Ctrl;

class EditUndoTest : public QObject, test::EditFixture {
    Q_OBJECT

    QString UndoName() { return QString::fromStdString(Doc().UndoName()); }
    // A menu item's text without its key hint, which the window may show apart from it.
    static QString Item(const QString& text) { return text.section(QLatin1Char('\t'), 0, 0); }

    // One click on the cell already opens its editor, and the editor takes the focus, so the keys
    // go to the focus widget and not to the table. Return stores the text. The editor closes
    // through the event loop, hence the wait at the end.
    void TypeIntoCell(int channel, int column, const QString& text) {
        W().ClickCell(channel, column);
        QVERIFY(W().Table()->IsEditing());
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!W().Table()->IsEditing());
    }

    void EditFmPreset(int preset) {
        CFmPresetDlg dialog(W().Window());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* grid = dialog.Grid();
        const QModelIndex cell = grid->model()->index(preset - 1, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        auto* list = qobject_cast<QComboBox*>(grid->indexWidget(cell));
        QVERIFY(list != nullptr);
        QTest::keyClick(list, Qt::Key_End);
        QTRY_VERIFY(!grid->indexWidget(cell));
        // The presets are stored by OK alone.
        dialog.accept();
        W().Reactivate();
    }

  private slots:
    void initTestCase() { RedirectSettings(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void undoKeysAndRedoKeys() {
        // The order counts: the lists are compared whole, and the first key is the one the menu
        // text shows.
        QCOMPARE(W().Action(kCmdEditUndo)->shortcuts(), test::Keys({"Ctrl+Z", "Alt+Backspace"}));
        QCOMPARE(W().Action(kCmdEditRedo)->shortcuts(), test::Keys({"Ctrl+Y", "Ctrl+Shift+Z"}));
    }

    void everyKindOfChangeComesBackByteForByte() {
        QWidget* view = W().Window().View();
        std::vector<ImageBytes> images{Doc().Image()};
        QStringList names;
        auto step = [&](const char* name) {
            images.push_back(Doc().Image());
            names << QString::fromLatin1(name);
            QCOMPARE(UndoName(), names.constLast());
            QVERIFY(images[images.size() - 1] != images[images.size() - 2]);
        };

        TypeIntoCell(12, ChannelModel::kRxFreq, QStringLiteral("145.125"));
        step("Edit of channel 12 receive frequency");
        Ctrl<QCheckBox>(view, 1039)->click();
        step("Edit of key beep");
        QComboBox* vfoPower = Ctrl<QComboBox>(W().Window().View()->VfoA(), 1102);
        tavrik::gui::test::Choose(vfoPower, 1 - vfoPower->currentIndex());
        step("Edit of VFO power");
        EditFmPreset(3);
        step("Edit of FM preset 3");
        QApplication::clipboard()->setText(
            QStringLiteral("Frequency,Name\r\n145.55,PST\r\n146.55,PSU\r\n"));
        W().ClickNumber(20);
        W().Key(QKeySequence("Ctrl+V"));
        step("Paste channels");
        W().AnswerFileDialog(test::CsvFixture("three_channels.csv"));
        W().Action(kCmdFileImport)->trigger();
        step("Import channels");
        {
            test::BoxAnswerer boxes({"OK"});
            tavrik::gui::test::Choose(Ctrl<QComboBox>(view, 1022), 2);
            QTRY_COMPARE(boxes.Count(), 1);
        }
        step("Change of frequency range");
        W().Reactivate();

        // Back to the start with both undo keys, the menu naming each step on the way.
        W().Table()->setFocus();
        for (int i = names.size() - 1; i >= 0; --i) {
            QCOMPARE(Item(W().UndoText()), Item(QStringLiteral("&Undo %1\tCtrl+Z"))
                                               .arg(names[i].left(1).toLower() + names[i].mid(1)));
            W().Key(QKeySequence(i % 2 ? "Ctrl+Z" : "Alt+Backspace"));
            QVERIFY2(Doc().Image() == images[i], qPrintable(names[i]));
        }
        QVERIFY(!W().Action(kCmdEditUndo)->isEnabled());
        QVERIFY(!Doc().IsModified());
        QCOMPARE(W().CellText(12, ChannelModel::kRxFreq), QString());  // the views follow

        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(Item(W().RedoText()), Item(QStringLiteral("&Redo %1\tCtrl+Y"))
                                               .arg(names[i].left(1).toLower() + names[i].mid(1)));
            W().Key(QKeySequence(i % 2 ? "Ctrl+Y" : "Ctrl+Shift+Z"));
            QVERIFY2(Doc().Image() == images[i + 1], qPrintable(names[i]));
        }
        QVERIFY(!W().Action(kCmdEditRedo)->isEnabled());
        QVERIFY(Doc().IsModified());
    }

    // Every kind of step the program names reads in Chinese in a Chinese window: its text
    // comes from its key, and no English sentence slips through.
    void chineseWindowShowsNoEnglishStepName() {
        Folder().UseLanguage(QStringLiteral("chinese"));
        W().Window().ApplyLanguage();
        // Letters a Chinese text keeps: the names of things that are written so in Chinese.
        static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
        static const QStringList kept = {"VFO", "FM", "CTC", "DCS"};
        for (const StepKind& kind : AllStepKinds()) {
            const StepName name(kind, {"3"});
            const QString text = Item(StepMenuText("Menu_Edit_Undo", "IDS_UNDO_FMT", name));
            const QString english3 = QString::fromStdString(EnglishStepText(name));
            QVERIFY2(!text.contains(english3, Qt::CaseInsensitive), qPrintable(text));
            for (auto it = english.globalMatch(text); it.hasNext();) {
                const QString word = it.next().captured();
                QVERIFY2(kept.contains(word), qPrintable(text + ": " + word));
            }
        }
        // A field of the table without a step of its own is named by its comparison word.
        const StepName option(StepKind{fields::kOptionStepKey, fields::kOptionStepEnglish},
                              {"{busy_lock}"});
        QCOMPARE(QString::fromStdString(StepText(option)), QStringLiteral("编辑遇忙禁发"));
        QCOMPARE(QString::fromStdString(EnglishStepText(option)),
                 QStringLiteral("Edit of busy lock"));
    }

    void menuTextsFollowTheHistoryAndTheLanguage() {
        QCOMPARE(Item(W().UndoText()), Item(test::Lookup("Menu_Edit_Undo")));
        QCOMPARE(Item(W().RedoText()), Item(test::Lookup("Menu_Edit_Redo")));
        QVERIFY(!W().Action(kCmdEditUndo)->isEnabled());
        QVERIFY(!W().Action(kCmdEditRedo)->isEnabled());

        W().ClickNumber(1);
        W().Action(kCmdEditDelete)->trigger();
        QCOMPARE(Item(W().UndoText()), Item(QStringLiteral("&Undo delete channel 1\tCtrl+Z")));
        QVERIFY(W().Action(kCmdEditUndo)->isEnabled());

        Folder().UseLanguage(QStringLiteral("chinese"));
        W().Window().ApplyLanguage();
        QCOMPARE(Item(W().UndoText()), Item(QStringLiteral("撤销 删除信道 1(&U)\tCtrl+Z")));
        W().Action(kCmdEditUndo)->trigger();
        QCOMPARE(Item(W().UndoText()), Item(QStringLiteral("撤销(&U)\tCtrl+Z")));
        QCOMPARE(Item(W().RedoText()), Item(QStringLiteral("重做 删除信道 1(&R)\tCtrl+Y")));

        // The panels' steps are named in Chinese too.
        Ctrl<QCheckBox>(W().Window().View(), 1039)->click();
        QCOMPARE(Item(W().UndoText()), Item(QStringLiteral("撤销 编辑按键音(&U)\tCtrl+Z")));
    }

    void modifiedFlagIsClearAtTheSavedPosition() {
        W().ClickNumber(1);
        W().Action(kCmdEditDelete)->trigger();
        QVERIFY(Doc().IsModified());
        W().AnswerFileDialog(Folder().Path(QStringLiteral("saved.8Q")));
        QVERIFY(W().Window().FileSaveAs());
        QVERIFY(!Doc().IsModified());

        // Gives the move a programmed channel to act on. It must not count as a step of its own,
        // since the single undo after the move already has to reach the saved position.
        W().Program(7, "145.00000");
        W().ClickNumber(7);
        W().Action(kCmdEditMoveUp)->trigger();
        QVERIFY(Doc().IsModified());
        W().Action(kCmdEditUndo)->trigger();
        QVERIFY(!Doc().IsModified());  // back at what is on disk
        W().Action(kCmdEditUndo)->trigger();
        QVERIFY(Doc().IsModified());  // before it
        W().Action(kCmdEditRedo)->trigger();
        QVERIFY(!Doc().IsModified());

        // A new change after going back leaves the saved image unreachable.
        W().Action(kCmdEditUndo)->trigger();
        W().ClickNumber(30);
        W().Action(kCmdEditInsert)->trigger();
        // The insert discarded the redo that led to the saved position, so this lands one step
        // before the save with no way forward to it.
        W().Action(kCmdEditUndo)->trigger();
        QVERIFY(Doc().IsModified());
    }

    void undoKeysInAnOpenEditorTakeBackTyping() {
        // Puts a step into the document's history first, so that an undo key leaking past the
        // editor would bring channel 1 back and be noticed.
        W().ClickNumber(1);
        W().Action(kCmdEditDelete)->trigger();
        const ImageBytes afterDelete = Doc().Image();

        W().ClickCell(2, ChannelModel::kRxFreq);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, QStringLiteral("145"));
        W().Key(QKeySequence("Ctrl+Z"));
        QVERIFY(W().Table()->IsEditing());
        // The line edit joins the three typed digits into one step of its own, so one key press
        // empties it.
        QCOMPARE(edit->text(), QString());
        W().Key(QKeySequence("Ctrl+Shift+Z"));
        QCOMPARE(edit->text(), QStringLiteral("145"));
        W().Key(QKeySequence("Alt+Backspace"));
        QCOMPARE(edit->text(), QString());
        W().Key(QKeySequence("Ctrl+Y"));
        QCOMPARE(edit->text(), QStringLiteral("145"));
        QCOMPARE(Doc().Image(), afterDelete);  // the document's history was not touched
        QCOMPARE(UndoName(), QStringLiteral("Delete channel 1"));

        // Escape drops the typed text without storing it, so the delete is still the newest step
        // when the table gets the keys back.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(!W().Table()->IsEditing());
        W().Table()->setFocus();
        W().Key(QKeySequence("Ctrl+Z"));
        QVERIFY(!Doc().Image().IsRxEmpty(1));  // now it is the document's undo
    }

    // ---- A look at the Edit menu (TAVRIK_SCREENSHOT_DIR=folder writes PNGs)

    void screenshots() {
        const QString dir = qEnvironmentVariable("TAVRIK_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("TAVRIK_SCREENSHOT_DIR not set");
        }
        TypeIntoCell(12, ChannelModel::kRxFreq, QStringLiteral("145.125"));
        W().ClickNumber(3);
        W().ClickNumber(5, Qt::ShiftModifier);
        QMenu* edit = W().Window().menuBar()->actions()[1]->menu();
        for (const char* language : {"english", "chinese"}) {
            Folder().UseLanguage(QString::fromLatin1(language));
            W().Window().ApplyLanguage();
            // popup() returns at once, where exec() would wait for a choice, so the open menu can
            // be grabbed.
            edit->popup(W().Window().mapToGlobal(QPoint(60, 30)));
            QVERIFY(QTest::qWaitForWindowExposed(edit));
            QVERIFY(edit->grab().save(dir + QStringLiteral("/edit-menu-%1.png").arg(language)));
            edit->hide();
            QVERIFY(W().Window().grab().save(dir + QStringLiteral("/rows-%1.png").arg(language)));
        }
    }
};

QTEST_MAIN(EditUndoTest)
#include "edit_undo_test.moc"
