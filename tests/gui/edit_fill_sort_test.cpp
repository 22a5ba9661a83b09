// SPDX-License-Identifier: GPL-3.0-or-later
// Many channels in one step through the real window: a band plan filled in (refused
// across the model's limit with the dialog kept open, asked about over programmed
// channels), a cell filled down (never to a transmit frequency the model cannot store),
// channels sorted and rows dragged with the priority channel following its record, and a
// stock list imported without the channels the document has. Each is one named undo step
// that restores the image byte for byte.
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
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

class EditFillSortTest : public QObject, test::EditFixture {
    Q_OBJECT

    void Settle() {
        Doc().ClearHistory();
        Doc().SetModifiedFlag(false);
    }
    void SelectRows(int first, int last) {
        W().ClickNumber(first);
        W().ClickNumber(last, Qt::ShiftModifier);
    }
    QString Name(int n) { return W().CellText(n, ChannelModel::kName); }
    void CopyStockLists() {
        QDir().mkpath(Folder().Path("stock"));
        for (const char* name : {"pmr446", "frs", "noaa", "calling"}) {
            const QString file = QStringLiteral("stock/%1.csv").arg(QLatin1String(name));
            QVERIFY(
                QFile::copy(QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + file, Folder().Path(file)));
        }
    }
    // Imports the stock list in row `row` of the dialog.
    void ImportStock(int row) {
        test::OnDialog<StockListDialog>([row](StockListDialog* d) {
            d->Lists()->setCurrentRow(row);
            d->ImportButton()->click();
        });
        W().Action(kCmdFileImportStock)->trigger();
    }

