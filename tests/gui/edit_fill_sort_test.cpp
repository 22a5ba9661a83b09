// Many channels in one step through the real window: a band plan filled in (and refused
// across the model's limit), a cell filled down, channels sorted and rows dragged with the
// priority channel following its record, and a stock list imported. Each is one named undo
// step that restores the image byte for byte.
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "dialogs/fill_dialog.h"
#include "dialogs/stock_dialog.h"
#include "edit_test_support.h"
#include "editor/row_drag.h"

using namespace tavrik;
using namespace tavrik::gui;

// Drives each edit command through a live window and checks both the cells and the raw image. A
// test slot gets its own window from init, programs or selects channels, calls Settle, and keeps a
// copy of the image. It then triggers the command, reads the cells and the undo text, and undoes
// back to the copy. Settle has to come after the setup and before the command, or Undo and the
// modified flag would also reflect the setup.
class EditFillSortTest : public QObject, test::EditFixture {
    Q_OBJECT

    void Settle() {
        // With the history empty, the first undo step afterwards belongs to the command under
        // test, and CanUndo is false if the command is refused.
        Doc().ClearHistory();
        Doc().SetModifiedFlag(false);
    }
    // Takes channel numbers, both ends included: the plain click sets the anchor and the Shift
    // click extends the selection to the last row.
    void SelectRows(int first, int last) {
        W().ClickNumber(first);
        W().ClickNumber(last, Qt::ShiftModifier);
    }
    QString Name(int n) { return W().CellText(n, ChannelModel::kName); }

  private slots:
    // Qt Test runs this once before the first test, while init and cleanup run around every test
    // slot.
    void initTestCase() { RedirectSettings(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void fillAcrossTheLimitIsRefusedThenAPlanIsOneStep() {
        // Model 0 ends at 173.995 MHz: 173.900 + 4 x 25 kHz is past it at channel 14.
        SelectRows(10, 15);
        Settle();
        const ImageBytes before = Doc().Image();
        auto type = [](const char* start, const char* step) {
            // The handler must be armed before the action is triggered, since it acts on the
            // dialog that action opens. It keeps only the pointers, which stay valid because the
            // callers pass string literals.
            test::OnDialog<FillDialog>([start, step](FillDialog* d) {
                d->StartField()->setText(QString::fromLatin1(start));
                d->StepField()->setText(QString::fromLatin1(step));
                d->accept();
            });
        };
        type("173.9", "25");
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdEditFill)->trigger();
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Seen()[0].text.contains("channel 14"), qPrintable(boxes.Seen()[0].text));
        // Channel 14 is the fifth row: 173.900 + 4 x 0.025 = 174.000. Channels 10 to 13 would
        // still fit, the last at 173.975, yet the image must stay unchanged, so a refused fill
        // writes nothing at all.
        QVERIFY(boxes.Seen()[0].text.contains("174.00000"));
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().CanUndo());
        QVERIFY(!Doc().IsModified());

