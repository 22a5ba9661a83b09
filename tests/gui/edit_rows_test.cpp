// SPDX-License-Identifier: GPL-3.0-or-later
// Row commands of the channel table through the real window: whole rows selected by the
// channel-number column, copy, cut and paste through the clipboard as CSV text (also from a
// spreadsheet), delete, insert and move, each one named undo step.
#include <QMessageBox>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "edit_test_support.h"
#include "exchange/channel_csv.h"

using namespace tavrik;
using namespace tavrik::gui;
using test::RecordOf;

// Drives the row commands through the open window's clicks, keys and actions, then checks the
// document's image, the table's texts and selection, and the undo name. Qt Test runs the private
// slots in order, with init and cleanup around each test, so every test gets a new window and an
// empty clipboard. The helpers above the slots are not run as tests; they set up channels and
// selections for them. Tests that expect a message box create its answerer before triggering the
// command.
class EditRowsTest : public QObject, test::EditFixture {
    Q_OBJECT

    // Channel 3 a repeater with a tone and a name, 4 receive-only.
    void ProgramThreeAndFour() {
        // The fourth argument 1 means transmit below receive: 145.6 - 0.6 = 145.0 MHz.
        W().Program(3, "145.60000", "000.60000", 1, 12, "RPT");
        // The offset equals the receive frequency, so transmit works out as 146.00625 - 146.00625
        // = 0, which the table shows as an empty transmit cell.
        W().Program(4, "146.00625", "146.00625", 1);
        // Programming the channels must not count as an edit: the tests check afterwards that a
        // single undo brings back this state and an unmodified document.
        Doc().ClearHistory();
        Doc().SetModifiedFlag(false);
    }
    void SelectRows(int first, int last) {
        // The plain click drops any earlier selection and sets the row from which the Shift click
        // extends.
        W().ClickNumber(first);
        if (last != first) {
            W().ClickNumber(last, Qt::ShiftModifier);
        }
    }

  private slots:
    void initTestCase() { RedirectSettings(); }
    void init() {
        OpenWindow();
        // The clipboard outlives the window, so without this a paste could pick up rows copied by
        // an earlier test.
        QApplication::clipboard()->clear();
    }
    void cleanup() { CloseWindow(); }

    void commandsCarryTheirKeys() {
        QCOMPARE(W().Action(kCmdEditCopy)->shortcuts(), test::Keys({"Ctrl+Ins"}));
        QCOMPARE(W().Action(kCmdEditCut)->shortcuts(), test::Keys({"Ctrl+X", "Shift+Del"}));
        QCOMPARE(W().Action(kCmdEditPaste)->shortcuts(), test::Keys({"Ctrl+V", "Shift+Ins"}));
        // Ctrl+C stays with the port dialog.
        QCOMPARE(W().Action(kCmdPort)->shortcut(), QKeySequence("Ctrl+C"));
    }