  private slots:
    // Qt Test runs this once before the first test, while init and cleanup run around every test
    // slot.
    void initTestCase() { RedirectSettings(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    // A band plan typed the European way: the comma is the decimal mark, in the start and
    // the offset alike.
    void aCommaInAPlanIsTheDecimalMark() {
        SelectRows(20, 21);
        Settle();
        bool typed = false;
        test::OnDialog<FillDialog>([&](FillDialog* d) {
            d->StartField()->clear();
            QTest::keyClicks(d->StartField(), QStringLiteral("146,525"));
            typed = d->StartField()->text() == QStringLiteral("146,525");
            d->StepField()->setText(QStringLiteral("25"));
            d->OkButton()->click();
        });
        W().Action(kCmdEditFill)->trigger();
        QVERIFY(typed);
        QCOMPARE(W().CellText(20, ChannelModel::kRxFreq), QStringLiteral("146.52500"));
        QCOMPARE(W().CellText(21, ChannelModel::kRxFreq), QStringLiteral("146.55000"));
    }

    void fillAcrossTheLimitIsRefusedThenAPlanIsOneStep() {
        // Model 0 ends at 173.995 MHz: 173.900 + 4 x 25 kHz is past it at channel 14.
        SelectRows(10, 15);
        Settle();
        const ImageBytes before = Doc().Image();
        bool stayed = false;
        QString reason;
        QString kept;
        bool touched = true;
        test::OnDialog<FillDialog>([&](FillDialog* d) {
            d->StartField()->setText(QStringLiteral("173.9"));
            d->StepField()->setText(QStringLiteral("25"));
            d->OkButton()->click();
            // Refused inside the dialog: the plan stays as typed, the reason beside it.
            stayed = d->isVisible();
            reason = d->Problem()->isVisible() ? d->Problem()->text() : QString();
            kept = d->StartField()->text() + " " + d->StepField()->text();
            touched = Doc().Image() != before;
            d->StartField()->setText(QStringLiteral("145.0"));
            d->StepField()->setText(QStringLiteral("12.5"));
            d->OkButton()->click();
        });
        W().Action(kCmdEditFill)->trigger();
        QVERIFY(stayed);
        QVERIFY2(reason.contains("channel 14"), qPrintable(reason));
        QVERIFY(reason.contains("174.00000"));
        QCOMPARE(kept, QStringLiteral("173.9 25"));
        QVERIFY(!touched);
        for (int n = 10; n <= 15; ++n) {
            QCOMPARE(W().CellText(n, ChannelModel::kRxFreq),
                     QString::fromStdString(FormatFrequency(14500000 + (n - 10) * 1250)));
            QCOMPARE(W().CellText(n, ChannelModel::kTxFreq),
                     W().CellText(n, ChannelModel::kRxFreq));
        }
        QVERIFY(Doc().IsModified());
        QVERIFY2(W().UndoText().contains("fill frequencies of 6 channels"),
                 qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().CanUndo());
    }

    // Programmed channels among the selected ones are asked about, with their number; No
    // goes back to the dialog with nothing written, Yes fills.
    void fillOverProgrammedChannelsAsksFirst() {
        W().Program(11, "145.60000", "000.60000", 1);
        W().Program(13, "146.00000");
        SelectRows(10, 15);
        Settle();
        const ImageBytes before = Doc().Image();
        test::BoxAnswerer boxes({"&No", "&Yes"});
        bool stayed = false;
        bool touched = true;
        test::OnDialog<FillDialog>([&](FillDialog* d) {
            d->StartField()->setText(QStringLiteral("145.0"));
            d->DirectionList()->setCurrentIndex(2);
            d->OkButton()->click();  // No
            stayed = d->isVisible();
            touched = Doc().Image() != before;
            d->OkButton()->click();  // Yes
        });
        W().Action(kCmdEditFill)->trigger();
        QCOMPARE(boxes.Count(), 2);
        QVERIFY2(boxes.Seen()[0].text.contains("2 of the 6 channels are already programmed"),
                 qPrintable(boxes.Seen()[0].text));
        QCOMPARE(boxes.Seen()[0].buttons, (QStringList{"&No", "&Yes"}));
        QVERIFY(stayed);
        QVERIFY(!touched);
        QCOMPARE(W().CellText(11, ChannelModel::kRxFreq), QStringLiteral("145.01250"));
        QCOMPARE(W().CellText(11, ChannelModel::kTxFreq), QStringLiteral("145.61250"));
        QVERIFY(W().UndoText().contains("fill frequencies of 6 channels"));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);

        // Empty channels alone are filled without a question.
        W().Reactivate();
        SelectRows(14, 15);
        test::OnDialog<FillDialog>([](FillDialog* d) { d->OkButton()->click(); });
        W().Action(kCmdEditFill)->trigger();
        QCOMPARE(boxes.Count(), 2);
        QVERIFY(!Doc().Image().IsRxEmpty(14));
    }

    // A transmit frequency filled down as the source's offset: a target that cannot
    // transmit there is never given a clamped or gap-moved frequency. Alone it refuses the
    // fill; beside others it is asked about, and Yes writes only the others.
    void fillDownLeavesOutTransmitFrequenciesTheModelCannotStore_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("shift");            // of the source, 145.50000 with 600 kHz
        QTest::addColumn<QStringList>("targets");  // receive frequencies of channels 4, 5, ...
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QStringList>("transmit");  // of the targets after; none: unchanged
        const QString below =
            "channel 4 would transmit on 135.70000 MHz, outside this radio's "
            "range 136.00000 to ";
        QTest::newRow("the only target, below the limit")
            << 0 << 1 << QStringList{"136.30000"} << "OK"
            << "Nothing was filled: " + below << QStringList{};
        QTest::newRow("beside another, No")
            << 0 << 1 << QStringList{"136.30000", "146.00000"} << "&No" << below << QStringList{};
        QTest::newRow("beside another, Yes")
            << 0 << 1 << QStringList{"136.30000", "146.00000"} << "&Yes" << below
            << QStringList{"136.30000", "145.40000"};
        QTest::newRow("into the gap of two bands")
            << 3 << 2 << QStringList{"173.90000"} << "OK"
            << "channel 4 would transmit on 174.50000 MHz, between this radio's two bands"
            << QStringList{};
        QTest::newRow("two bands, one above the limit, Yes")
            << 3 << 2 << QStringList{"479.90000", "430.00000"} << "&Yes"
            << "channel 4 would transmit on 480.50000 MHz, outside"
            << QStringList{"479.90000", "430.60000"};
    }
    void fillDownLeavesOutTransmitFrequenciesTheModelCannotStore() {
        QFETCH(int, model);
        QFETCH(int, shift);
        QFETCH(QStringList, targets);
        QFETCH(QString, answer);
        QFETCH(QString, named);
        QFETCH(QStringList, transmit);
        if (model != 0) {
            Doc().SelectModel(model);
        }
        W().Program(3, "145.50000", "000.60000", shift);
        const int last = 3 + static_cast<int>(targets.size());
        for (int n = 4; n <= last; ++n) {
            W().Program(n, qPrintable(targets[n - 4]));
        }
        Settle();
        const ImageBytes before = Doc().Image();
        const test::Record refusedRecord = test::RecordOf(Doc(), 4);
        auto* cells = W().Table()->model();
        W().Table()->setFocus();
        W().Table()->selectionModel()->select(
            QItemSelection(cells->index(ChannelModel::RowOfChannel(3), ChannelModel::kTxFreq),
                           cells->index(ChannelModel::RowOfChannel(last), ChannelModel::kTxFreq)),
            QItemSelectionModel::ClearAndSelect);
        test::BoxAnswerer boxes({answer});
        W().Key(QKeySequence("Ctrl+D"));
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Seen()[0].text.contains(named), qPrintable(boxes.Seen()[0].text));
        if (transmit.isEmpty()) {
            QVERIFY(Doc().Image() == before);
            QVERIFY(!Doc().CanUndo());
            QVERIFY(!Doc().IsModified());
            return;
        }
        for (int n = 4; n <= last; ++n) {
            QCOMPARE(W().CellText(n, ChannelModel::kTxFreq), transmit[n - 4]);
        }
        QCOMPARE(test::RecordOf(Doc(), 4), refusedRecord);  // not one byte of it
        QVERIFY2(W().UndoText().contains(QStringLiteral("fill down %1 channels").arg(last - 2)),
                 qPrintable(W().UndoText()));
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
        tavrik::RawEdit(Doc())->SetPriorityChannel(3);  // BBB
        Settle();
        const ImageBytes before = Doc().Image();

