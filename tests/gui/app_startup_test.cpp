// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the three programs, the main window on a small screen (its first
// size from the screen, and the size and place it is given again at the next start), and
// the application's document and port, which outlive the window.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "app/main_window.h"
#include "common/program_icon.h"
#include "common/translate.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/tavrik_view.h"
#include "mainwin_test_support.h"
#include "version.h"

using namespace tavrik;
using namespace tavrik::gui;

// Checks start-up from the outside in: command-line parsing first as a function and then by
// running the built programs, then window geometry, the icon, and what happens when the window is
// destroyed before the application's document and port. Methods ending in _data supply rows for
// the method of the same name, which Qt Test calls once per row. The window tests depend on main
// having set up a 1366 x 768 offscreen screen before QApplication exists. Two of them point
// XDG_CONFIG_HOME at a temporary directory first and clear it at the end, so settings do not carry
// over from one to the next.
class AppStartupTest : public QObject {
    Q_OBJECT

    struct PaintCounter : QObject {
        int paints = 0;
        // Returning the base class result, which is false, lets the paint event go on to the
        // widget; the filter counts without swallowing the frame.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
            }
            return QObject::eventFilter(watched, event);
        }
    };

    struct Run {
        // Stays -1 when the program did not start, ran out of time or crashed, so it cannot be
        // mistaken for the 0 or 2 the rows expect.
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs one of the programs without any display, as a shell without a desktop would.
    static Run RunProgram(const QString& name, const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The child inherits this process's environment, including the platform string with the
        // screen file that main exported; this replaces it with the plain offscreen platform.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAVRIK_MESSAGE_TIMEOUT_MS"), QStringLiteral("50"));
        process.setProcessEnvironment(env);
        // The full path picks the program from the build's own directory, not one found through
        // PATH. The arguments go as a list with no shell between, so they need no quoting.
        process.start(QStringLiteral(TAVRIK_BIN_DIR "/") + name, args);
        Run run;
        // False after 60 seconds, and also when the program could not be started. Either way the
        // caller gets exit code -1 and empty output.
        if (!process.waitForFinished(60000)) {
            process.kill();
            return run;
        }
        // The exit code means nothing after a crash, so a crash is reported as -1 too.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

  private slots:
    void parseCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        // The action travels as an int, which the test data can hold and print without the enum
        // being registered as a meta type.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");  // part of the help, version or error text
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << int(A::Run) << ""
                                 << ""
                                 << "";
        QTest::newRow("file and folder")
            << QStringList{"--folder", "/opt/t", "a.8Q"} << int(A::Run) << "/opt/t"
            << "a.8Q"
            << "";
        QTest::newRow("folder with =") << QStringList{"--folder=/x"} << int(A::Run) << "/x"
                                       << ""
                                       << "";
        // Everything after "--" is a file name, so "-h.8Q" is opened instead of being read as the
        // option -h.
        QTest::newRow("file named like an option after --")
            << QStringList{"--", "-h.8Q"} << int(A::Run) << ""
            << "-h.8Q"
            << "";
        QTest::newRow("help") << QStringList{"--help"} << int(A::ShowHelp) << ""
                              << ""
                              << "--folder <DIR>";
        QTest::newRow("-h") << QStringList{"-h"} << int(A::ShowHelp) << ""
                            << ""
                            << "Usage: tavrik [options] [FILE.8Q]";
        QTest::newRow("version") << QStringList{"--version"} << int(A::ShowVersion) << ""
                                 << ""
                                 << "tavrik " TAVRIK_VERSION "\n";
        // Parsing goes on past the unknown option: the action is Fail, yet the file that follows
        // it is still recorded.
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.8Q"} << int(A::Fail) << ""
                                        << "a.8Q"
                                        << "Unknown option 'bogus'";
        // "-xyz" must be reported whole as 'xyz', not taken apart into the options x, y and z.
        QTest::newRow("single-dash word is one option") << QStringList{"-xyz"} << int(A::Fail) << ""
                                                        << ""
                                                        << "Unknown option 'xyz'";
        QTest::newRow("folder without its value") << QStringList{"--folder"} << int(A::Fail) << ""
                                                  << ""
                                                  << "Missing value";
        // The first file is kept and the second one causes the failure, so the options still hold
        // "a.8Q".
        QTest::newRow("two files") << QStringList{"a.8Q", "b.8Q"} << int(A::Fail) << ""
                                   << "a.8Q"
                                   << "only one data file";
    }
    void parseCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, text);
        const CommandLine c = ParseCommandLine(args);
        QCOMPARE(int(c.action), action);
        QCOMPARE(c.options.folder, folder);
        QCOMPARE(c.options.file, file);
        // A fragment is enough, so the help can be reworded around it. On failure the whole text
        // is printed.
        QVERIFY2(c.text.contains(text), qPrintable(c.text));
        // Checked for each row, so neither the help nor an error message may mention this option
        // to the user.
        QVERIFY(!c.text.contains(QStringLiteral("quit-after-first-paint")));
    }

    void programsAnswerTheirCommandLines_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("tavrik --version")
            << "tavrik" << QStringList{"--version"} << 0 << "tavrik " TAVRIK_VERSION "\n"
            << "";
        QTest::newRow("tavrik -h") << "tavrik" << QStringList{"-h"} << 0 << "--version"
                                   << "";
        // A usage error gives exit code 2, and the message goes to standard error with a pointer
        // to --help.
        QTest::newRow("tavrik unknown option")
            << "tavrik" << QStringList{"--bogus"} << 2 << ""
            << "tavrik: Unknown option 'bogus'.\nTry 'tavrik --help' for more information.\n";
        QTest::newRow("tavrik-cli --version")
            << "tavrik-cli" << QStringList{"--version"} << 0 << "tavrik-cli " TAVRIK_VERSION "\n"
            << "";
        QTest::newRow("tavrik-cli --help")
            << "tavrik-cli" << QStringList{"--help"} << 0 << "--version"
            << "";
        QTest::newRow("tavrik-sim --version")
            << "tavrik-sim" << QStringList{"--version"} << 0 << "tavrik-sim " TAVRIK_VERSION "\n"
            << "";
        QTest::newRow("tavrik-sim unknown option")
            << "tavrik-sim" << QStringList{"--bogus"} << 2 << ""
            << "--bogus";
    }
    void programsAnswerTheirCommandLines() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Skips just this row; the rows of the programs that were built still run.
        if (!QFileInfo(QStringLiteral(TAVRIK_BIN_DIR "/") + program).isExecutable()) {
            QSKIP("the program is not built");
        }
        const Run run = RunProgram(program, args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        // An expected text that ends in a newline is the complete output. The contains check above
        // would let extra lines before or after it pass, so here the two must be equal.
        if (out.endsWith(QLatin1Char('\n'))) {
            QCOMPARE(run.out, out);  // the version line alone
        }
    }

    void firstGeometryFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        // The rows imply 40 pixels kept free at the top and 8 at the bottom, with the window
        // centred in the rest. Here x = (1920 - 900) / 2 = 510 and y = 40 + (1050 - 48 - 800) / 2
        // = 141.
        QTest::newRow("large screen keeps the preferred size")
            << QRect(0, 0, 1920, 1050) << QSize(900, 800) << QSize(600, 400)
            << QRect(510, 141, 900, 800);
        // Only 740 - 48 = 692 rows are left, so the preferred height of 800 is cut to 692 and the
        // window starts at y = 40.
        QTest::newRow("1366x768 with a panel") << QRect(0, 0, 1366, 740) << QSize(900, 800)
                                               << QSize(600, 400) << QRect(233, 40, 900, 692);
        // The screen's own origin is added: x = 1920 + (1280 - 900) / 2 = 2110 and y = 28 + 40 =
        // 68, with the height cut to 772 - 48 = 724.
        QTest::newRow("1280x800 on a second screen")
            << QRect(1920, 28, 1280, 772) << QSize(900, 800) << QSize(600, 400)
            << QRect(2110, 68, 900, 724);
        // The minimum wins over the screen, so the window overhangs to the right and below.
        // Centring would give a negative x, (640 - 700) / 2 = -30; the left and top margins of 8
        // and 40 are kept instead.
        QTest::newRow("screen below the minimum keeps the title bar on it")
            << QRect(0, 0, 640, 480) << QSize(900, 800) << QSize(700, 500)
            << QRect(8, 40, 700, 500);
    }
    void firstGeometryFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QSize, preferred);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(FirstWindowGeometry(available, preferred, minimum), expected);
    }

    // The offscreen screen of this test is 1366 x 768 (see main below).
    void mainWindowFitsASmallScreenAndIsPlacedAgain() {
        QTemporaryDir config;
        // Set before any window exists, so a place remembered by the user's own runs is not read
        // and the test leaves nothing among the user's settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        test::ProgramFolder folder;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Confirms that the screen file from main took effect; otherwise the checks below would
        // measure some other screen.
        QCOMPARE(available.size(), QSize(1366, 768));

        // Declared outside the block because the first window must be destroyed before the second
        // is made, while its geometry is still needed for the comparison.
        QRect placed;
        {
            test::AppWindow window;
            // The layout must be able to shrink below 768 - 48 = 720 pixels, the same 48 that the
            // geometry rows keep free. A minimum above that would push the window off the screen
            // whatever size is asked for.
            QVERIFY2(
                window.minimumSizeHint().height() < available.height() - 48,
                qPrintable(
                    QStringLiteral("minimum height %1").arg(window.minimumSizeHint().height())));
            PlaceMainWindow(window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(available.contains(window.geometry()));
            // The status bar with the port is inside the window, not cut off below it.
            QStatusBar* bar = window.statusBar();
            QVERIFY(bar->isVisible());
            QVERIFY(window.rect().contains(QRect(bar->mapTo(&window, QPoint()), bar->size())));

            // Fits the screen, ending at x = 1100 and y = 690, and is deliberately off centre: a
            // centred window 1000 wide would start at x = 183, so finding 100 again shows that the
            // place was remembered.
            window.setGeometry(QRect(100, 90, 1000, 600));
            // Polls, because the platform may report a geometry change only after events have been
            // processed.
            QTRY_COMPARE(window.geometry(), QRect(100, 90, 1000, 600));
            placed = window.geometry();
            QVERIFY(RememberWindowPlace(window).ok);
        }
        // Never in the shipped file; the next window comes back where this one was.
        QVERIFY(!folder.Read("setting.ini").contains("[window]"));
        test::AppWindow again;
        PlaceMainWindow(again);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), placed);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Every built-in size of the program's icon, each as its image, and the sizes between
    // from the next larger one; a size asked for is never exceeded.
    void programIconOffersEveryBuiltInSize() {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        // In ascending order, because the list comparison below depends on order as well as
        // content.
        const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
        QList<QSize> expected;
        for (int size : sizes) {
            expected << QSize(size, size);
        }
        QCOMPARE(icon.availableSizes(), expected);
        for (int size : sizes) {
            // A single arg call replaces both %1 markers, so 16 gives the directory "16x16". The
            // null check after it catches an image left out of the resources.
            const QImage built(QStringLiteral(":/tavrik-icons/hicolor/%1x%1/tavrik.png").arg(size));
            QVERIFY(!built.isNull());
            const QImage shown = icon.pixmap(QSize(size, size)).toImage();
            // A pixmap holds premultiplied pixels.
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     built.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // No image of 20 exists, so the 22 one is scaled down. Above the largest image nothing is
        // scaled up: 512 gives 256. A 40 x 20 request gives a square limited by the shorter side.
        QCOMPARE(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
        QCOMPARE(icon.actualSize(QSize(20, 20)), QSize(20, 20));
        QCOMPARE(icon.pixmap(QSize(512, 512)).size(), QSize(256, 256));
        QCOMPARE(icon.pixmap(QSize(40, 20)).size(), QSize(20, 20));
        const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), QSize(32, 32));
        QVERIFY(disabled != normal);
    }

    // What waits for the first frame runs once, after it, and not on later frames.
    void afterFirstPaintRunsOnceAfterTheFirstFrame() {
        int runs = 0;
        bool paintedBefore = false;
        QWidget window;
        window.resize(200, 100);
        PaintCounter counter;
        // Qt calls the filter installed last first, so on the first paint event the action's
        // filter sees it before this counter does. The count is above zero inside the action only
        // if the action was put off until after the event.
        window.installEventFilter(&counter);
        AfterFirstPaint after([&] {
            ++runs;
            paintedBefore = counter.paints > 0;
        });
        window.installEventFilter(&after);
        // A hidden window gets no paint event, so the action must not run however long the event
        // loop turns.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintedBefore);
        window.repaint();
        // A later frame that has really been painted; the action would be deferred by a
        // zero timer, so that gets its turn too before the count is taken.
        const int before = counter.paints;
        window.update();
        QTRY_VERIFY(counter.paints > before);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    // The window goes while the application's document and port stay: whatever was being
    // edited, the document is left as it was (an edit is stored by leaving it or by closing
    // the window, not by tearing the form down), the port is closed, and the document's
    // later notifications reach no destroyed widget.
    void documentAndPortOutliveTheWindow_data() {
        QTest::addColumn<QString>("pending");
        QTest::newRow("nothing open") << "";
        QTest::newRow("channel cell editor") << "cell";
        QTest::newRow("VFO field being typed in") << "vfo";
    }
    void documentAndPortOutliveTheWindow() {
        QFETCH(QString, pending);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        test::ProgramFolder folder;
        // A terminal stands in for the cable a transfer left open.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        // ptsname returns a static buffer that a later call may overwrite, so the name is copied
        // at once.
        const std::string terminal = ptsname(master);

        AppContext app;
        CTavrikDoc& doc = app.Document();
        // Held by pointer so that it can be destroyed in the middle of the test, while app,
        // declared before it, lives on.
        auto window = std::make_unique<MainWindow>(app);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(app.Port().OpenDevice(terminal, 9600), 1);

        if (pending == "cell") {
            ChannelTable* table = window->View()->Table();
            const QModelIndex cell =
                table->model()->index(ChannelModel::RowOfChannel(3), ChannelModel::kRxFreq);
            table->setCurrentIndex(cell);
            table->edit(cell);
            // The editor is created and focused through the event loop, so the test waits for it.
            // The next check makes sure the focused field belongs to the table and is not another
            // field of the form.
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
            QVERIFY(table->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), "145.5");
        } else if (pending == "vfo") {
            QLineEdit* rx = nullptr;
            for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
                if (CtrlId(edit) == 1094) {  // VFO A receive frequency
                    rx = edit;
                }
            }
            QVERIFY(rx != nullptr);
            rx->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), rx);
            // With everything selected, typing replaces the old frequency instead of adding to it.
            // No Enter follows and the focus stays, so the edit is still pending when the window
            // goes.
            rx->selectAll();
            QTest::keyClicks(rx, "145.5");
        }
        // QByteArray copies the bytes, which makes this a snapshot and not a view of the live
        // image. It is taken after the typing, so the comparison shows just what destroying the
        // window changes.
        const QByteArray before(reinterpret_cast<const char*>(&*doc.Image().begin()),
                                int(doc.Image().end() - doc.Image().begin()));
        const bool canUndo = doc.CanUndo();
        const bool modified = doc.IsModified();

        // Destroys the window without calling close(), so no close event arrives and nothing gets
        // the chance to store the pending edit.
        window.reset();

        const QByteArray after(reinterpret_cast<const char*>(&*doc.Image().begin()),
                               int(doc.Image().end() - doc.Image().begin()));
        QCOMPARE(after, before);
        QCOMPARE(doc.CanUndo(), canUndo);
        QCOMPARE(doc.IsModified(), modified);
        QCOMPARE(app.Port().IsOpen(), 0);
        // Each of these calls the document's refresh or state listeners; one left behind by
        // the window or its view would run on freed memory.
        doc.RefreshViews();
        doc.SetModifiedFlag(true);
        // The flag was set just before, so the check that follows also shows that a new document
        // starts unmodified.
        doc.NewDocument();
        QVERIFY(!doc.IsModified());
        ::close(master);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

// A small screen for the offscreen platform, before the application starts.
int main(int argc, char** argv) {
    // Declared before the application, so the directory is removed only after the application is
    // gone.
    QTemporaryDir screens;
    QFile json(screens.filePath(QStringLiteral("screens.json")));
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(R"({"screens":[{"name":"small","x":0,"y":0,"width":1366,"height":768,)"
                   R"("logicalDpi":96}]})") < 0) {
        return 1;
    }
    // Closing flushes the buffered text, so the platform plugin finds the complete file when it
    // opens it by name.
    json.close();
    // Must come before QApplication is constructed, because the platform plugin is chosen and
    // loaded there; a later change would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(json.fileName()));
    QApplication app(argc, argv);
    AppStartupTest test;
    // The result becomes the exit code: zero when all tests passed, otherwise nonzero.
    return QTest::qExec(&test, argc, argv);
}

#include "app_startup_test.moc"
