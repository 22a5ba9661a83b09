// SPDX-License-Identifier: GPL-3.0-or-later
// Printing of the channel table into PDF files, read back with poppler's tools: page count,
// headings on every page, the used channels without gaps, channels 97 to 99 included.
#include <dlfcn.h>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <cstring>

#include "../fixtures/raw_image.h"
#include "dialogs/dialogs.h"
#include "dialogs/print.h"
#include "dialogs/print_module.h"
#include "dialogs_test_support.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

namespace {

// Channel n receives on 4nn.12500 MHz, so each line can be told by its frequency.
QString FrequencyOf(int channel) {
    // The two-digit padding keeps the text at nine characters for channels 1 to 99: channel 7
    // gives 407.12500, channel 99 gives 499.12500. FrequenciesOn relies on that shape, so a change
    // here needs the same change in its pattern.
    return QString::asprintf("4%02d.12500", channel);
}

// Wipes all 99 channels first and only then fills the listed ones, so the result does not depend
// on what the document held before.
void UseOnly(CTavrikDoc& doc, const QList<int>& channels) {
    for (int n = 1; n <= 99; ++n) {
        // A channel's record is 16 bytes at offset 16 * n, so channel 1 starts at byte 16 and
        // channel 99 at byte 1584. Filled with 0xFF it counts as unused, which the "none" row
        // checks through CountUsedChannels.
        std::memset(tavrik::RawEdit(doc).Bytes().data() + 16 * n, 0xFF, 16);
    }
    for (int n : channels) {
        tavrik::RawEdit(doc)->SetFreqText(n, true, FrequencyOf(n).toStdString());
        // A zero offset makes the transmit column print the receive frequency again. The tests
        // that expect two frequencies per line depend on it.
        tavrik::RawEdit(doc)->SetFreqText(n, false, "000.00000");
    }
}

// Both ends are included: Range(1, 35) has 35 entries. With first above last the list is empty.
QList<int> Range(int first, int last) {
    QList<int> list;
    for (int n = first; n <= last; ++n) {
        list.append(n);
    }
    return list;
}

// Returns standard output only, after waiting up to 30 seconds. A program that cannot start gives
// an empty string, which the callers turn into -1 pages or an empty page list, so the comparison
// in the test fails.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Most tests draw into a PDF in the fixture's folder and examine what the poppler tools read from
// it. The preview, the loading of the print module and the session's printer are checked directly
// on the objects.
class PrintTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Built after m_folder and released before it, so the folder with its settings and language
    // file is there for the shell's whole life.
    std::unique_ptr<TestShell> m_shell;