        SelectRows(2, 5);
        W().Action(kCmdEditSortFreq)->trigger();
        QCOMPARE((QStringList{Name(2), Name(3), Name(4), Name(5)}),
                 (QStringList{"DDD", "BBB", "CCC", "AAA"}));
        QCOMPARE(Doc().Image().GetPriorityChannel(), 3);
        QVERIFY(W().UndoText().contains("sort 4 channels by frequency"));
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
        mime->setData(
            QString::fromLatin1(kRowDragMimeType),
            QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(W().Table()))));
        const QRect row5 = W().CellRect(5, ChannelModel::kRxFreq);
        QDropEvent drop(QPointF(row5.center().x(), row5.bottom() - 2), Qt::MoveAction, mime,
                        Qt::LeftButton, Qt::NoModifier);
        // Without a drag in progress the application does not deliver drop events, so the
        // drop goes straight to the table's row-drag handler, as Qt's drag manager hands it.
        QObject* rowDrag = W().Table()->findChild<RowDrag*>();
        QVERIFY(rowDrag != nullptr);
        QVERIFY(W().Table()->viewport()->acceptDrops());
        // While the drag moves, a line in the highlight colour marks where the rows go.
        QDragMoveEvent move(QPoint(row5.center().x(), row5.bottom() - 2), Qt::MoveAction, mime,
                            Qt::LeftButton, Qt::NoModifier);
        QVERIFY(rowDrag->eventFilter(W().Table()->viewport(), &move));
        QWidget* line = nullptr;
        for (QWidget* child : W().Table()->viewport()->findChildren<QWidget*>()) {
            if (child->isVisible() && child->height() == 2) {
                line = child;
            }
        }
        QVERIFY(line != nullptr);
        QCOMPARE(line->width(), W().Table()->viewport()->width());
        QVERIFY(std::abs(line->y() - row5.bottom()) <= 2);
        const QImage drawn = line->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0),
                 line->palette().color(QPalette::Highlight));
        QVERIFY(rowDrag->eventFilter(W().Table()->viewport(), &drop));
        QVERIFY(drop.isAccepted());
        QCOMPARE((QStringList{Name(2), Name(3), Name(4), Name(5)}),
                 (QStringList{"AAA", "DDD", "CCC", "BBB"}));
        QCOMPARE(Doc().Image().GetPriorityChannel(), 5);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{4, 5}));
        QVERIFY2(W().UndoText().contains("move 2 channels"), qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);

        // Text dragged in from elsewhere is no row move.
        QMimeData text;
        text.setText(QStringLiteral("146.5"));
        QDropEvent foreign(QPointF(row5.center()), Qt::CopyAction, &text, Qt::LeftButton,
                           Qt::NoModifier);
        QVERIFY(!rowDrag->eventFilter(W().Table()->viewport(), &foreign));
        QVERIFY(Doc().Image() == before);
        delete mime;
    }

    void stockListDialogOffersWhatFitsTheModel() {
        CopyStockLists();
        Settle();
        const ImageBytes before = Doc().Image();
        QStringList enabled;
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
        // In their WX1 to WX7 order, not by frequency.
        const QStringList weather{"162.55000", "162.40000", "162.47500", "162.42500",
                                  "162.45000", "162.50000", "162.52500"};
        for (int n = 2; n <= 8; ++n) {
            QCOMPARE(W().CellText(n, ChannelModel::kRxFreq), weather[n - 2]);
            QCOMPARE(W().CellText(n, ChannelModel::kTxFreq), QString());  // receive-only
        }
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
        QVERIFY2(W().UndoText().contains("import stock list"), qPrintable(W().UndoText()));
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
    }

    // A channel the document has (the same receive and transmit frequency) is not added a
    // second time, and the user hears how many were left out; a list the document holds
    // whole is refused.
    void stockListLeavesOutChannelsTheDocumentHas() {
        CopyStockLists();
        W().Program(5, "146.52000");  // simplex, as the calling list has it
        Settle();
        const ImageBytes before = Doc().Image();
        const test::Record held = test::RecordOf(Doc(), 5);
        test::BoxAnswerer boxes({"OK", "OK"});
        ImportStock(3);  // calling: 146.520 and 145.500 fit model 0
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Seen()[0].text.startsWith("1 channel of the list is already in the "
                                                 "document"),
                 qPrintable(boxes.Seen()[0].text));
        QCOMPARE(W().CellText(2, ChannelModel::kRxFreq), QStringLiteral("145.50000"));
        QVERIFY(Doc().Image().IsRxEmpty(3));
        QCOMPARE(test::RecordOf(Doc(), 5), held);
        QCOMPARE(W().Table()->SelectedChannels(), (std::vector<int>{2}));
        const ImageBytes imported = Doc().Image();

        W().Reactivate();
        ImportStock(3);
        QTRY_COMPARE(boxes.Count(), 2);
        QVERIFY2(boxes.Seen()[1].text.contains("Every channel of the list calling is already"),
                 qPrintable(boxes.Seen()[1].text));
        QVERIFY(Doc().Image() == imported);
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(EditFillSortTest)
#include "edit_fill_sort_test.moc"