        W().Reactivate();
        type("145.0", "12.5");
        W().Action(kCmdEditFill)->trigger();
        for (int n = 10; n <= 15; ++n) {
            // FormatFrequency takes units of 10 Hz, so 14500000 is 145.00000 MHz and 1250 is the
            // 12.5 kHz step. Channel 15 gets 14506250, shown as 145.06250.
            QCOMPARE(W().CellText(n, ChannelModel::kRxFreq),
                     QString::fromStdString(FormatFrequency(14500000 + (n - 10) * 1250)));
            QCOMPARE(W().CellText(n, ChannelModel::kTxFreq),
                     W().CellText(n, ChannelModel::kRxFreq));
        }
        QVERIFY(Doc().IsModified());
        QVERIFY2(W().UndoText().contains("fill frequencies of 6 channels"),
                 qPrintable(W().UndoText()));
        // A single Undo must take back all six channels.
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
    }

    void fillDownCopiesTheFirstCellOfEachColumn() {
        W().Program(3, "145.50000", "000.00000", 0, 12, "TOP");
        W().Program(4, "146.00000");
        // Channel 5 is left unprogrammed, so the range 3 to 6 has an empty row in its middle.
        W().Program(6, "147.00000");
        Settle();
        const ImageBytes before = Doc().Image();
        auto* model = W().Table()->model();
        W().Table()->setFocus();
        // Only the tone column is selected, which limits the fill to that column.
        W().Table()->selectionModel()->select(
            QItemSelection(model->index(ChannelModel::RowOfChannel(3), ChannelModel::kRxTone),
                           model->index(ChannelModel::RowOfChannel(6), ChannelModel::kRxTone)),
            QItemSelectionModel::ClearAndSelect);
        W().Key(QKeySequence("Ctrl+D"));
        QCOMPARE(W().CellText(4, ChannelModel::kRxTone), W().CellText(3, ChannelModel::kRxTone));
        QCOMPARE(W().CellText(6, ChannelModel::kRxTone), W().CellText(3, ChannelModel::kRxTone));
        QVERIFY(Doc().Image().IsRxEmpty(5));  // an empty channel takes no tone
        QCOMPARE(Name(4), QString());         // other columns untouched
        // The count covers the whole selected range, including source row 3 and the empty channel
        // 5.
        QVERIFY2(W().UndoText().contains("fill down 4 channels"), qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
    }

    void sortAndDragMoveRecordsWithThePriorityChannel() {
        W().Program(2, "146.00000", "000.00000", 0, 0, "CCC");
        W().Program(3, "145.00000", "000.00000", 0, 0, "BBB");
        W().Program(4, "147.00000", "000.00000", 0, 0, "AAA");
        W().Program(5, "144.00000", "000.00000", 0, 0, "DDD");
        // Set before the image is copied, so the comparisons after Undo also cover the priority
        // channel.
        tavrik::RawEdit(Doc())->SetPriorityChannel(3);  // BBB
        Settle();
        const ImageBytes before = Doc().Image();

        SelectRows(2, 5);
        W().Action(kCmdEditSortFreq)->trigger();
        // By frequency the order is 144 DDD, 145 BBB, 146 CCC, 147 AAA. BBB lands on channel 3
        // again, so the priority number stays 3.
        QCOMPARE((QStringList{Name(2), Name(3), Name(4), Name(5)}),
                 (QStringList{"DDD", "BBB", "CCC", "AAA"}));
        QCOMPARE(Doc().Image().GetPriorityChannel(), 3);
        QVERIFY(W().UndoText().contains("sort 4 channels by frequency"));
        // Runs on the selection left by the first sort, and adds a second undo step, hence the two
        // Undo calls below.
        W().Action(kCmdEditSortName)->trigger();
        QCOMPARE((QStringList{Name(2), Name(3), Name(4), Name(5)}),
                 (QStringList{"AAA", "BBB", "CCC", "DDD"}));
        QCOMPARE(Doc().Image().GetPriorityChannel(), 3);
        Doc().Undo();
        Doc().Undo();
        QVERIFY(Doc().Image() == before);

        // Rows 2 and 3 dropped on the lower half of row 5: they land after channel 5.
        SelectRows(2, 3);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{2, 3}));
        auto* mime = new QMimeData;
        // The payload is the table's own address as decimal text. It carries no channel numbers,
        // which is why the selection is checked first.
        mime->setData(
            QString::fromLatin1(kRowDragMimeType),
            QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(W().Table()))));
        const QRect row5 = W().CellRect(5, ChannelModel::kRxFreq);
        // Two pixels above the bottom edge is still inside row 5 but in its lower half. The event
        // only points to the mime data, so that must outlive it.
        QDropEvent drop(QPointF(row5.center().x(), row5.bottom() - 2), Qt::MoveAction, mime,
                        Qt::LeftButton, Qt::NoModifier);
        // Without a drag in progress the application does not deliver drop events, so the
        // drop goes straight to the table's row-drag handler, as Qt's drag manager hands it.
        QObject* rowDrag = W().Table()->findChild<RowDrag*>();
        QVERIFY(rowDrag != nullptr);
        QVERIFY(W().Table()->viewport()->acceptDrops());
        QVERIFY(rowDrag->eventFilter(W().Table()->viewport(), &drop));
        QVERIFY(drop.isAccepted());
        // Undo had restored CCC, BBB, AAA, DDD. Moving the first two behind channel 5 closes the
        // gap, so AAA and DDD shift up to 2 and 3.
        QCOMPARE((QStringList{Name(2), Name(3), Name(4), Name(5)}),
                 (QStringList{"AAA", "DDD", "CCC", "BBB"}));
        // BBB went from channel 3 to 5, and the priority number must go with it.
        QCOMPARE(Doc().Image().GetPriorityChannel(), 5);
        // The selection follows the moved records to their new rows.
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{4, 5}));
        QVERIFY2(W().UndoText().contains("move 2 channels"), qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);

        // Text dragged in from elsewhere is no row move.
        QMimeData text;
        text.setText(QStringLiteral("146.5"));
        QDropEvent foreign(QPointF(row5.center()), Qt::CopyAction, &text, Qt::LeftButton,
                           Qt::NoModifier);
        // A false return means the filter did not consume the event, so it passes on to the normal
        // handling.
        QVERIFY(!rowDrag->eventFilter(W().Table()->viewport(), &foreign));
        QVERIFY(Doc().Image() == before);
        delete mime;
    }

    void stockListDialogOffersWhatFitsTheModel() {
        // QFile::copy does not create directories, so the target folder has to exist first.
        QDir().mkpath(Folder().Path("stock"));
        for (const char* name : {"pmr446", "frs", "noaa", "calling"}) {
            const QString file = QStringLiteral("stock/%1.csv").arg(QLatin1String(name));
            QVERIFY(
                QFile::copy(QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + file, Folder().Path(file)));
        }
        Settle();
        const ImageBytes before = Doc().Image();
        QStringList enabled;
        // The list is captured by reference and compared straight after the trigger, so the dialog
        // must have been handled by the time the trigger returns.
        test::OnDialog<StockListDialog>([&enabled](StockListDialog* d) {
            for (int i = 0; i < d->Lists()->count(); ++i) {
                enabled << ((d->Lists()->item(i)->flags() & Qt::ItemIsEnabled) ? "yes" : "no");
            }
            d->Lists()->setCurrentRow(2);  // NOAA weather
            d->ImportButton()->click();
        });
        W().Action(kCmdFileImportStock)->trigger();
        // Model 0 is 136-174 MHz: neither PMR446 nor FRS; two of the calling frequencies.
        QCOMPARE(enabled, (QStringList{"no", "no", "yes", "yes"}));
        for (int n = 2; n <= 8; ++n) {
            // In units of 10 Hz: channel 2 gets 162.400 MHz and each next one 25 kHz more, up to
            // 162.550 on channel 8.
            QCOMPARE(W().CellText(n, ChannelModel::kRxFreq),
                     QString::fromStdString(FormatFrequency(16240000 + (n - 2) * 2500)));
            QCOMPARE(W().CellText(n, ChannelModel::kTxFreq), QString());  // receive-only
        }
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
        QVERIFY2(W().UndoText().contains("import stock list"), qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(EditFillSortTest)
#include "edit_fill_sort_test.moc"
