// SPDX-License-Identifier: GPL-3.0-or-later
// The report of an import or a paste: the number of issues in words that agree with it,
// and the list of issues sized to its text, so that every line of a short report is in
// sight with no scroll bar over it, and a long one scrolls inside a box that fits the
// screen.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include "dialogs/report_dialog.h"
#include "exchange/channel_csv.h"
#include "i18n/app_paths.h"

using namespace tavrik;
using namespace tavrik::gui;

namespace {

ImportReport ReportOf(int issues, int length) {
    ImportReport report;
    report.imported = 2;
    report.skipped = issues;
    for (int i = 0; i < issues; ++i) {
        ImportIssue issue;
        issue.line = 10 + i;
        issue.message = Error(ErrorCode::Invalid, "IDS_TEST_ISSUE", "%1",
                              {std::string(static_cast<size_t>(length), 'x')});
        issue.rowSkipped = true;
        report.Add(issue);
    }
    return report;
}

}  // namespace

class ReportDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { SetLanguagePath({}); }  // the built-in English

    void issuesAreCountedInWordsThatAgree_data() {
        QTest::addColumn<int>("issues");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("last");  // the list's last line
        QTest::newRow("one") << 1 << "1 issue, listed below:"
                             << "line 10: ";
        QTest::newRow("two") << 2 << "2 issues, listed below:"
                             << "line 11: ";
        QTest::newRow("one beyond the list") << 101 << "101 issues, the first 100 listed below:"
                                             << "... and 1 more issue not listed";
        QTest::newRow("more beyond the list") << 102 << "102 issues, the first 100 listed below:"
                                              << "... and 2 more issues not listed";
    }
    void issuesAreCountedInWordsThatAgree() {
        QFETCH(int, issues);
        QFETCH(QString, heading);
        QFETCH(QString, last);
        ReportDialog box(ReportOf(issues, 8), QStringLiteral("Paste"));
        QVERIFY2(box.text().endsWith(QLatin1Char('\n') + heading), qPrintable(box.text()));
        QVERIFY(box.IssueList() != nullptr);
        const QString text = box.IssueList()->toPlainText();
        QVERIFY2(text.section(QLatin1Char('\n'), -1).startsWith(last), qPrintable(text));
    }

    // Every line shown stands whole inside the list's view, above any scroll bar.
    // The scroll bars keep their size whatever the font: a small font is where a bar
    // takes the most of a short list.
    void theListShowsItsLinesWhole_data() {
        QTest::addColumn<int>("issues");
        QTest::addColumn<int>("length");   // characters of each issue's message
        QTest::addColumn<int>("pixels");   // of the font; 0 the default one
        QTest::addColumn<bool>("across");  // a horizontal scroll bar is expected
        QTest::addColumn<bool>("down");
        QTest::newRow("one short line") << 1 << 20 << 0 << false << false;
        QTest::newRow("one line wider than the screen's share") << 1 << 600 << 0 << true << false;
        QTest::newRow("one wide line, small font") << 1 << 900 << 7 << true << false;
        QTest::newRow("sixteen lines") << 16 << 40 << 0 << false << false;
        QTest::newRow("forty lines") << 40 << 40 << 0 << false << true;
        QTest::newRow("forty wide lines") << 40 << 600 << 0 << true << true;
    }
    void theListShowsItsLinesWhole() {
        QFETCH(int, issues);
        QFETCH(int, length);
        QFETCH(int, pixels);
        QFETCH(bool, across);
        QFETCH(bool, down);
        const QFont font = QApplication::font();
        if (pixels > 0) {
            QFont small = font;
            small.setPixelSize(pixels);
            QApplication::setFont(small);
        }
        const auto restore = qScopeGuard([font] { QApplication::setFont(font); });
        ReportDialog box(ReportOf(issues, length), QStringLiteral("Paste"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPlainTextEdit* list = box.IssueList();
        QCOMPARE(list->horizontalScrollBar()->isVisible(), across);
        QCOMPARE(list->verticalScrollBar()->isVisible(), down);
        const QRect view = list->viewport()->rect();
        int whole = 0;
        for (QTextBlock block = list->document()->firstBlock(); block.isValid();
             block = block.next()) {
            QTextCursor start(block);
            QTextCursor end(block);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect first = list->cursorRect(start);
            if (!view.contains(first)) {
                break;
            }
            // The end of the line is in sight too unless the list scrolls across.
            QVERIFY2(across || view.contains(list->cursorRect(end)),
                     qPrintable(QStringLiteral("line %1").arg(block.blockNumber() + 1)));
            ++whole;
        }
        QCOMPARE(whole, std::min(issues, 16));
        // The box fits the screen it is on.
        QVERIFY(box.screen()->availableGeometry().size().expandedTo(box.frameGeometry().size()) ==
                box.screen()->availableGeometry().size());
    }
};

QTEST_MAIN(ReportDialogTest)
#include "dialogs_report_test.moc"
