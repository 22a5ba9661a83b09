// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and Help: which help file is shown for the current language, and how.
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "dialogs/about_help.h"
#include "dialogs/dialogs.h"
#include "dialogs_test_support.h"
#include "version.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

// Stands in for the desktop's handler of file URLs.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // Kept in order of arrival and compared whole by the tests, so a file opened twice would show
    // as two entries.
    QList<QUrl> urls;

  public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// The URL catcher serves the whole run, while the folder and the shell are made anew for each test
// and each data row.
class HelpTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<TestShell> m_shell;
    UrlCatcher m_desktop;

  private slots:
    void initTestCase() {
        // The slot is given as a string, so a renamed open() would still compile and then catch
        // nothing.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");
    }
    // The registration holds a pointer to m_desktop, so it is taken back while that member still
    // exists.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() {
        m_folder = std::make_unique<ProgramFolderFixture>();
        m_folder->Write("english.lang", StandardLanguage());
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
        // The catcher outlives the single test, so what an earlier one opened has to be dropped
        // here.
        m_desktop.urls.clear();
    }
    void cleanup() {
        // The help window outlives the OpenHelp() call that made it. Tests that expect
        // HelpWindow() to be null rely on the previous one being gone; where none was opened,
        // deleting null does nothing.
        delete HelpWindow();
        m_shell.reset();
        m_folder.reset();
    }

    void helpFileBesideTheLanguageFile_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("help");
        QTest::newRow("plain") << "/opt/tavrik/english.lang"
                               << "/opt/tavrik/english.chm";
        // Only the last suffix is exchanged: zh.cn.lang loses .lang, keeps .cn and becomes
        // zh.cn.chm.
        QTest::newRow("two dots") << "/opt/t/zh.cn.lang"
                                  << "/opt/t/zh.cn.chm";
        // The dot in t.1 belongs to the folder. The file name has no suffix to exchange, so .chm
        // is appended to it.
        QTest::newRow("dot only in the folder") << "/opt/t.1/english"
                                                << "/opt/t.1/english.chm";
    }
    void helpFileBesideTheLanguageFile() {
        QFETCH(QString, language);
        QFETCH(QString, help);
        QCOMPARE(HelpFilePath(language, ".chm"), help);
    }

    void compiledHelpGoesToTheDesktop() {
        // Both kinds of help are present, so the test also settles the order: the .chm file wins
        // and the page beside it is not shown.
        m_folder->Write("english.chm", "ITSF");
        m_folder->Write("english.html", "<html><title>Not this</title></html>");
        OpenHelp(*m_shell);
        QCOMPARE(m_desktop.urls, QList<QUrl>{QUrl::fromLocalFile(m_folder->File("english.chm"))});
        QVERIFY(HelpWindow() == nullptr);
    }

    void htmlHelpInOneWindowThatFollowsTheLanguage() {
        m_folder->Write("english.html",
                        "<html><head><title>English help</title></head>"
                        "<body>dialout</body></html>");
        m_folder->Write("chinese.lang", StandardLanguage("Chinese"));
        m_folder->Write("chinese.html", "<html><head><title>Chinese help</title></head></html>");
        OpenHelp(*m_shell);
        QWidget* window = HelpWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        // Not modal, so the program can be used while the help stays open beside it.
        QVERIFY(!window->isModal());
        QCOMPARE(HelpBrowser()->source(), QUrl::fromLocalFile(m_folder->File("english.html")));
        QCOMPARE(window->windowTitle(), QStringLiteral("English help"));
        QVERIFY(HelpBrowser()->toPlainText().contains("dialout"));

        // The window is still open on the English page. Only the language path changes here, and
        // the next OpenHelp() has to work out the file again.
        SetLanguagePath(m_folder->File("chinese.lang").toStdString());
        OpenHelp(*m_shell);
        // The same pointer means that the window was reused and given a new page and title, not
        // replaced by a second one.
        QCOMPARE(HelpWindow(), window);
        QCOMPARE(HelpBrowser()->source(), QUrl::fromLocalFile(m_folder->File("chinese.html")));
        QCOMPARE(window->windowTitle(), QStringLiteral("Chinese help"));
        QVERIFY(m_desktop.urls.isEmpty());
    }

    void helpWindowClosesWithEscAndComesBack() {
        m_folder->Write("english.html",
                        "<html><head><title>Help</title></head><body><a href=\"#x\">x</a></body>"
                        "</html>");
        OpenHelp(*m_shell);
        QWidget* window = HelpWindow();
        QVERIFY(window != nullptr && window->isVisible());
        // The key goes to the browser inside the window, so Esc has to work although a child
        // widget receives it first.
        QTest::keyClick(HelpBrowser(), Qt::Key_Escape);
        // Closing must hide the window and not delete it: the pointer is used again here and
        // compared below.
        QVERIFY(!window->isVisible());
        // The next Help shows the same window again.
        OpenHelp(*m_shell);
        QCOMPARE(HelpWindow(), window);
        QVERIFY(window->isVisible());
        // Esc with a modifier is not the close key.
        QTest::keyClick(HelpBrowser(), Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(window->isVisible());
    }

    void missingHelpIsReported_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text of the language")
            << QByteArray("[String]\nIDS_HELP_MISSING=No help\n") << "No help";
        // Without IDS_HELP_MISSING in the language file the message falls back to a text that
        // names the file looked for.
        QTest::newRow("built-in text") << QByteArray() << "english.html";
    }
    void missingHelpIsReported() {
        QFETCH(QByteArray, extra);
        QFETCH(QString, expected);
        // Replaces the file written by init(), and does so before OpenHelp() needs the message
        // text.
        m_folder->Write("english.lang", StandardLanguage() + extra);
        BoxCatcher boxes;
        OpenHelp(*m_shell);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(expected), qPrintable(boxes.texts[0]));
        QVERIFY(HelpWindow() == nullptr);
        QVERIFY(m_desktop.urls.isEmpty());
    }

    void shippedHelpPagesCoverThePortSetUp_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("english") << "english.html";
        QTest::newRow("chinese") << "chinese.html";
    }
    void shippedHelpPagesCoverThePortSetUp() {
        QFETCH(QString, page);
        QTextBrowser browser;
        // The page comes from the source tree and not from the test folder, so the real text is
        // checked.
        browser.setSource(QUrl::fromLocalFile(QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + page));
        // A page that could not be loaded has no title, so a missing file fails here, before the
        // words are looked for.
        QVERIFY(!browser.documentTitle().isEmpty());
        const QString text = browser.toPlainText();
        // Commands, device names and section names stay the same in a translation, so one list
        // serves both pages.
        for (const char* word : {"sudo usermod -aG dialout $USER", "[ports]", "/dev/ttyUSB0",
                                 "/dev/ttyACM0", "brltty", "ModemManager", ".8Q"}) {
            QVERIFY2(text.contains(word), word);
        }
    }

    void aboutBoxIsTranslatedAndClosedByKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        // Key_Return is the key of the main block; the one on the number pad would be Key_Enter.
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void aboutBoxIsTranslatedAndClosedByKeys() {
        QFETCH(int, key);
        m_folder->Write("english.lang", StandardLanguage() + "[Resource]\n100=About Tavrik\n");
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tavrik"));
        QCOMPARE(FindCtrl<QLabel>(&about, 1015)->text(), QStringLiteral("VKL-8Q 1.01"));
        // With no button to take the keys, the dialog has to handle Esc and Enter itself.
        QVERIFY(about.findChildren<QPushButton*>().isEmpty());
        // Shown with show() and not exec(), which would block before the key could be sent.
        about.show();
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY(!about.isVisible());
    }

    // The shipped texts: the program's own version and its licence, in both languages.
    void aboutBoxNamesTheVersionAndTheLicence_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english.lang";
        QTest::newRow("chinese") << "chinese.lang";
    }
    void aboutBoxNamesTheVersionAndTheLicence() {
        QFETCH(QString, language);
        // Set before the dialog is built, since the constructor is not told which language file to
        // use.
        SetLanguagePath(QStringLiteral(TAVRIK_SOURCE_DIR "/res/").toStdString() +
                        language.toStdString());
        AboutDialog about;
        const QString version = FindCtrl<QLabel>(&about, 1015)->text();
        // The space in front makes the whole number count: were the version 1.2, a label ending in
        // 11.2 would fail.
        QVERIFY2(version.endsWith(QStringLiteral(" " TAVRIK_VERSION)), qPrintable(version));
        // This label is found by its object name and not by a number, so the name in the dialog
        // and the one here must change together.
        const QString licence = about.findChild<QLabel*>(QStringLiteral("AboutLicence"))->text();
        QVERIFY2(licence.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(licence));
        QVERIFY2(licence.contains(QStringLiteral("2026")), qPrintable(licence));
    }
};

QTEST_MAIN(HelpTest)
#include "dialogs_help_test.moc"