    // Replaces the document's channels by way of UseOnly, so anything a test set on a channel
    // beforehand is lost; tests that need shifts or a page range set up their own printer. The
    // file name is fixed, so a second call within a test writes to the same path. pagesDrawn may
    // be null.
    QString Pdf(const QList<int>& channels, int* pagesDrawn = nullptr,
                QPageLayout::Orientation orientation = QPageLayout::Portrait) {
        UseOnly(m_shell->Document(), channels);
        const QString path = m_folder->File("channels.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        const int drawn = RenderChannelPages(printer, m_shell->Document());
        if (pagesDrawn != nullptr) {
            *pagesDrawn = drawn;
        }
        return path;
    }
    static int PdfPages(const QString& path) {
        const QString info = Run("pdfinfo", {path});
        const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        // -1 can never equal an expected page count, so output without a "Pages:" line fails the
        // test.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The pages' texts, one entry per page.
    static QStringList PdfText(const QString& path) {
        QStringList pages = Run("pdftotext", {"-layout", path, "-"}).split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so the split leaves an empty piece behind the
        // last one: three pages give four pieces. Empty output gives a single empty piece, and
        // removing it leaves a list of no pages.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
            pages.removeLast();
        }
        return pages;
    }
    static QStringList FrequenciesOn(const QString& page) {
        QStringList found;
        // Matches come in the order of the text, receive and transmit columns alike, so a simplex
        // channel appears twice in a row.
        for (const auto& m : QRegularExpression("4\\d\\d\\.12500").globalMatch(page)) {
            found.append(m.captured(0));
        }
        return found;
    }

  private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
            QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            // A failure in initTestCase keeps Qt Test from running the test functions at all, so
            // missing tools are reported once and not as a series of unreadable PDFs.
            QFAIL("poppler-utils (pdfinfo, pdftotext) are needed to read the PDF back");
        }
    }
    // Runs before each test function and each of its data rows, so every row starts with a new
    // folder and a new shell. The files are written before the shell is built.
    void init() {
        m_folder = std::make_unique<ProgramFolderFixture>();
        m_folder->Write("english.lang", StandardLanguage());
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
    }
    void cleanup() {
        m_shell.reset();
        m_folder.reset();
    }

    void thirtyFiveUsedChannelsToAPage_data() {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("perPage");
        // With no used channel there is still one page, carrying the time and the headings but no
        // channel line.
        QTest::newRow("none") << QList<int>{} << QList<int>{0};
        QTest::newRow("35") << Range(1, 35) << QList<int>{35};
        QTest::newRow("36") << Range(1, 36) << QList<int>{35, 1};
        // Channels 30 to 99 are 70 channels, exactly two full pages: no empty third page may
        // follow, and the split must go by used channels and not by channel number.
        QTest::newRow("70 scattered") << Range(30, 99) << QList<int>{35, 35};
        QTest::newRow("71") << Range(29, 99) << QList<int>{35, 35, 1};
        QTest::newRow("all 99") << Range(1, 99) << QList<int>{35, 35, 29};
    }
    void thirtyFiveUsedChannelsToAPage() {
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, perPage);
        int drawn = 0;
        const QString path = Pdf(channels, &drawn);
        // The page count is taken three ways: as returned by the renderer, as stated by pdfinfo,
        // and as the number of texts from pdftotext.
        QCOMPARE(drawn, perPage.size());
        QCOMPARE(PdfPages(path), perPage.size());
        QCOMPARE(CountUsedChannels(m_shell->Document()), channels.size());

        const QStringList pages = PdfText(path);
        QCOMPARE(pages.size(), perPage.size());
        QStringList printed;
        const QRegularExpression stamp(
            "\\d{4}-\\d\\d-\\d\\d (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday) "
            "\\d\\d:\\d\\d");
        for (int p = 0; p < pages.size(); ++p) {
            // Every page: the time of printing, then the headings, then its channel lines.
            QVERIFY2(stamp.match(pages[p]).hasMatch(), qPrintable(pages[p].left(200)));
            for (const char* heading :
                 {"CH", "RxFreq", "RxTone", "TxFreq", "TxTone", "Band", "Power", "Name"}) {
                QVERIFY2(pages[p].contains(heading), heading);
            }
            QVERIFY(stamp.match(pages[p]).capturedStart() < pages[p].indexOf("RxFreq"));
            const QStringList lines = FrequenciesOn(pages[p]);
            // Column 3 repeats the receive frequency (no offset): two per line.
            QCOMPARE(lines.size(), 2 * perPage[p]);
            printed += lines;
        }
        QStringList expected;
        for (int n : channels) {
            expected << FrequencyOf(n) << FrequencyOf(n);
        }
        // Comparing the joined list of all pages also checks the page breaks: channel 36 must
        // follow 35 with nothing lost, repeated or out of order.
        QCOMPARE(printed, expected);
    }

    void usedChannelsFollowTheHeadingsWithoutGaps() {
        const QStringList pages = PdfText(Pdf({3, 10, 50, 97, 98, 99}));
        QCOMPARE(pages.size(), 1);
        QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // indexOf with a regular expression wants the whole line to match, hence the ".*" on both
        // sides.
        const int heading = lines.indexOf(QRegularExpression(".*RxFreq.*"));
        QVERIFY(heading >= 0);
        const int numbers[] = {3, 10, 50, 97, 98, 99};
        for (int i = 0; i < 6; ++i) {
            // Blank lines were dropped, so channel line i sits at heading + 1 + i. simplified()
            // folds the layout's runs of spaces, so cell 0 is the channel, 1 the receive and 3 the
            // transmit frequency. value() gives an empty string past the end, so a missing line
            // fails the comparison instead of crashing.
            const QStringList cells = lines.value(heading + 1 + i).simplified().split(' ');
            QCOMPARE(cells.value(0), QString::number(numbers[i]));
            QCOMPARE(cells.value(1), FrequencyOf(numbers[i]));
            QCOMPARE(cells.value(3), FrequencyOf(numbers[i]));
            QVERIFY(cells.contains("OFF"));
            QVERIFY(cells.contains("Wide") || cells.contains("Narrow"));
        }
    }

    void pageRangeOfThePrintDialogIsHonoured() {
        UseOnly(m_shell->Document(), Range(1, 99));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_folder->File("range.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 5);  // beyond the last page: up to the third
        // 99 channels fill three pages, so of the range 2 to 5 only pages 2 and 3 are drawn. The
        // return value counts drawn pages, not the pages of the whole table.
        QCOMPARE(RenderChannelPages(printer, m_shell->Document()), 2);
        const QStringList pages = PdfText(m_folder->File("range.pdf"));
        QCOMPARE(pages.size(), 2);
        // Page 1 would hold channels 1 to 35, so the first page in this PDF must begin with 36 and
        // the second end with 99.
        QCOMPARE(FrequenciesOn(pages[0]).first(), FrequencyOf(36));
        QCOMPARE(FrequenciesOn(pages[1]).last(), FrequencyOf(99));
    }

    void landscapeStillHoldsAFullPage() {
        const QStringList pages = PdfText(Pdf(Range(1, 40), nullptr, QPageLayout::Landscape));
        QCOMPARE(pages.size(), 2);
        // 35 lines with two frequencies each: the lower landscape page must hold as many channels
        // as the portrait one.
        QCOMPARE(FrequenciesOn(pages[0]).size(), 70);
        QCOMPARE(FrequenciesOn(pages[0]).last(), FrequencyOf(35));
    }

    // Every page carries the file's name with the model's range and its number among all
    // pages; the offset column shows a repeater's direction and offset, in either language.
    void titlePageNumbersAndOffsetColumn_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("pageTexts");
        QTest::addColumn<QString>("offsetHeading");
        QTest::addColumn<QString>("title");
        QTest::newRow("english") << "english.lang" << QStringList{"Page 1 of 2", "Page 2 of 2"}
                                 << "Offset"
                                 << "plan.8Q, 100.00000 to 520.00000 MHz";
        QTest::newRow("chinese") << "chinese.lang"
                                 << QStringList{QString::fromUtf8("第 1 页，共 2 页"),
                                                QString::fromUtf8("第 2 页，共 2 页")}
                                 << QString::fromUtf8("频差")
                                 << QString::fromUtf8("plan.8Q，100.00000 至 520.00000 MHz");
    }
    void titlePageNumbersAndOffsetColumn() {
        QFETCH(QString, language);
        QFETCH(QStringList, pageTexts);
        QFETCH(QString, offsetHeading);
        QFETCH(QString, title);
        QFile shipped(QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + language);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // Both rows write their text under the name english.lang, so the Chinese row changes the
        // content of the language file and not the language setting.
        m_folder->Write("english.lang", shipped.readAll());
        CTavrikDoc& doc = m_shell->Document();
        UseOnly(doc, Range(1, 40));
        // Shift 1 is printed as a minus and shift 2 as a plus. The offset loses its leading zeros:
        // 005.00000 with shift 1 becomes -5.00000, and 000.60000 with shift 2 becomes +0.60000.
        tavrik::RawEdit(doc)->SetShift(2, 1);
        tavrik::RawEdit(doc)->SetFreqText(2, false, "005.00000");
        tavrik::RawEdit(doc)->SetShift(3, 2);
        tavrik::RawEdit(doc)->SetFreqText(3, false, "000.60000");
        // Storing gives the document the name plan.8Q that the title must show, so it has to come
        // before the rendering.
        QVERIFY(doc.StoreFile(m_folder->File("plan.8Q").toStdString()).ok());

        const QString path = m_folder->File("titled.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QCOMPARE(RenderChannelPages(printer, doc), 2);
        QStringList pages = PdfText(path);
        for (QString& page : pages) {
            page = page.normalized(QString::NormalizationForm_KC);  // the font's "ff" ligature
        }
        // The expected texts need the same normalization as the pages, because it also turns the
        // full-width Chinese comma into a plain one.
        title = title.normalized(QString::NormalizationForm_KC);
        for (QString& text : pageTexts) {
            text = text.normalized(QString::NormalizationForm_KC);
        }
        QCOMPARE(pages.size(), 2);
        for (int p = 0; p < 2; ++p) {
            QVERIFY2(pages[p].contains(title), qPrintable(pages[p].left(300)));
            QVERIFY2(pages[p].contains(pageTexts[p]), qPrintable(pages[p].left(300)));
            QVERIFY(pages[p].contains(offsetHeading));
            QVERIFY(pages[p].indexOf(title) < pages[p].indexOf(offsetHeading));
        }
        QVERIFY(!pages[1].contains(pageTexts[0]));
        // The repeater lines end in their offsets; a simplex line has none.
        const QStringList lines = pages[0].split(QLatin1Char('\n'));
        // Finds the first line with the channel's receive frequency, which stays on the line even
        // when the transmit frequency differs. simplified() also trims the end, so that endsWith()
        // sees the offset as the last text.
        auto lineOf = [&](int channel) {
            for (const QString& line : lines) {
                if (line.contains(FrequencyOf(channel))) {
                    return line.simplified();
                }
            }
            return QString();
        };
        QVERIFY2(lineOf(2).endsWith("-5.00000"), qPrintable(lineOf(2)));
        QVERIFY2(lineOf(3).endsWith("+0.60000"), qPrintable(lineOf(3)));
        QVERIFY(!lineOf(4).contains(QRegularExpression("[-+]\\d")));
        // Channels 36 to 40 remain for the second page: five lines, two frequencies each.
        QCOMPARE(FrequenciesOn(pages[1]).size(), 2 * 5);
    }

    void chineseHeadingsReachThePaper() {
        // The shell already exists here, so this works only because the headings are taken from
        // the language file after the shell was built.
        m_folder->Write("english.lang",
                        "[ChText]\nIDS_ChText0=信道\nIDS_ChText1=接收频率\nIDS_ChText7=名称\n");
        const QStringList pages = PdfText(Pdf({1}));
        QCOMPARE(pages.size(), 1);
        for (const char* heading : {"信道", "接收频率", "名称"}) {
            QVERIFY2(pages[0].contains(QString::fromUtf8(heading)), qPrintable(pages[0].left(300)));
        }
    }

    void previewShowsThePagesOfThePrintout() {
        UseOnly(m_shell->Document(), Range(1, 71));
        int pages = -1;
        bool singlePage = false;
        // PrintPreviewChannels returns only when its modal dialog closes, so the check is queued
        // beforehand and runs inside the dialog's event loop. The reject() at its end lets the
        // call below return.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(preview != nullptr);
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            QVERIFY(widget != nullptr);
            pages = widget->pageCount();
            singlePage = widget->viewMode() == QPrintPreviewWidget::SinglePageView;
            preview->reject();
        });
        PrintPreviewChannels(*m_shell);
        // 71 channels need 35 + 35 + 1 lines, so three pages. The starting value of -1 shows when
        // the queued check never got as far as counting.
        QCOMPARE(pages, 3);
        QVERIFY(singlePage);
    }

    // The module the window loads on its first print: found beside the program's folder and
    // giving this build's commands.
    void printModuleLoadsFromTheProgramsFolder() {
        std::string reason;
        const PrintCommands* commands = LoadPrintModule(PrintModulePath(), &reason);
        QVERIFY2(commands != nullptr, reason.c_str());
        QCOMPARE(commands->version, kPrintModuleVersion);
        QVERIFY(commands->print && commands->preview && commands->setup);
        // A second load of the same path must give the same command table, so a pointer from the
        // first load stays comparable.
        QCOMPARE(LoadPrintModule(PrintModulePath(), &reason), commands);
    }

    void unusableModulesAreRefusedWithAReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a library") << "text";
        QTest::newRow("a library without the entry") << "library";
    }
    void unusableModulesAreRefusedWithAReason() {
        QFETCH(QString, kind);
        // The folder "none" is never created, so this path serves the "missing" row as it stands.
        // said is the text the reason must contain: the path for the first two kinds, a fixed
        // phrase for the library.
        QString path = m_folder->File("none/tavrik-print.so");
        QString said = path;
        if (kind == "text") {
            m_folder->Write("text.so", "not a library\n");
            path = said = m_folder->File("text.so");
        } else if (kind == "library") {
            Dl_info qt{};
            // dladdr names the file that holds qVersion, the Qt library already loaded in this
            // process. It is thus a real library that opens, and the refusal must come from the
            // missing entry.
            QVERIFY(dladdr(reinterpret_cast<void*>(&qVersion), &qt) != 0);
            path = QString::fromUtf8(qt.dli_fname);
            said = QStringLiteral("not a printing module");
        }
        std::string reason;
        QCOMPARE(LoadPrintModule(path.toStdString(), &reason), nullptr);
        QVERIFY2(QString::fromStdString(reason).contains(said), reason.c_str());
    }

    void sessionPrinterIsKept() {
        // SessionPrinter hands out a reference to one lasting object, so a page setup made through
        // it is still in force at the next call.
        QPrinter* first = &SessionPrinter();
        first->setPageOrientation(QPageLayout::Landscape);
        QCOMPARE(&SessionPrinter(), first);
        QCOMPARE(SessionPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    }
};

QTEST_MAIN(PrintTest)
#include "dialogs_print_test.moc"
