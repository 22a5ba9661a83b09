// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import channels and File > Export channels through the real window: the CSV file
// dialogs, the import as one undo step with its report, and the export written whole or
// not at all.
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "dialogs/report_dialog.h"
#include "edit_test_support.h"
#include "exchange/channel_csv.h"

using namespace tavrik;
using namespace tavrik::gui;
using test::RecordOf;

// Triggers the import and export actions of a real window and checks the resulting document, files
// and message boxes. A test first queues the answers the window will need: a path for the file
// dialog, sometimes a placement, and buttons for message boxes. Only then does it trigger the
// action, and afterwards it reads the grid text, the raw image, the undo state or the folder.
// Tests that expect no change keep a copy of the image beforehand and compare it whole, so a
// change in a single byte fails them.
class EditImportExportTest : public QObject, test::EditFixture {
    Q_OBJECT

  private slots:
    // Qt Test runs this once, before the first init(), so the settings are redirected before a
    // window is opened.
    void initTestCase() { RedirectSettings(); }
    // Runs before every test function and every data row, so no document, undo step or file answer
    // carries over.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void importAppliesTheFileAsOneStep() {
        const ImageBytes before = Doc().Image();
        W().AnswerFileDialog(test::CsvFixture("three_channels.csv"));
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdFileImport)->trigger();
        // The recorded request holds the name channels.csv, not the fixture's own name, which was
        // only the answer to it.
        QCOMPARE(W().Asked(), QStringList{QStringLiteral("open channels.csv")});
        QCOMPARE(boxes.Count(), 0);  // a clean file needs no report

        QCOMPARE(W().CellText(40, ChannelModel::kRxFreq), QStringLiteral("145.50000"));
        QCOMPARE(W().CellText(40, ChannelModel::kName), QStringLiteral("HOME"));
        QCOMPARE(W().CellText(41, ChannelModel::kTxFreq), QStringLiteral("145.00000"));
        QCOMPARE(W().CellText(42, ChannelModel::kBandwidth), test::Lookup("IDS_NARROW"));
        QCOMPARE(W().CellText(42, ChannelModel::kPower), test::Lookup("IDS_LOW"));
        QVERIFY(!Doc().Image().IsRxEmpty(1));  // channels the file does not name stay
        QVERIFY(Doc().IsModified());
        QCOMPARE(W().UndoText(), QStringLiteral("&Undo import channels\tCtrl+Z"));

        // A single undo must restore the whole image and clear the modified flag. Had the three
        // rows been stored as separate steps, two of them would still be in the document here.
        W().Action(kCmdEditUndo)->trigger();
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().IsModified());
    }

    // The placement question decides where the rows go; cancelling it reads nothing.
    void importGoesWhereThePlacementSays() {
        // With channels 1 and 2 in use, the first empty channel is 3, which is where the list's
        // first row must land below. The copy is taken after these edits, so undoing the import
        // has to stop at them.
        W().Program(1, "145.00000");
        W().Program(2, "145.10000");
        const ImageBytes before = Doc().Image();
        W().AnswerFileDialog(test::CsvFixture("three_channels.csv"));
        test::BoxAnswerer boxes({"OK"});

        // No placement stands for a cancelled question. The file answer set above serves all three
        // imports in this test.
        W().AnswerPlacement(std::nullopt);
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().CanUndo());

        W().AnswerPlacement(ImportPlacement::FirstEmpty());
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(boxes.Count(), 0);
        QCOMPARE(W().CellText(1, ChannelModel::kRxFreq), QStringLiteral("145.00000"));
        QCOMPARE(W().CellText(3, ChannelModel::kRxFreq), QStringLiteral("145.50000"));
        QCOMPARE(W().CellText(3, ChannelModel::kName), QStringLiteral("HOME"));
        QVERIFY(Doc().Image().IsRxEmpty(40));  // not at the list's own Locations
        W().Action(kCmdEditUndo)->trigger();
        QCOMPARE(Doc().Image(), before);

        // Starting at 98, the rows would need channels 98, 99 and 100, but the last channel is 99.
        // The import is refused as a whole: the two rows that would fit are not stored either, and
        // one box says so.
        W().AnswerPlacement(ImportPlacement::StartingAt(98));  // three rows, two channels left
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(Doc().Image(), before);
    }

    // Without a model table in setting.ini the limits are unknown: neither a list nor a
    // stock list is read, and the user is told why.
    void importNeedsTheModelTable() {
        // init() has already opened a window on a folder with the usual settings, so it is closed
        // and a new one opened on a folder whose setting.ini has no [ModelInfo] section.
        CloseWindow();
        OpenFolder();
        Folder().Write(QStringLiteral("setting.ini"), "[setup]\ncom=1\n");
        OpenWindow();
        const ImageBytes before = Doc().Image();
        W().AnswerFileDialog(test::CsvFixture("three_channels.csv"));
        test::BoxAnswerer boxes({"OK", "OK"});
        W().Action(kCmdFileImport)->trigger();
        W().Action(kCmdFileImportStock)->trigger();
        QCOMPARE(boxes.Count(), 2);
        QVERIFY2(boxes.Seen()[0].text.contains(QStringLiteral("no model table")),
                 qPrintable(boxes.Seen()[0].text));
        // Both commands stop before the file dialog, so the queued CSV path is never asked for.
        QVERIFY(W().Asked().isEmpty());
        QCOMPARE(Doc().Image(), before);
    }

    // Bad rows do not hold back the good ones: the 5 valid channels are stored, and the 14 others
    // are only reported.
    void importWithRefusedRowsShowsTheReport() {
        W().AnswerFileDialog(test::CsvFixture("bad_rows.csv"));
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Seen()[0].title, test::Lookup("IDS_IMPORT_REPORT"));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Warning);
        QVERIFY(
            boxes.Seen()[0].text.contains(QStringLiteral("5 channels imported, 14 rows skipped")));
        QCOMPARE(W().CellText(1, ChannelModel::kName), QStringLiteral("OK1"));  // the good row
    }

    // A file of a thousand bad rows: the box fits the screen with its OK button on it, says
    // how many issues there are, and lists the first ones in a list that scrolls.
    void longReportFitsTheScreen() {
        QString rows = QStringLiteral("Location,Frequency\n");
        for (int i = 0; i < 1000; ++i) {
            // The location runs from 1 to 99 and starts again (i = 98 gives 99, i = 99 gives 1),
            // so it stays in range and the frequency of 600 MHz is what gets the row refused.
            rows += QStringLiteral("%1,600.0\n").arg(1 + i % 99);
        }
        Folder().Write(QStringLiteral("bad.csv"), rows.toLatin1());
        W().AnswerFileDialog(Folder().Path(QStringLiteral("bad.csv")));

        // Filled in while the dialog is open and checked after it has closed. A check failing
        // inside the lambda would leave only the lambda, before the click that closes the dialog.
        QRect box, screen, ok;
        QString text;
        QStringList listed;
        bool scrolls = false;
        // The import blocks in the modal dialog, so this must be scheduled before the action is
        // triggered; the timer then fires in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ReportDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            box = dialog->frameGeometry();
            screen = dialog->screen()->availableGeometry();
            QAbstractButton* button = dialog->buttons().value(0);
            // Button coordinates are relative to its parent, so they are mapped to global ones to
            // be comparable with the screen's rectangle.
            ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            text = dialog->text();
            listed = dialog->IssueList()->toPlainText().split(QLatin1Char('\n'));
            scrolls = dialog->IssueList()->verticalScrollBar()->maximum() > 0;
            button->click();
        });
        W().Action(kCmdFileImport)->trigger();

        QVERIFY2(screen.contains(box),
                 qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        QVERIFY(screen.contains(ok));
        QVERIFY(text.contains(QStringLiteral("0 channels imported, 1000 rows skipped")));
        QVERIFY(text.contains(QStringLiteral("1000 issues, the first 100 listed")));
        QCOMPARE(listed.size(), 101);
        QVERIFY(listed.front().startsWith(QStringLiteral("line 2: receive frequency 600.000000")));
        QCOMPARE(listed.back(), QStringLiteral("... and 900 more issues not listed"));
        QVERIFY(scrolls);
        QVERIFY(!Doc().IsModified());
    }

    void unreadableOrCancelledImportChangesNothing() {
        const ImageBytes before = Doc().Image();
        // An empty path stands for a cancelled dialog. The request is still recorded, which shows
        // that the dialog was reached.
        W().AnswerFileDialog(QString());  // cancelled
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(W().Asked().size(), 1);

        W().AnswerFileDialog(Folder().Path(QStringLiteral("missing.csv")));
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdFileImport)->trigger();
        QCOMPARE(boxes.Count(), 1);
        QVERIFY(boxes.Seen()[0].text.startsWith(test::Lookup("IDS_ERROR_OPENFILE")));
        QVERIFY(boxes.Seen()[0].text.contains(QStringLiteral("missing.csv")));
        QCOMPARE(Doc().Image(), before);
        QVERIFY(!Doc().IsModified());
        QVERIFY(!Doc().CanUndo());
    }

    void exportWritesEveryUsedChannel() {
        W().Program(3, "145.60000", "000.60000", 1, 12, "RPT");
        W().Program(50, "146.52000");
        Folder().Write(QStringLiteral("out.csv"), "an older export\n");
        // Cleared after the channels are programmed, so that the check below shows the effect of
        // the export alone.
        Doc().SetModifiedFlag(false);

        W().AnswerFileDialog(Folder().Path(QStringLiteral("out")));  // no suffix given
        W().Action(kCmdFileExport)->trigger();
        QVERIFY(W().Asked().constLast().startsWith(QStringLiteral("save ")));
        const QByteArray written = Folder().Read(QStringLiteral("out.csv"));
        QCOMPARE(written, QByteArray::fromStdString(ExportChannelsCsv(Doc())));
        QCOMPARE(written.count('\n'), 4);  // header, channels 1, 3 and 50
        QVERIFY(!Doc().IsModified());      // exporting is no change
        // Nothing is left beside it.
        const QStringList csvFiles =
            QDir(Folder().Folder()).entryList(QDir::Files).filter(QStringLiteral("out"));
        // The filter keeps any file name containing "out", so a temporary file such as
        // out.csv.tmp, or a bare "out" without the suffix, would show up here.
        QCOMPARE(csvFiles, QStringList{QStringLiteral("out.csv")});

        // What was written reads back into the same records.
        CTavrikDoc other(Doc().SettingsPath());
        // The second document uses the same settings file, so the rows are read under the same
        // model limits as the ones they were exported from.
        other.NewDocument();
        const ImportReport report = ImportChannelsCsv(other, written.toStdString());
        QCOMPARE(report.skipped, 0);
        for (int n : {1, 3, 50}) {
            QCOMPARE(RecordOf(other, n), RecordOf(Doc(), n));
        }
    }

    void failedExportIsReported_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder in the way") << QStringLiteral("taken.csv");
        QTest::newRow("parent is a file") << QStringLiteral("plain.txt/out.csv");
    }
    // Both obstacles are created for both rows: a folder named taken.csv and a plain file used as
    // if it were a folder. Afterwards both must be as they were, so a failed export neither
    // replaces nor truncates what is in its way.
    void failedExportIsReported() {
        QFETCH(QString, target);
        QVERIFY(QDir(Folder().Folder()).mkdir(QStringLiteral("taken.csv")));
        Folder().Write(QStringLiteral("plain.txt"), "a file\n");
        W().AnswerFileDialog(Folder().Path(target));
        test::BoxAnswerer boxes({"OK"});
        W().Action(kCmdFileExport)->trigger();
        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Critical);
        QVERIFY(boxes.Seen()[0].text.startsWith(test::Lookup("IDS_ERROR_SAVEFILE")));
        QVERIFY(QFileInfo(Folder().Path(QStringLiteral("taken.csv"))).isDir());
        QCOMPARE(Folder().Read(QStringLiteral("plain.txt")), QByteArray("a file\n"));
    }
};

// The class is declared in a .cpp file, so its moc output is included below; it holds the slot
// table through which Qt Test finds the tests.
QTEST_MAIN(EditImportExportTest)
#include "edit_import_export_test.moc"