    void numberColumnSelectsRowsAndDataCellsStillEdit() {
        W().ClickNumber(3);
        QVERIFY(!W().Table()->IsEditing());
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{3}));
        // The number cell is selected with its row, so the whole row shows as selected.
        QVERIFY(W().Table()->selectionModel()->isSelected(
            W().Table()->Model()->index(ChannelModel::RowOfChannel(3), ChannelModel::kNumber)));
        W().ClickNumber(5, Qt::ShiftModifier);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{3, 4, 5}));
        W().ClickNumber(8, Qt::ControlModifier);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{3, 4, 5, 8}));
        // Four rows of eight cells: the number column and the seven data columns, receive
        // frequency to name.
        QCOMPARE(W().Table()->selectionModel()->selectedIndexes().size(), 4 * 8);
        // Ctrl on a row already selected takes it out again and leaves a gap.
        W().ClickNumber(4, Qt::ControlModifier);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{3, 5, 8}));

        // Shift over a data cell extends without opening an editor.
        W().ClickCell(10, ChannelModel::kRxFreq, Qt::ShiftModifier);
        QVERIFY(!W().Table()->IsEditing());
        // The range runs from 3, although the last click was on 4, and fills the gaps the Ctrl
        // clicks had left.
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));

        // A plain click in a data cell edits in place as before.
        W().ClickCell(2, ChannelModel::kRxFreq);
        QVERIFY(W().Table()->IsEditing());
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{2}));
    }

    void copiedRowsPasteAtAnotherRow() {
        ProgramThreeAndFour();
        SelectRows(3, 4);
        W().Key(QKeySequence("Ctrl+Ins"));
        const QString clip = QApplication::clipboard()->text();
        QVERIFY(clip.startsWith(
            QString::fromLatin1(ChannelCsvHeader().data(), ChannelCsvHeader().size())));
        QCOMPARE(clip.count(QLatin1Char('\n')), 3);  // header and two rows
        QVERIFY(!Doc().IsModified());                // copying changes nothing

        const ImageBytes before = Doc().Image();
        W().ClickNumber(10);
        W().Key(QKeySequence("Ctrl+V"));
        // Records are compared rather than cell texts, so a difference the table does not display
        // would fail too.
        QCOMPARE(RecordOf(Doc(), 10), RecordOf(Doc(), 3));
        QCOMPARE(RecordOf(Doc(), 11), RecordOf(Doc(), 4));
        // The header line must not be taken for a channel: two copied rows fill 10 and 11 and no
        // more.
        QVERIFY(Doc().Image().IsRxEmpty(12));
        QCOMPARE(W().CellText(10, ChannelModel::kName), QStringLiteral("RPT"));
        QCOMPARE(W().CellText(11, ChannelModel::kTxFreq), QString());
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{10, 11}));
        QVERIFY(Doc().IsModified());
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Paste channels"));

        // One undo has to take back both rows, and with them the modified flag.
        W().Action(kCmdEditUndo)->trigger();
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().IsModified());
    }

    void pasteNearTheEndReportsTheRowsLeftOver() {
        ProgramThreeAndFour();
        SelectRows(3, 4);
        W().Action(kCmdEditCopy)->trigger();
        W().ClickNumber(99);
        // Ready before the paste, because a modal box with nobody to answer it would hold up the
        // test.
        test::BoxAnswerer boxes({"OK"});
        W().Key(QKeySequence("Shift+Ins"));
        // The first row fits on 99; the second would need channel 100, so it is skipped and
        // reported. Whole rows are stored as far as they fit, unlike a block of loose cells, which
        // is refused entirely when too long.
        QCOMPARE(RecordOf(Doc(), 99), RecordOf(Doc(), 3));
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Seen()[0].title, test::Lookup("IDS_PASTE_REPORT"));
        QVERIFY(boxes.Seen()[0].text.contains(QStringLiteral("1 row skipped")));
    }

    void cutEmptiesTheRowsForPastingElsewhere() {
        ProgramThreeAndFour();
        // Kept aside because the cut empties channel 3 before the paste can be compared with it.
        const test::Record three = RecordOf(Doc(), 3);
        W().ClickNumber(3);
        W().Key(QKeySequence("Shift+Del"));
        QVERIFY(Doc().Image().IsRxEmpty(3));
        QCOMPARE(W().CellText(3, ChannelModel::kRxFreq), QString());
        // A single row is named by its number, several by their count. The menu shows the step's
        // name with a small first letter.
        QCOMPARE(W().UndoText(), QStringLiteral("&Undo cut channel 3\tCtrl+Z"));

        W().ClickNumber(20);
        W().Key(QKeySequence("Ctrl+V"));
        QCOMPARE(RecordOf(Doc(), 20), three);

        // Ctrl+X is cut too; two rows make one step.
        SelectRows(20, 21);
        W().Key(QKeySequence("Ctrl+X"));
        QVERIFY(Doc().Image().IsRxEmpty(20));
        // Channel 21 is empty here, yet it counts: the name gives the rows selected, not those
        // programmed.
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Cut 2 channels"));
    }

    void spreadsheetCellsPasteAsChannels() {
        // What a spreadsheet puts on the clipboard: tab-separated cells, a header of its own
        // choosing, short numbers.
        auto* mime = new QMimeData;
        mime->setText(
            QStringLiteral("Name\tFrequency\tDuplex\tOffset\tTone\trToneFreq\tMode\n"
                           "RPT1\t145.6\t-\t0.6\tTone\t88.5\tFM\n"
                           "SPLX\t146.52\t\t\t\t\tNFM\n"));
        // The clipboard takes ownership of the mime data, so the test must not delete it.
        QApplication::clipboard()->setMimeData(mime);
        W().ClickNumber(30);
        W().Action(kCmdEditPaste)->trigger();
        QCOMPARE(W().CellText(30, ChannelModel::kRxFreq), QStringLiteral("145.60000"));
        // Duplex "-" with offset 0.6 gives 145.6 - 0.6 = 145.0.
        QCOMPARE(W().CellText(30, ChannelModel::kTxFreq), QStringLiteral("145.00000"));
        QCOMPARE(W().CellText(30, ChannelModel::kName), QStringLiteral("RPT1"));
        QCOMPARE(W().CellText(31, ChannelModel::kRxFreq), QStringLiteral("146.52000"));
        // With duplex and offset empty the channel is simplex: transmit equals receive.
        QCOMPARE(W().CellText(31, ChannelModel::kTxFreq), QStringLiteral("146.52000"));
        QCOMPARE(W().CellText(31, ChannelModel::kBandwidth), test::Lookup("IDS_NARROW"));
        QCOMPARE(W().CellText(30, ChannelModel::kTxTone), QStringLiteral("88.5"));
        // Mode "Tone" sets the transmit tone alone, so the receive tone stays off.
        QCOMPARE(W().CellText(30, ChannelModel::kRxTone), test::Lookup("IDS_OFF"));
    }

    void pasteOfNothingUsableChangesNothing() {
        QApplication::clipboard()->setText(QStringLiteral("just some words"));
        const ImageBytes before = Doc().Image();
        W().ClickNumber(5);
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdEditPaste)->trigger();
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().IsModified());
        // Not even an empty undo step may be left behind by a refused paste.
        QVERIFY(!Doc().CanUndo());
    }

    void insertMovesRowsDownUnlessChannel99IsUsed() {
        W().Program(5, "145.50000");
        W().Program(6, "145.52500");
        const test::Record five = RecordOf(Doc(), 5), six = RecordOf(Doc(), 6);
        W().ClickNumber(5);
        W().Action(kCmdEditInsert)->trigger();
        QVERIFY(Doc().Image().IsRxEmpty(5));
        QCOMPARE(RecordOf(Doc(), 6), five);
        QCOMPARE(RecordOf(Doc(), 7), six);
        QCOMPARE(W().CellText(7, ChannelModel::kRxFreq), QStringLiteral("145.52500"));
        QCOMPARE(W().UndoText(), QStringLiteral("&Undo insert empty channel at 5\tCtrl+Z"));

        W().Program(99, "146.00000");
        const ImageBytes before = Doc().Image();
        // The earlier insert already left a step, so CanUndo could not show that the refused
        // insert added none; the name of the last step is compared instead.
        const std::string lastStep = Doc().UndoName();
        test::BoxAnswerer boxes({"OK"});
        W().ClickNumber(2);
        // Moving rows down would push channel 99 off the table, so the command refuses, even
        // though the channels near row 2 are empty.
        W().Action(kCmdEditInsert)->trigger();
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Seen()[0].text, test::Lookup("IDS_INSERT_FULL"));
        QCOMPARE(Doc().Image(), before);
        QCOMPARE(Doc().UndoName(), lastStep);
    }

    void moveSwapsWithTheNeighbour() {
        W().Program(11, "145.00000");
        W().Program(12, "145.12500");
        W().Program(13, "145.25000");
        const test::Record r11 = RecordOf(Doc(), 11), r12 = RecordOf(Doc(), 12),
                           r13 = RecordOf(Doc(), 13);
        W().ClickNumber(12);
        W().Action(kCmdEditMoveUp)->trigger();
        QCOMPARE(RecordOf(Doc(), 11), r12);
        QCOMPARE(RecordOf(Doc(), 12), r11);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{11}));  // follows the row
        // The name gives the number the channel had before the move.
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Move channel 12 up"));

        // A block of rows travels together.
        SelectRows(11, 12);
        W().Action(kCmdEditMoveDown)->trigger();
        // Before this move 11 to 13 hold r12, r11, r13. The block goes down one row and the row
        // below it jumps over to the top: r13, r12, r11.
        QCOMPARE(RecordOf(Doc(), 11), r13);
        QCOMPARE(RecordOf(Doc(), 12), r12);
        QCOMPARE(RecordOf(Doc(), 13), r11);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{12, 13}));
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Move 2 channels down"));

        // Nothing above channel 1, nothing below 99.
        const ImageBytes before = Doc().Image();
        W().ClickNumber(1);
        W().Action(kCmdEditMoveUp)->trigger();
        W().ClickNumber(99);
        W().Action(kCmdEditMoveDown)->trigger();
        QCOMPARE(Doc().Image(), before);
    }

    void moveCarriesThePriorityChannel() {
        W().Program(11, "145.00000");
        W().Program(12, "145.12500");
        tavrik::RawEdit(Doc())->SetPriorityChannel(12);
        W().ClickNumber(12);
        W().Action(kCmdEditMoveUp)->trigger();
        // The priority setting is a channel number, so it must change from 12 to 11 along with the
        // swapped records or it would point at the other channel.
        QCOMPARE(Doc().Image().GetPriorityChannel(), 11);
    }

    void deleteEmptiesTheSelectedRowsInPlace() {
        W().Program(3, "145.00000");
        W().Program(5, "145.12500");
        W().Program(6, "145.25000");
        const test::Record six = RecordOf(Doc(), 6);
        W().ClickNumber(3);
        // Ctrl leaves channel 4 out, so the command has to cope with a selection that has gaps.
        W().ClickNumber(5, Qt::ControlModifier);
        W().Action(kCmdEditDelete)->trigger();
        QVERIFY(Doc().Image().IsRxEmpty(3));
        QVERIFY(Doc().Image().IsRxEmpty(5));
        QCOMPARE(RecordOf(Doc(), 6), six);  // nothing moves up
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Delete 2 channels"));

        W().ClickNumber(6);
        W().Action(kCmdEditDelete)->trigger();
        QCOMPARE(QString::fromStdString(Doc().UndoName()), QStringLiteral("Delete channel 6"));
    }

    void anOpenEditorIsCommittedFirst() {
        W().ClickCell(2, ChannelModel::kRxFreq);
        QVERIFY(W().Table()->IsEditing());
        // The keys go to the focus widget, which is the open editor rather than the table.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("145.5"));
        W().Action(kCmdEditCopy)->trigger();
        QVERIFY(!W().Table()->IsEditing());
        QCOMPARE(Doc().Image().GetFreqText(2, true), std::string("145.50000"));
        // The CSV writes six decimals where the image text has five. Finding the typed value here
        // shows that the commit came before the copy, not after it.
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("145.500000")));
    }
};

// Supplies main() with a QApplication. The .moc include is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(EditRowsTest)
#include "edit_rows_test.moc"
