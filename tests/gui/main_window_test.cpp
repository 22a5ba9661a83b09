// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: commands and keys, translation of the menu and the form, tool tips, the
// port pane, the file commands with their questions, and start-up of the real program.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include "../fixtures/raw_image.h"
#include "app/application.h"
#include "app/main_window.h"
#include "common/language_choice.h"
#include "common/translate.h"
#include "dialogs/about_help.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/find_bar.h"
#include "editor/tavrik_view.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "mainwin_test_support.h"
#include "settings/settings_panels.h"
#include "version.h"

using namespace tavrik;
using namespace tavrik::gui;

namespace {

// The text comes from the language in use at the moment of the call, so a test fetches an expected
// text after the switch of language it belongs to, not before.
QString Lookup(const char* key) {
    return QString::fromStdString(LookupText(key));
}

// Gives the first n bytes, fewer when the file is shorter and none when it cannot be opened, so a
// missing file shows up as a failed comparison in the caller.
QByteArray FileHead(const QString& path, int n) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// Byte of the image inside a saved data file.
uint8_t ImageByteInFile(const QString& path, int offset) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // 0xEE stands for "no such byte". The tests expect 0, 1, 5 or 7 at the offsets they read,
        // so a file that is missing or too short cannot pass for one with the right contents.
        return 0xEE;
    }
    const QByteArray bytes = f.readAll();
    // The image starts 48 bytes into the file. Offset 0x7D0 is 2000, so it is read from byte 2048;
    // in a file of 4144 bytes the last offset that gives a real byte is 4095.
    return offset + 48 < bytes.size() ? static_cast<uint8_t>(bytes[48 + offset]) : 0xEE;
}

// A small language file whose texts are easy to recognise.
const QByteArray kTestLanguage = R"([Face]
disp=Test
[String]
IDS_WINDOWNAME=Test window
IDS_PROMPT=Test prompt
Menu_File=Datei
Menu_Program=Programm
Menu_Setting=Einstellungen
Menu_File_New=Neu\tStrg+N
Menu_File_Open=Oeffnen
Menu_Setting_Port=Schnittstelle
IDS_TIP_57600=Neues Dokument anlegen und alles leeren
IDS_TIP_57601=读取对讲机数据到电脑
IDS_OFF=Aus
[Resource]
1020=Modell
1021=Bereich
1030=
[ChText]
IDS_ChText1=Empfang
)";

// Every text the window shows: title, menus, the form's labels and lists, the grid's
// headers and first row.
QStringList WindowTexts(MainWindow& window) {
    // The texts are gathered in a fixed order: title, menus, then the controls by type, then the
    // grid. Two lists taken from windows in the same language can therefore be compared as a
    // whole, and one text missing or left in another language makes them differ.
    QStringList texts{window.windowTitle()};
    for (QAction* menu : window.menuBar()->actions()) {
        texts << menu->text();
        for (QAction* item : menu->menu()->actions()) {
            texts << item->text();
        }
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        texts << group->title();
    }
    // All items of a list are taken, not just the chosen one, because an item left untranslated
    // would otherwise stay hidden until somebody opened the list.
    for (QComboBox* list : window.findChildren<QComboBox*>()) {
        for (int i = 0; i < list->count(); ++i) {
            texts << list->itemText(i);
        }
    }
    ChannelModel* model = window.View()->Model();
    for (int column = 0; column < model->columnCount(); ++column) {
        texts << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
              << model->index(0, column).data().toString();
    }
    return texts;
}

// Sets the modification time of path (not of what a link names) seconds into the past.
bool AgeBy(const QString& path, int seconds) {
    // The first entry is the access time and the second the modification time; both get the same
    // past moment. AT_SYMLINK_NOFOLLOW ages a link itself, without which the file it points to
    // would be changed instead. False means that the times could not be set.
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

// Bytes that hold no line of a language file: a fixed pseudo-random run with NULs in it.
QByteArray Junk(int size) {
    // The seed is fixed, so each run gets the same bytes and a failure can be repeated. The
    // arithmetic wraps at 32 bits and the top byte of each state is kept: from 12345 the first
    // state is 3554416254, which gives 211 as the first byte.
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A language file whose texts would be usable, made longer than a language file may be.
QByteArray OversizeLanguage() {
    // The real texts come first, so that size is what sets this file apart from the usable one.
    // Each added comment line is 1003 bytes long, and the loop ends with the first one that takes
    // the file past 4194304 bytes.
    QByteArray bytes = kTestLanguage;
    const QByteArray comment = "; " + QByteArray(1000, 'x') + "\n";
    while (bytes.size() <= 4 * 1024 * 1024) {
        bytes += comment;
    }
    return bytes;
}

}  // namespace

// Drives the real window against a temporary program folder. A hook stands in for the file
// dialogs, BoxAnswerer presses the buttons of the message boxes, and the user settings go to a
// temporary folder, so no test waits for a person. The init and cleanup slots run around each test
// function and each of its data rows, so a test starts with a new folder, a new window and cleared
// counters.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::ProgramFolder> m_folder;
    // Declared after the folder and therefore destroyed before it, the same order that cleanup
    // follows by hand: the window goes while its program folder still exists.
    std::unique_ptr<MainWindow> m_window;
    // Lives as long as the test object, unlike the program folder. Whatever one test leaves here
    // is seen by the next, which is why init clears the recent files and some tests remove their
    // own files.
    QTemporaryDir m_userSettings;
    int m_dialogCalls = 0;
    // The answer the file dialog hook gives next. An empty name is what a cancelled dialog
    // returns, and init sets it back to empty, so a test that names no file gets a cancel.
    QString m_nextFileName;
    // One entry for each file dialog asked for, in order: true for a save dialog and false for an
    // open dialog.
    QList<bool> m_dialogSaveFlags;

    // Fetched from the window at each use, because MakeWindow replaces the window and its document
    // with it; a reference kept across that call would dangle.
    CTavrikDoc& Doc() { return m_window->Document(); }

    // A file of the program folder that exists but cannot be read: a FIFO, a folder, or a
    // symbolic link that names itself.
    QString MakeUnreadable(const QString& kind) {
        // The kind also becomes the file's name, such as fifo.8Q. Any kind other than "fifo" and
        // "folder" makes the link loop.
        const QString path = m_folder->Path(kind + QStringLiteral(".8Q"));
        const QByteArray local = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) {
            // QCOMPARE and QVERIFY leave the function with a plain return, which does not compile
            // in one that returns a QString. The lambda gives them a void function to return from.
            // A failure is still recorded, but the code after the lambda goes on.
            [&] { QCOMPARE(::mkfifo(local.constData(), 0600), 0); }();
        } else if (kind == QLatin1String("folder")) {
            [&] { QVERIFY(QDir().mkdir(path)); }();
        } else {
            [&] { QCOMPARE(::symlink(local.constData(), local.constData()), 0); }();
        }
        return path;
    }
    // What the core says of such a file, in the current language: the command line's words.
    static QString ReasonFor(const QString& kind, const QString& path) {
        // A link loop fails in the opening itself, so its reason carries the system's text for
        // ELOOP. The FIFO and the folder are refused for not being regular files, and that message
        // takes the path alone.
        const std::string local = QFile::encodeName(path).toStdString();
        return QString::fromStdString(
            kind == QLatin1String("loop")
                ? FormatText(LookupText("IDS_ERR_FILE_OPEN"), {local, std::strerror(ELOOP)})
                : FormatText(LookupText("IDS_ERR_FILE_NOT_REGULAR"), {local}));
    }

    // The starting values describe a run without a result: exit code -1, which no test expects,
    // and no error text.
    struct ProgramRun {
        int exitCode = -1;
        QString err;
    };
    // The program itself on the test's program folder, up to its first frame; its message
    // boxes close themselves.
    ProgramRun RunProgram(const QStringList& args) {
        // Both folders are new for each run and are removed at its end, so the program finds no
        // recent files or other settings of an earlier run or of the person running the tests.
        QTemporaryDir config;
        QTemporaryDir data;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAVRIK_MESSAGE_TIMEOUT_MS"), QStringLiteral("50"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TAVRIK_BIN_DIR "/tavrik"),
                      QStringList{QStringLiteral("--folder"), m_folder->Folder(),
                                  QStringLiteral("--quit-after-first-paint")} +
                          args);
        ProgramRun run;
        // After a minute the program is killed and waited for, so that the QProcess is not
        // destroyed with its child still running. The caller then gets the starting values and
        // fails on the exit code.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // The exit code means something only after a normal exit; a crash is reported as -1 in its
        // place.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }
    // Tests that start the program skip themselves when this is false, so the tests of the window
    // can still run in a build without the program.
    static bool ProgramBuilt() {
        return QFileInfo(QStringLiteral(TAVRIK_BIN_DIR "/tavrik")).isExecutable();
    }

    void MakeWindow() {
        // The old window is destroyed before the new one is made. A plain assignment would build
        // the new one first, and for a while two windows would share the same settings and
        // recent-file list.
        m_window.reset();
        m_window = std::make_unique<test::AppWindow>();
        // Takes the place of the file dialog: it counts the call, notes whether it was for saving,
        // and returns the name the test has set. The second argument is not used.
        m_window->SetFileDialogHook([this](bool save, const QString&) {
            ++m_dialogCalls;
            m_dialogSaveFlags << save;
            return m_nextFileName;
        });
        m_window->show();
    }
    // The document keeps its path as a byte string in the encoding of the file system, so it is
    // decoded before it is compared with a QString. An unnamed document gives an empty string.
    QString DocPath() { return QFile::decodeName(QByteArray::fromStdString(Doc().PathName())); }
    // A saved data file with channel 5 programmed.
    QString SavedFileWithChannel5(const QString& name) {
        // Works on the window's own document and stores it directly, past the window's commands,
        // so the dialog counter and the recent list stay as they were. The NewDocument at the end
        // drops all edits and the name. A test must therefore make its own changes after this
        // call, and a channel 5 seen later can only have come from the file.
        tavrik::RawEdit(Doc())->SetFreqText(5, true, "145.12500");
        tavrik::RawEdit(Doc())->SetFreqText(5, false, "000.00000");
        const QString path = m_folder->Path(name);
        [&] { QVERIFY(Doc().Store(QFile::encodeName(path).toStdString())); }();
        Doc().NewDocument();
        return path;
    }

  private slots:
    // Runs once, before the first window. The settings must be redirected before anything reads or
    // writes them, and the application name must be set first because it is part of the settings'
    // location and appears in the titles of the message boxes.
    void initTestCase() {
        test::RedirectUserSettings(m_userSettings.path());
        QApplication::setApplicationName(QStringLiteral("tavrik"));
    }

    void init() {
        m_folder = std::make_unique<test::ProgramFolder>();
        m_dialogCalls = 0;
        m_dialogSaveFlags.clear();
        m_nextFileName.clear();
        // Both places a recent list can come from are emptied before the window is made. With the
        // new store alone removed, the window would carry over the entries of the former settings
        // and start with files of an earlier test.
        QSettings(QString::fromLatin1(kProfileKey), QApplication::applicationName()).clear();
        QFile::remove(RecentFilesStore());
        MakeWindow();
    }

    void cleanup() {
        if (m_window) {
            // A document marked as changed makes a closing window ask whether to save. With the
            // flag cleared, no box can be left waiting after a test that ended with unsaved
            // changes or stopped halfway.
            Doc().SetModifiedFlag(false);
        }
        m_window.reset();
        m_folder.reset();
    }

    // ---- Commands, keys, menu

    void commandsCarryTheirKeys_data() {
        // A row with an empty key sequence is a check too: the command must have no key. Ctrl+C
        // belongs to the port command here, which is why copy is expected on Ctrl+Ins.
        QTest::addColumn<int>("command");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("new") << 57600 << QKeySequence(QStringLiteral("Ctrl+N"));
        QTest::newRow("open") << 57601 << QKeySequence(QStringLiteral("Ctrl+O"));
        QTest::newRow("save") << 57603 << QKeySequence(QStringLiteral("Ctrl+S"));
        QTest::newRow("save as") << 57604 << QKeySequence();
        QTest::newRow("print") << 57607 << QKeySequence(QStringLiteral("Ctrl+P"));
        QTest::newRow("print preview") << 57609 << QKeySequence();
        QTest::newRow("print setup") << 57606 << QKeySequence();
        QTest::newRow("exit") << 57665 << QKeySequence();
        QTest::newRow("read") << 32771 << QKeySequence(QStringLiteral("Ctrl+R"));
        QTest::newRow("write") << 32772 << QKeySequence(QStringLiteral("Ctrl+W"));
        QTest::newRow("fm presets") << 32785 << QKeySequence();
        QTest::newRow("port is Ctrl+C") << 32773 << QKeySequence(QStringLiteral("Ctrl+C"));
        QTest::newRow("language") << 32774 << QKeySequence(QStringLiteral("Ctrl+L"));
        QTest::newRow("help") << 32775 << QKeySequence(QStringLiteral("F1"));
        QTest::newRow("about") << 57664 << QKeySequence();
        QTest::newRow("import channels") << 32789 << QKeySequence();
        QTest::newRow("export channels") << 32790 << QKeySequence();
        QTest::newRow("undo") << 57643 << QKeySequence(QStringLiteral("Ctrl+Z"));
        QTest::newRow("redo") << 57644 << QKeySequence(QStringLiteral("Ctrl+Y"));
        QTest::newRow("cut") << 57635 << QKeySequence(QStringLiteral("Ctrl+X"));
        QTest::newRow("copy is Ctrl+Insert") << 57634 << QKeySequence(QStringLiteral("Ctrl+Ins"));
        QTest::newRow("paste") << 57637 << QKeySequence(QStringLiteral("Ctrl+V"));
        // Plain Delete belongs to the grid's cells.
        QTest::newRow("delete channel") << 57632 << QKeySequence(QStringLiteral("Ctrl+Del"));
        QTest::newRow("find") << 32840 << QKeySequence(QStringLiteral("Ctrl+F"));
        QTest::newRow("find next") << 32841 << QKeySequence(QStringLiteral("F3"));
        QTest::newRow("find previous") << 32842 << QKeySequence(QStringLiteral("Shift+F3"));
        QTest::newRow("go to channel") << 32843 << QKeySequence(QStringLiteral("Ctrl+G"));
        QTest::newRow("hide empty channels") << 32844 << QKeySequence();
        QTest::newRow("insert channel") << 32786 << QKeySequence();
        QTest::newRow("move up") << 32787 << QKeySequence();
        QTest::newRow("move down") << 32788 << QKeySequence();
    }
    void commandsCarryTheirKeys() {
        QFETCH(int, command);
        QFETCH(QKeySequence, key);
        QAction* action = m_window->Action(command);
        QVERIFY(action != nullptr);
        // The command number is stored twice, as the action's data and as its cmdId property. The
        // layout test below reads the data, so both are held to the same number here.
        QCOMPARE(action->data().toInt(), command);
        QCOMPARE(action->property("cmdId").toInt(), command);
        // An action may have several keys, and shortcut() gives the first of them. Further keys,
        // such as the second one of undo or redo, are not covered by this comparison.
        QCOMPARE(action->shortcut(), key);
    }

    void menuLayout() {
        const QList<QAction*> bar = m_window->menuBar()->actions();
        QCOMPARE(bar.size(), 6);
        // Turns a menu into its command numbers, with 0 for a separator. The lists below thus fix
        // the order and the grouping as well as the contents, and a new command has to be added at
        // its exact place.
        auto commands = [](QMenu* menu) {
            QList<int> ids;
            for (QAction* a : menu->actions()) {
                ids << (a->isSeparator() ? 0 : a->data().toInt());
            }
            return ids;
        };
        QCOMPARE(commands(bar[0]->menu()),
                 (QList<int>{57600, 57601, 57603, 57604, 32789, 32884, 32790, 0, 32800, 32801,
                             32802, 0, 57607, 57609, 57606, 0, 57616, 0, 57665}));
        QVERIFY(!m_window->Action(57616)->isEnabled());  // no recent file yet
        QCOMPARE(commands(bar[1]->menu()),
                 (QList<int>{57643, 57644, 0, 57635, 57634, 57637, 0, 57632, 32786, 32787, 32788, 0,
                             32885, 32880, 32881, 32882, 32883}));
        QCOMPARE(commands(bar[2]->menu()), (QList<int>{32840, 32841, 32842, 32843, 0, 32844}));
        QVERIFY(m_window->Action(32844)->isCheckable());
        QCOMPARE(commands(bar[3]->menu()),
                 (QList<int>{32771, 32772, 32862, 32860, 32861, 0, 32785}));
        QCOMPARE(commands(bar[4]->menu()), (QList<int>{32773, 32774}));
        QCOMPARE(commands(bar[5]->menu()), (QList<int>{32775, 32803, 57664}));

        QList<int> tools;
        for (QAction* a : m_window->ToolBar()->actions()) {
            tools << (a->isSeparator() ? 0 : a->data().toInt());
        }
        QCOMPARE(tools, (QList<int>{57600, 57601, 57603, 0, 32771, 32772, 0, 57607}));
        // A tool button without an icon would have nothing to show but its text, so each entry
        // that is not a separator must have one.
        for (QAction* a : m_window->ToolBar()->actions()) {
            QVERIFY(a->isSeparator() || !a->icon().isNull());
        }
    }

    void itemsAreNamedWithoutTheirKeys_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("english");
        QTest::newRow("Chinese") << QStringLiteral("chinese");
    }
    void itemsAreNamedWithoutTheirKeys() {
        QFETCH(QString, language);
        m_folder->UseLanguage(language);
        m_window->ApplyLanguage();
        for (QAction* menu : m_window->menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                QVERIFY2(!item->text().contains(QLatin1Char('\t')), qPrintable(item->text()));
            }
        }
        // The key is gone from the item's name but must still work, so it has to be set on the
        // action itself.
        QCOMPARE(m_window->Action(kCmdEditUndo)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Z")));
        for (QAction* action : m_window->ToolBar()->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            QWidget* button = m_window->ToolBar()->widgetForAction(action);
            // The accessible name is what a screen reader speaks. A tab or an ampersand left over
            // from the menu text would be read out or garble the name, so the key goes into the
            // description instead.
            const QString name = button->accessibleName();
            QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('\t')) &&
                         !name.contains(QLatin1Char('&')),
                     qPrintable(name));
            QCOMPARE(button->accessibleDescription(),
                     action->shortcut().toString(QKeySequence::NativeText));
        }
        // The loop above compares two values that could both be empty. This fixed text makes sure
        // that a key is really given.
        QCOMPARE(m_window->ToolBar()
                     ->widgetForAction(m_window->Action(kCmdFileNew))
                     ->accessibleDescription(),
                 QStringLiteral("Ctrl+N"));
        m_folder->UseLanguage("english");
    }

    // The test file holds just part of the program's texts, which shows both sides of the lookup:
    // a key that is present replaces the text on the screen, and an absent one shows "Not Found"
    // and does not keep the former language's text.
    void menuAndViewFollowTheLanguage() {
        m_folder->Write("test.lang", kTestLanguage);
        m_folder->UseLanguage("test");
        m_window->ApplyLanguage();
        const QList<QAction*> bar = m_window->menuBar()->actions();
        QCOMPARE(bar[0]->text(), QStringLiteral("Datei"));
        QCOMPARE(bar[1]->text(), QStringLiteral("Not Found"));  // Edit: not in this file
        QCOMPARE(bar[3]->text(), QStringLiteral("Programm"));
        QCOMPARE(bar[5]->text(), QStringLiteral("Not Found"));
        // The key after the tab is shown from the item's own shortcut, not named with it.
        QCOMPARE(m_window->Action(57600)->text(), QStringLiteral("Neu"));
        QCOMPARE(m_window->Action(57600)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(m_window->Action(57601)->text(), QStringLiteral("Oeffnen"));
        QCOMPARE(m_window->Action(32773)->text(), QStringLiteral("Schnittstelle"));
        QCOMPARE(m_window->Action(57665)->text(), QStringLiteral("Not Found"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Test window"));
        ChannelModel* model = m_window->View()->Model();
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Empfang"));
        QCOMPARE(model->index(0, ChannelModel::kRxTone).data().toString(), QStringLiteral("Aus"));

        m_folder->UseLanguage("english");
        m_window->ApplyLanguage();
        // The actions in this list were fetched before the second switch. Reading the new title
        // through them shows that the menus are renamed in place and not built again.
        QCOMPARE(bar[0]->text(), Lookup("Menu_File"));
        QCOMPARE(m_window->windowTitle(), Lookup("IDS_WINDOWNAME"));
    }

    // Qt's own dialogs and buttons follow the Chinese window, the About box names the
    // program's version in the window's language, and back in English both are English.
    void qtTextsAndTheAboutBoxFollowTheLanguage() {
        m_folder->UseLanguage("chinese");
        m_window->ApplyLanguage();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        {
            // The box is made but not shown; its labels have their texts from the constructor on.
            // It is built after the switch and destroyed before the next one, so it belongs to the
            // Chinese window alone.
            AboutDialog about;
            const QList<QLabel*> labels = about.findChildren<QLabel*>();
            QStringList texts;
            for (const QLabel* label : labels) {
                texts << label->text();
            }
            QVERIFY2(texts.contains(QStringLiteral("Tavrik 对讲机写频软件 " TAVRIK_VERSION)),
                     qPrintable(texts.join('|')));
            for (const QString& text : texts) {
                QVERIFY2(!text.contains(QStringLiteral("radio programmer")), qPrintable(text));
            }
        }
        m_folder->UseLanguage("english");
        m_window->ApplyLanguage();
        // The English text is the source text of the lookup, so getting it back shows that the
        // Chinese translation no longer answers.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // Alt and a letter in the find bar never opens a menu instead, in either language.
    void findBarMnemonicsDoNotClashWithTheMenus_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english";
        QTest::newRow("chinese") << "chinese";
    }
    void findBarMnemonicsDoNotClashWithTheMenus() {
        QFETCH(QString, language);
        m_folder->UseLanguage(language);
        m_window->ApplyLanguage();
        // Gives the character after the first ampersand in upper case, so that "&edit" and "&Edit"
        // both give E. A text with no ampersand, or with one at its very end, gives a null
        // character.
        const auto mnemonic = [](const QString& text) {
            const int at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
        };
        QSet<QChar> menus;
        for (const QAction* menu : m_window->menuBar()->actions()) {
            menus.insert(mnemonic(menu->text()));
        }
        QStringList texts;
        for (const QAbstractButton* b : m_window->Finder()->findChildren<QAbstractButton*>()) {
            texts << b->text();
        }
        for (const QLabel* l : m_window->Finder()->findChildren<QLabel*>()) {
            texts << l->text();
        }
        for (const QString& text : texts) {
            const QChar key = mnemonic(text);
            // The null check comes first because a menu without a mnemonic would put a null
            // character into the set, and every text of the bar without one would then count as a
            // clash.
            QVERIFY2(key.isNull() || !menus.contains(key), qPrintable(text));
        }
    }

    // A channel number beyond the grid is refused as typed, not cut to one that exists.
    void goToChannelRefusesNumbersBeyondTheGrid() {
        // The command opens modal boxes and does not return until they are closed, so a timer has
        // to answer them from inside their event loops. The first number typed is 150, which
        // brings the warning; after that is closed the dialog is answered with 50.
        QStringList warnings;
        int rounds = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) {
                    continue;
                }
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    warnings << box->text();
                    box->buttons().first()->click();
                } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
                    // The dialog must take 150 as it is. If it limited the value to the highest
                    // channel, no warning would appear and the comparison below would find an
                    // empty list.
                    input->setIntValue(rounds++ == 0 ? 150 : 50);
                    input->accept();
                }
            }
        });
        answer.start(10);
        m_window->Action(kCmdViewGoto)->trigger();
        answer.stop();
        QCOMPARE(warnings,
                 QStringList{"There is no channel 150: the channels are numbered 1 to 99."});
        // The row is turned back into a channel number by the model, so the check does not depend
        // on how rows and channels are matched.
        QCOMPARE(ChannelModel::ChannelOfRow(m_window->View()->Table()->currentIndex().row()), 50);
    }

    void formControlsTranslatedByNumber() {
        // Controls of the form carry their numbers; texts come from [Resource].
        TavrikView* view = m_window->View();
        // These controls are added to the finished form, with the label inside the group box.
        // Their translation therefore has to come from a walk through the whole tree of controls
        // by number, not from a list made when the form was built.
        auto* group = new QGroupBox(QStringLiteral("built-in group"), view);
        auto* label = new QLabel(QStringLiteral("built-in label"), group);
        auto* keep = new QLabel(QStringLiteral("kept"), view);
        SetCtrlId(group, 1020);
        SetCtrlId(label, 1021);
        SetCtrlId(keep, 1030);  // present but empty: the built-in text stays
        m_folder->Write("test.lang", kTestLanguage);
        m_folder->UseLanguage("test");
        m_window->ApplyLanguage();
        QCOMPARE(group->title(), QStringLiteral("Modell"));
        QCOMPARE(label->text(), QStringLiteral("Bereich"));
        QCOMPARE(keep->text(), QStringLiteral("kept"));
        QCOMPARE(CtrlId(view->findChild<QTableView*>()), 1016);
    }

    // ---- Language files that cannot be used

    void unusableLanguageFileGivesEnglishAndOneWarning_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("atStartUp");  // else at a switch of the language
        QTest::newRow("over 4 MiB, at a switch") << "chinese.lang" << OversizeLanguage() << false;
        QTest::newRow("junk, at a switch") << "chinese.lang" << Junk(65536) << false;
        QTest::newRow("empty, at a switch") << "chinese.lang" << QByteArray() << false;
        QTest::newRow("over 4 MiB, at start-up") << "chinese.lang" << OversizeLanguage() << true;
        QTest::newRow("junk, at start-up") << "chinese.lang" << Junk(65536) << true;
        QTest::newRow("empty, at start-up") << "chinese.lang" << QByteArray() << true;
        QTest::newRow("blank lines only")
            << "chinese.lang" << QByteArray("\xEF\xBB\xBF\r\n \n") << false;
        QTest::newRow("no text of the program")
            << "chinese.lang" << QByteArray("[Face]\ndisp=X\n[String]\nGreeting=Hello\n") << false;
        // Then only the copy built into the program is left.
        QTest::newRow("the shipped English file itself") << "english.lang" << Junk(65536) << true;
    }
    void unusableLanguageFileGivesEnglishAndOneWarning() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, atStartUp);
        // Taken while the window still shows good English texts, before the file is damaged. It is
        // the measure for the texts after the fallback.
        const QStringList english = WindowTexts(*m_window);
        m_folder->Write(file, bytes);
        const QString path = m_folder->Path(file);
        m_folder->UseLanguage(QFileInfo(file).completeBaseName());
        // One answer more than the single box expected at a switch. A second warning would then be
        // pressed away and counted, where otherwise it would stand open and hold the test up.
        test::BoxAnswerer answers({QStringLiteral("OK"), QStringLiteral("OK")});
        QString warning;
        if (atStartUp) {
            // As the program starts: the file is checked, then the window is made.
            warning = UseLanguageFile(LanguagePath());
            MakeWindow();
        } else {
            m_window->ApplyLanguage();
            QCOMPARE(answers.Count(), 1);
            QCOMPARE(answers.Seen()[0].icon, QMessageBox::Warning);
            warning = answers.Seen()[0].text;
        }
        QVERIFY2(warning.startsWith(Lookup("IDS_WARN_LANGUAGE_FILE")) && warning.contains(path),
                 qPrintable(warning));
        // Later refreshes of the texts use the English ones without a word.
        m_window->ApplyLanguage();
        QCOMPARE(answers.Count(), atStartUp ? 0 : 1);
        QCOMPARE(WindowTexts(*m_window), english);
        // When the Chinese file fails, the folder's English file becomes the one in use. When the
        // English file itself is the broken one, the path must not stay on it, or the next lookup
        // would read it again.
        if (file == QLatin1String("chinese.lang")) {
            QCOMPARE(LanguagePath(),
                     QFile::encodeName(m_folder->Path("english.lang")).toStdString());
        } else {
            QVERIFY(LanguagePath() != QFile::encodeName(path).toStdString());
        }
    }

    void partialLanguageFileKeepsItsOwnTexts() {
        m_folder->Write("test.lang", kTestLanguage);
        const std::string path = QFile::encodeName(m_folder->Path("test.lang")).toStdString();
        // An empty result means that the file was accepted. Texts missing from a file do not make
        // it unusable, as long as it holds some that the program knows.
        QVERIFY(UseLanguageFile(path).isEmpty());
        QCOMPARE(LanguagePath(), path);
        test::BoxAnswerer answers({QStringLiteral("OK")});
        m_window->ApplyLanguage();
        QCOMPARE(answers.Count(), 0);
        QCOMPARE(LanguagePath(), path);
        QCOMPARE(m_window->menuBar()->actions()[0]->text(), QStringLiteral("Datei"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Test window"));
    }

    void unusableLanguageFileIsToldOnceAtStartUp_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("over 4 MiB") << OversizeLanguage();
        QTest::newRow("junk") << Junk(65536);
        QTest::newRow("empty") << QByteArray();
    }
    void unusableLanguageFileIsToldOnceAtStartUp() {
        QFETCH(QByteArray, bytes);
        if (!ProgramBuilt()) {
            QSKIP("the tavrik program is not built");
        }
        // The program under test is a process of its own and learns its language from the settings
        // file in the folder, so the choice is written there.
        m_folder->SetSetup("language", "chinese");
        m_folder->Write("chinese.lang", bytes);
        const ProgramRun run = RunProgram({});
        QCOMPARE(run.exitCode, 0);
        // The program's messages are read from its standard error. Counting the warning and the
        // path separately catches a second report even if it is worded differently or names the
        // file again on its own.
        QCOMPARE(run.err.count(Lookup("IDS_WARN_LANGUAGE_FILE")), 1);
        QCOMPARE(run.err.count(m_folder->Path("chinese.lang")), 1);
    }

    void languageSwitchPaintsTheFormOnce() {
        // Every text of the form changes size at a switch; the window is laid out at its
        // final sizes first, so each part of it is painted once, not once per layout round.
        {
            CTavrikDoc::StepScope step(Doc(), "test");
            for (int ch = 1; ch <= 40; ++ch) {
                step.Image().SetFreqText(ch, true, "145.00000");
            }
        }
        // Paints still due from making the window and filling the channels are dealt with first,
        // so that they are not counted as part of the switch.
        QCoreApplication::processEvents();
        // Counts the paint events for each object that receives them. It returns false so that the
        // events go on to their widgets; returning true would swallow the paints it is meant to
        // watch.
        struct PaintCount : QObject {
            QHash<QObject*, int> paints;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    ++paints[watched];
                }
                return false;
            }
        } count;
        // A table paints its cells on its viewport, and the paint events arrive there and not at
        // the table itself.
        QWidget* grid = m_window->View()->findChild<QTableView*>()->viewport();
        QWidget* panel = m_window->View()->findChild<OptionPanel*>();
        QVERIFY(grid != nullptr && panel != nullptr);
        for (const char* language : {"chinese", "english"}) {
            count.paints.clear();
            // A filter on the application sees the events of all widgets, so the grid and the
            // panel can be watched with one object. It is in place before the switch, because a
            // paint may come while the language is being applied.
            qApp->installEventFilter(&count);
            m_folder->UseLanguage(QString::fromLatin1(language));
            m_window->ApplyLanguage();
            // The first frames must have come, however slow the machine; the rounds after
            // give any further paint its chance to show up and fail the counts below.
            QTRY_VERIFY(count.paints.value(grid) > 0 && count.paints.value(panel) > 0);
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            qApp->removeEventFilter(&count);
            QCOMPARE(count.paints.value(grid), 1);
            QCOMPARE(count.paints.value(panel), 1);
        }
    }

    void refreshInTheSameLanguageRepaintsOnlyWhatChanged() {
        // After every read the window applies its language again. In the language it already
        // shows, that must neither reinstall Qt's translation (a language change for every
        // widget and a repaint of the whole window) nor lay the grid out anew: only the
        // changed channel's row is painted.
        m_folder->UseLanguage(QStringLiteral("chinese"));
        m_window->ApplyLanguage();
        QCoreApplication::processEvents();
        // Adds up the areas painted on the grid and counts the language changes sent to any
        // object. The sum of all paints is needed: a whole repaint followed by a small one must
        // not look like a small one.
        struct Seen : QObject {
            QWidget* grid = nullptr;
            QRegion painted;
            int languageChanges = 0;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint && watched == grid) {
                    painted += static_cast<QPaintEvent*>(event)->region();
                } else if (event->type() == QEvent::LanguageChange) {
                    ++languageChanges;
                }
                return false;
            }
        } seen;
        auto* table = m_window->View()->findChild<QTableView*>();
        seen.grid = table->viewport();
        qApp->installEventFilter(&seen);
        // The image is changed directly and no refresh is asked for here. It is the ApplyLanguage
        // after it that has to find the change and bring it to the grid.
        tavrik::RawEdit(Doc())->SetFreqText(3, true, "145.25000");
        m_window->ApplyLanguage();
        QTRY_VERIFY(!seen.painted.isEmpty());
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        qApp->removeEventFilter(&seen);
        QCOMPARE(seen.languageChanges, 0);
        // Channel 3 is in row 2, counted from 0. The painted area may reach one pixel beyond the
        // row above and below; a repaint of the grid or of a neighbouring row goes further and
        // fails.
        const QRect row3 = table->visualRect(table->model()->index(2, 0));
        const QRect painted = seen.painted.boundingRect();
        QVERIFY2(painted.top() >= row3.top() - 1 && painted.bottom() <= row3.bottom() + 1,
                 qPrintable(QStringLiteral("painted %1 px from y %2 for a row at y %3")
                                .arg(painted.height())
                                .arg(painted.top())
                                .arg(row3.top())));
        m_folder->UseLanguage(QStringLiteral("english"));
        m_window->ApplyLanguage();
    }

    void toolTipsAreLookedUpAndCut_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("tip");
        // 19 bytes at most, never half a character.
        QTest::newRow("ascii cut") << 57600 << "Neues Dokument anle";
        // Each of these characters takes three bytes in UTF-8. Six make 18 bytes, and a seventh
        // would need 21, so the cut falls after the sixth and leaves one byte of the 19 unused. In
        // the row above, the 19 bytes are 19 letters.
        QTest::newRow("chinese cut") << 57601 << "读取对讲机数";
        QTest::newRow("missing key") << 57603 << "Not Found";
        QTest::newRow("no command") << 0 << "";
    }
    void toolTipsAreLookedUpAndCut() {
        QFETCH(int, command);
        QFETCH(QString, tip);
        m_folder->Write("test.lang", kTestLanguage);
        m_folder->UseLanguage("test");
        // The language is chosen without applying it to the window: the tip is looked up when it
        // is asked for and has no copy that would need a refresh.
        QCOMPARE(ToolTipText(command), tip);
        QVERIFY(tip.toUtf8().size() <= 19);
    }

    void toolTipShowsCurrentLanguage() {
        QToolBar* bar = m_window->ToolBar();
        QWidget* button = bar->widgetForAction(m_window->Action(57600));
        QVERIFY(button != nullptr);
        // Sends the event that a pointer resting on the button would cause, so the test needs
        // neither a real pointer nor the delay before a tip.
        auto askTip = [&] {
            const QPoint at(4, 4);
            QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
            QApplication::sendEvent(button, &event);
        };
        askTip();
        QTRY_COMPARE(QToolTip::text(), Lookup("IDS_TIP_57600"));
        QToolTip::hideText();
        m_folder->Write("test.lang", kTestLanguage);
        m_folder->UseLanguage("test");
        // No ApplyLanguage comes before this second request. The button must fetch its tip anew
        // each time it is shown, since a tip stored when the tool bar was made would still be
        // English here.
        askTip();
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Neues Dokument anle"));
        QToolTip::hideText();
    }

    void portPaneShowsConfiguredPort_data() {
        QTest::addColumn<QByteArray>("com");
        QTest::addColumn<int>("port");
        QTest::newRow("missing") << QByteArray() << 1;
        QTest::newRow("3") << QByteArray("3") << 3;
        QTest::newRow("12, beyond the dialog's eight") << QByteArray("12") << 12;
    }
    void portPaneShowsConfiguredPort() {
        QFETCH(QByteArray, com);
        QFETCH(int, port);
        QByteArray ini = m_folder->Read("setting.ini");
        // The settings file starts with com=1. An empty value takes the whole line out, and the
        // pane must then show port 1 as well; the other rows put their number in its place.
        ini.replace("com=1\n", com.isEmpty() ? QByteArray() : "com=" + com + "\n");
        m_folder->Write("setting.ini", ini);
        // The pane is filled when the window is made, so changed settings need a new window to be
        // seen.
        MakeWindow();
        QCOMPARE(m_window->PortPane()->text(), QStringLiteral("COM%1").arg(port));
        QCOMPARE(m_window->PortPane()->toolTip(),
                 QString::fromStdString(PortDevice(port, SettingsPath())));
        m_window->ShowPort(7);
        QCOMPARE(m_window->PortPane()->text(), QStringLiteral("COM7"));
    }

    // ---- New

    void newAsksBeforeClearing() {
        // Since the document is not marked as changed, the question about saving does not come,
        // and the one about clearing is the only box.
        tavrik::RawEdit(Doc())->SetSquelch(2);  // changed, though not marked
        {
            test::BoxAnswerer answers({QStringLiteral("Cancel")});
            m_window->FileNew();
            QCOMPARE(answers.Count(), 1);
            const test::SeenBox& box = answers.Seen()[0];
            QCOMPARE(box.title, Lookup("IDS_PROMPT"));
            QCOMPARE(box.text, Lookup("IDS_WARN_CLEAR"));
            QCOMPARE(box.buttons, (QStringList{"Cancel", "OK"}));
            QCOMPARE(box.icon, QMessageBox::Warning);
        }
        QCOMPARE(Doc().Image().GetSquelch(), 2);  // Cancel changes nothing at all
        {
            test::BoxAnswerer answers({QStringLiteral("OK")});
            m_window->FileNew();
            QCOMPARE(answers.Count(), 1);
        }
        // 5 is the squelch of a new document. The test had set 2, so this value shows that the
        // image was really replaced.
        QCOMPARE(Doc().Image().GetSquelch(), 5);
        QVERIFY(!Doc().IsModified());
    }

    void newOffersToSaveModifiedDocumentFirst() {
        tavrik::RawEdit(Doc())->SetSquelch(2);
        Doc().SetModifiedFlag(true);
        {
            // Cancel at the first question ends the whole command: the clear question does not
            // follow, and the change and its mark both stay.
            test::BoxAnswerer answers({QStringLiteral("Cancel")});
            m_window->FileNew();
            QCOMPARE(answers.Count(), 1);
            const test::SeenBox& box = answers.Seen()[0];
            QCOMPARE(box.text, QStringLiteral("To save changes to Item?"));
            QCOMPARE(box.title, QApplication::applicationName());
            QCOMPARE(box.buttons, (QStringList{"&No", "&Yes", "Cancel"}));
        }
        QCOMPARE(Doc().Image().GetSquelch(), 2);
        QVERIFY(Doc().IsModified());
        {
            // The answers are used in order. No skips the saving and leads on to the clear
            // question, and OK there empties the document without a file dialog having been
            // opened.
            test::BoxAnswerer answers({QStringLiteral("&No"), QStringLiteral("OK")});
            m_window->FileNew();
            QCOMPARE(answers.Count(), 2);
            QCOMPARE(answers.Seen()[1].text, Lookup("IDS_WARN_CLEAR"));
        }
        QCOMPARE(Doc().Image().GetSquelch(), 5);
        QVERIFY(!Doc().IsModified());
        QCOMPARE(m_dialogCalls, 0);
    }

    void saveFromTheQuestionAsksForANameWhenUnnamed() {
        Doc().SetModifiedFlag(true);
        m_nextFileName = m_folder->Path("from-question");
        // Yes on an unnamed document leads to the file dialog, where the hook gives a name without
        // extension. The file is written with .8Q added, and only then is the clear question
        // asked. Cancelling that one does not undo the save.
        test::BoxAnswerer answers({QStringLiteral("&Yes"), QStringLiteral("Cancel")});
        m_window->FileNew();
        QCOMPARE(m_dialogCalls, 1);
        QVERIFY(QFileInfo::exists(m_folder->Path("from-question.8Q")));
        QCOMPARE(answers.Count(), 2);  // then the clear question, cancelled
    }

    // ---- Save and Save As

    void saveWithPathAsksAndPrepares() {
        // Save As gives the document its name, so the Save further down has a file to ask about.
        // The test compares the two on the bitmap byte at 0x7D0: Save As leaves it at 0, while
        // Save sets it to 1.
        m_nextFileName = m_folder->Path("named.8Q");
        QVERIFY(m_window->FileSaveAs());
        const QString path = DocPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("named.8Q"));
        // Save As stores the derived bytes as they were: channel 1 not yet in the bitmap.
        QCOMPARE(ImageByteInFile(path, 0x7D0), uint8_t{0});

        tavrik::RawEdit(Doc())->SetSquelch(7);
        Doc().SetModifiedFlag(true);
        {
            test::BoxAnswerer answers({QStringLiteral("Cancel")});
            QVERIFY(!m_window->FileSave());
            QCOMPARE(answers.Count(), 1);
            QCOMPARE(answers.Seen()[0].text, Lookup("IDS_WARN_SAVE") + path);
            QCOMPARE(answers.Seen()[0].title, Lookup("IDS_PROMPT"));
            QCOMPARE(answers.Seen()[0].buttons, (QStringList{"Cancel", "OK"}));
        }
        // After Cancel the file still has the squelch of the first save, 5, although the document
        // already holds 7.
        QCOMPARE(ImageByteInFile(path, 0x7C2), uint8_t{5});
        QVERIFY(Doc().IsModified());
        {
            test::BoxAnswerer answers({QStringLiteral("OK")});
            QVERIFY(m_window->FileSave());
            QCOMPARE(answers.Count(), 1);
        }
        QCOMPARE(ImageByteInFile(path, 0x7C2), uint8_t{7});
        QCOMPARE(ImageByteInFile(path, 0x7D0), uint8_t{1});  // Save brings the bitmap up to date
        // The size is the 48 bytes before the image plus the 4096 bytes of the image.
        QCOMPARE(QFileInfo(path).size(), 4144);
        QCOMPARE(FileHead(path, 31), QByteArray("VKL-8Q Radio Program data v1.11"));
        QVERIFY(!Doc().IsModified());
        QCOMPARE(m_window->windowTitle(), Lookup("IDS_WINDOWNAME"));
        QCOMPARE(m_dialogCalls, 1);
    }

    void saveWithoutPathGoesToSaveAs() {
        m_nextFileName = m_folder->Path("unnamed");  // no extension: .8Q is added
        test::BoxAnswerer answers({});
        QVERIFY(m_window->FileSave());
        QCOMPARE(answers.Count(), 0);
        QCOMPARE(m_dialogSaveFlags, (QList<bool>{true}));
        const QString path = m_folder->Path("unnamed.8Q");
        QCOMPARE(DocPath(), path);
        QCOMPARE(QFileInfo(path).size(), 4144);
        // The bitmap is up to date here even though the file was written through Save As: Save
        // prepares the image before it hands over, whereas a direct Save As stores it as it is.
        QCOMPARE(ImageByteInFile(path, 0x7D0), uint8_t{1});
        QCOMPARE(m_window->RecentFiles().value(0), path);
    }

    void fileWithoutExtensionIsSavedInPlace_data() {
        QTest::addColumn<bool>("fromQuestion");
        QTest::newRow("save command") << false;
        QTest::newRow("save changes question") << true;
    }
    void fileWithoutExtensionIsSavedInPlace() {
        QFETCH(bool, fromQuestion);
        const QString path = SavedFileWithChannel5("plain");
        QVERIFY(m_window->OpenDocumentFile(path));
        tavrik::RawEdit(Doc())->SetSquelch(7);
        Doc().SetModifiedFlag(true);
        if (fromQuestion) {
            // Yes saves to the known name at once, without the question that the save command
            // asks. The second box is the one about clearing, and its Cancel keeps the document so
            // that its path and flag can be checked.
            test::BoxAnswerer answers({QStringLiteral("&Yes"), QStringLiteral("Cancel")});
            m_window->FileNew();
        } else {
            test::BoxAnswerer answers({QStringLiteral("OK")});
            QVERIFY(m_window->FileSave());
            QCOMPARE(answers.Count(), 1);
            QCOMPARE(answers.Seen()[0].text, Lookup("IDS_WARN_SAVE") + path);
        }
        // The file named in the question is the one written; no second file appears.
        QCOMPARE(ImageByteInFile(path, 0x7C2), uint8_t{7});
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".8Q")));
        QCOMPARE(DocPath(), path);
        QVERIFY(!Doc().IsModified());
        QCOMPARE(m_dialogCalls, 0);
    }

    void cancelledFileDialogSavesNothing() {
        Doc().SetModifiedFlag(true);
        // The whole image is compared, so the derived bytes that Save brings up to date must not
        // change either when the dialog is cancelled.
        const ImageBytes before = Doc().Image();
        QVERIFY(!m_window->FileSave());
        QVERIFY(!m_window->FileSaveAs());
        QCOMPARE(m_dialogCalls, 2);
        QVERIFY(Doc().Image() == before);
        QVERIFY(Doc().IsModified());
    }

    void failedSaveReportsTheReason() {
        Doc().SetModifiedFlag(true);
        // The folders on the way do not exist, so the file cannot be created. The document must
        // stay marked as changed and unnamed; if it took the name anyway, the next Save would aim
        // at a file that was never written.
        m_nextFileName = m_folder->Path("no/such/folder/x.8Q");
        test::BoxAnswerer answers({QStringLiteral("OK")});
        QVERIFY(!m_window->FileSaveAs());
        QCOMPARE(answers.Count(), 1);
        QCOMPARE(answers.Seen()[0].icon, QMessageBox::Critical);
        QVERIFY2(!answers.Seen()[0].text.isEmpty(), "a reason");
        QVERIFY(Doc().IsModified());
        QVERIFY(DocPath().isEmpty());
    }

    // ---- Open

    void openLoadsFileAndRemembersIt() {
        const QString path = SavedFileWithChannel5("five.8Q");
        // Makes sure that the document in the window does not already hold channel 5, without
        // which the check after the opening would prove nothing.
        QVERIFY(Doc().Image().IsRxEmpty(5));
        test::BoxAnswerer answers({});
        m_nextFileName = path;
        m_window->FileOpen();
        QCOMPARE(answers.Count(), 0);  // opening never asks the clear question
        QCOMPARE(m_dialogSaveFlags, (QList<bool>{false}));
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(5, true)),
                 QStringLiteral("145.12500"));
        QCOMPARE(m_window->View()->Model()->index(4, 1).data().toString(),
                 QStringLiteral("145.12500"));
        QCOMPARE(DocPath(), path);
        QVERIFY(!Doc().IsModified());
        QCOMPARE(m_window->windowTitle(), Lookup("IDS_WINDOWNAME"));
        QCOMPARE(m_window->RecentFiles(), QStringList{path});
        QVERIFY(m_window->Action(57616)->isEnabled());
        QVERIFY(m_window->Action(57616)->text().contains(QStringLiteral("five.8Q")));
    }

    void openFillsTheFormOnceWithTheFile() {
        // An open makes a new document and then loads the file; the form is filled once,
        // with the file, not first with the empty document (a refill of the grid is one
        // change signal).
        const QString path = SavedFileWithChannel5("five.8Q");
        // Channel 7 is in the window but not in the file, so the single refill has to clear one
        // row as well as fill another. The flag is cleared next to keep the save question out of
        // the way.
        tavrik::RawEdit(Doc())->SetFreqText(7, true, "146.00000");
        Doc().SetModifiedFlag(false);
        Doc().RefreshViews();
        ChannelModel* model = m_window->View()->Model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QVERIFY(m_window->OpenDocumentFile(path));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->index(ChannelModel::RowOfChannel(5), 1).data().toString(),
                 QStringLiteral("145.12500"));
        QCOMPARE(model->index(ChannelModel::RowOfChannel(7), 1).data().toString(), QString());
        // A file refused leaves the form as it was: nothing to fill.
        m_folder->Write("foreign.8Q", QByteArray(4144, 'x'));
        test::BoxAnswerer answers({QStringLiteral("OK")});
        QVERIFY(!m_window->OpenDocumentFile(m_folder->Path("foreign.8Q")));
        // The count is still that of the first opening: a refused file must not cause even a
        // refill with unchanged contents.
        QCOMPARE(changed.count(), 1);
    }

    void startFileJoinsTheRecentListOnceTheFirstFrameIsShown() {
        // Its save of the list is synced to the disk: it does not hold the first frame up.
        const QString first = SavedFileWithChannel5("first.8Q");
        const QString later = SavedFileWithChannel5("later.8Q");
        // The call returns before any event has been handled, so no frame has been painted and the
        // list is still empty, while the document is already loaded. The entry follows once the
        // event loop has run.
        QVERIFY(m_window->OpenDocumentFile(first, MainWindow::Remember::AfterFirstPaint));
        QCOMPARE(m_window->RecentFiles(), QStringList());
        QCOMPARE(DocPath(), first);
        QTRY_COMPARE(m_window->RecentFiles(), QStringList{first});
        QVERIFY(m_window->Action(57616)->text().contains(QStringLiteral("first.8Q")));
        // Once the frame is there, the list takes a file at once.
        QVERIFY(m_window->OpenDocumentFile(later, MainWindow::Remember::AfterFirstPaint));
        // This file is in the list directly after the call, with no waiting in between, so the
        // request to wait has no effect after the first frame.
        QCOMPARE(m_window->RecentFiles(), (QStringList{later, first}));
    }

    void heldRefreshesFillTheFormOnceWhenTheLastHoldGoes() {
        TavrikView* view = m_window->View();
        ChannelModel* model = view->Model();
        const QModelIndex rx5 = model->index(ChannelModel::RowOfChannel(5), 1);
        const QString before = rx5.data().toString();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        {
            // Holds can be nested. Refreshes asked for while one exists are put off, and the last
            // hold to go does a single fill with the contents of that moment.
            const TavrikView::FillHold outer(*view);
            {
                const TavrikView::FillHold inner(*view);
                tavrik::RawEdit(Doc())->SetFreqText(5, true, "145.12500");
                Doc().RefreshViews();
            }
            // The inner hold going leaves the outer one: nothing is filled yet.
            QCOMPARE(rx5.data().toString(), before);
            tavrik::RawEdit(Doc())->SetFreqText(5, true, "146.00000");
            Doc().RefreshViews();
            QCOMPARE(changed.count(), 0);
        }
        QCOMPARE(rx5.data().toString(), QStringLiteral("146.00000"));
        // Two refreshes were asked for with two different values, 145.12500 and 146.00000. One
        // change signal and the second value show that they were joined into one.
        QCOMPARE(changed.count(), 1);
        // A hold that saw no refresh fills nothing.
        { const TavrikView::FillHold idle(*view); }
        QCOMPARE(changed.count(), 1);
    }

    void openRefusesForeignFile() {
        const QString saved = SavedFileWithChannel5("work.8Q");
        QVERIFY(m_window->OpenDocumentFile(saved));
        tavrik::RawEdit(Doc())->SetSquelch(3);
        Doc().SetModifiedFlag(true);
        const tavrik::ImageBytes before = Doc().Image();
        // The file has the exact length of a data file, so it has to be refused for what it holds
        // and not for its size.
        m_folder->Write("foreign.8Q", QByteArray(4144, 'x'));
        // Only the refusal is shown: no save question for a file that cannot be opened.
        test::BoxAnswerer answers({QStringLiteral("OK")});
        QVERIFY(!m_window->OpenDocumentFile(m_folder->Path("foreign.8Q")));
        QCOMPARE(answers.Count(), 1);
        const test::SeenBox& box = answers.Seen()[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(Lookup("IDS_WARN_LOAD")), qPrintable(box.text));
        QVERIFY(box.text.size() > Lookup("IDS_WARN_LOAD").size());  // plus the reason
        // The document being worked on is untouched, unsaved changes included.
        QVERIFY(Doc().Image() == before);
        QCOMPARE(DocPath(), saved);
        QVERIFY(Doc().IsModified());
        QCOMPARE(m_window->RecentFiles(), QStringList{saved});
    }

    void openMissingFileIsReported() {
        test::BoxAnswerer answers({QStringLiteral("OK")});
        QVERIFY(!m_window->OpenDocumentFile(m_folder->Path("missing.8Q")));
        QCOMPARE(answers.Count(), 1);
        QCOMPARE(answers.Seen()[0].icon, QMessageBox::Critical);
        QVERIFY(answers.Seen()[0].text.contains(QStringLiteral("missing.8Q")));
    }

    // A file that is there but cannot be read is reported with its own reason, whichever
    // way it is opened and in either language; never as a missing file.
    void openNamesTheRealReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("language");
        QTest::newRow("FIFO by File > Open") << "fifo"
                                             << "open"
                                             << "english";
        QTest::newRow("folder by File > Open") << "folder"
                                               << "open"
                                               << "english";
        QTest::newRow("symbolic link loop by File > Open") << "loop"
                                                           << "open"
                                                           << "english";
        QTest::newRow("FIFO dropped") << "fifo"
                                      << "drop"
                                      << "english";
        QTest::newRow("folder dropped, in Chinese") << "folder"
                                                    << "drop"
                                                    << "chinese";
        QTest::newRow("symbolic link loop from the recent list, in Chinese") << "loop"
                                                                             << "recent"
                                                                             << "chinese";
    }
    void openNamesTheRealReason() {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, language);
        m_folder->UseLanguage(language);
        const QString path = MakeUnreadable(kind);
        if (way == QLatin1String("recent")) {
            // The list is read when the window is made, so the entry is written to the store first
            // and the window is then built anew.
            QSettings(RecentFilesStore(), QSettings::IniFormat)
                .setValue(QStringLiteral("Recent File List/File1"), path);
            MakeWindow();
            QCOMPARE(m_window->RecentFiles(), QStringList{path});
        }
        test::BoxAnswerer answers({QStringLiteral("OK")});
        if (way == QLatin1String("open")) {
            m_nextFileName = path;
            m_window->FileOpen();
        } else if (way == QLatin1String("drop")) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at(100, 100);
            // A drop is preceded by a drag entering the window, so both events are sent in that
            // order, as the window system would do it.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_window.get(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_window.get(), &drop);
        } else {
            m_window->Action(kCmdFileRecent)->trigger();
        }
        // Polled and not compared at once, so that a way that opens the file after its event has
        // returned is covered too.
        QTRY_COMPARE(answers.Count(), 1);
        const test::SeenBox& box = answers.Seen()[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Lookup("IDS_ERROR_OPENFILE") + ReasonFor(kind, path));
        QVERIFY2(!box.text.contains(QStringLiteral("no such file"), Qt::CaseInsensitive),
                 qPrintable(box.text));
        QVERIFY(DocPath().isEmpty());
        // For the recent list this says more than for the other ways: the entry was there before,
        // so a file that fails to open is taken off the list.
        QVERIFY(m_window->RecentFiles().isEmpty());
    }

    void openOffersToSaveFirst() {
        const QString path = SavedFileWithChannel5("five.8Q");
        tavrik::RawEdit(Doc())->SetSquelch(1);
        Doc().SetModifiedFlag(true);
        {
            test::BoxAnswerer answers({QStringLiteral("Cancel")});
            QVERIFY(!m_window->OpenDocumentFile(path));
            QCOMPARE(answers.Count(), 1);
            QCOMPARE(answers.Seen()[0].text, QStringLiteral("To save changes to Item?"));
        }
        QCOMPARE(Doc().Image().GetSquelch(), 1);
        QVERIFY(Doc().IsModified());
        {
            // No discards the changes and opens the file at once; there is no clear question as
            // there is for a new document.
            test::BoxAnswerer answers({QStringLiteral("&No")});
            QVERIFY(m_window->OpenDocumentFile(path));
            QCOMPARE(answers.Count(), 1);
        }
        QVERIFY(!Doc().Image().IsRxEmpty(5));
    }

    void recentListKeepsFourNewestFirst() {
        QStringList paths;
        // All files are written before the first is opened, because writing one ends with a new
        // empty document.
        for (int i = 0; i < 5; ++i) {
            paths << SavedFileWithChannel5(QStringLiteral("f%1.8Q").arg(i));
        }
        for (const QString& p : paths) {
            QVERIFY(m_window->OpenDocumentFile(p));
        }
        QVERIFY(m_window->OpenDocumentFile(paths[2]));
        // After the five openings the list is f4, f3, f2, f1, and f0 has dropped out. Opening f2
        // again moves it to the front without a second entry, which gives f2, f4, f3, f1. The
        // second entry is therefore f4.
        QCOMPARE(m_window->RecentFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
        // The second entry of the menu opens its file.
        m_window->Action(57617)->trigger();
        QCOMPARE(DocPath(), paths[4]);
    }

    void recentListLivesBesideTheUserSettingsAndIsCarriedOverOnce() {
        const QString store = RecentFilesStore();
        QCOMPARE(QFileInfo(store).absolutePath(),
                 QFileInfo(m_userSettings.path() + QStringLiteral("/tavrik")).absoluteFilePath());
        const QString first = SavedFileWithChannel5("old1.8Q");
        const QString second = SavedFileWithChannel5("old2.8Q");
        // The window goes before its store is removed, so that it cannot write the store again and
        // hide the former list from the next start.
        m_window.reset();
        QFile::remove(store);
        {
            // The block ends the life of the settings object and so writes the entries to disk
            // before the window reads them.
            QSettings former(QString::fromLatin1(kProfileKey), QApplication::applicationName());
            former.setValue(QStringLiteral("Recent File List/File1"), first);
            former.setValue(QStringLiteral("Recent File List/File2"), second);
        }
        MakeWindow();
        QCOMPARE(m_window->RecentFiles(), (QStringList{first, second}));
        QVERIFY(QFileInfo::exists(store));
        // Opening a file writes the new store only; the former list stays as it was.
        QVERIFY(m_window->OpenDocumentFile(second));
        QCOMPARE(m_window->RecentFiles(), (QStringList{second, first}));
        QCOMPARE(QSettings(QString::fromLatin1(kProfileKey), QApplication::applicationName())
                     .value(QStringLiteral("Recent File List/File1"))
                     .toString(),
                 first);
        // Once moved, a list the user emptied is not brought back by the next start.
        m_window.reset();
        {
            QSettings moved(store, QSettings::IniFormat);
            moved.remove(QStringLiteral("Recent File List"));
        }
        MakeWindow();
        QVERIFY(m_window->RecentFiles().isEmpty());
        // The store exists by now, even with its list removed, and that is what marks the move as
        // done. False says that nothing was carried over.
        QVERIFY(!CarryOverRecentFiles());
    }

    void droppedFileIsOpened() {
        const QString path = SavedFileWithChannel5("dropped.8Q");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        // A window system delivers a drop only where the drag was accepted. The events are sent by
        // hand here and would arrive anyway, so the acceptance has to be checked by itself.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
        QTRY_COMPARE(DocPath(), path);
        QVERIFY(!Doc().Image().IsRxEmpty(5));
    }

    // ---- Qt's temporaries beside the recent-file list

    void staleSettingsTemporariesAreRemoved_data() {
        // A file is removed when three things come together: its name is the store's name, a dot
        // and six letters or digits; it is a regular file; and it is old enough. The rows break
        // one condition at a time. The age limit lies between the 20 seconds that are spared and
        // the 120 that are not.
        QTest::addColumn<QString>("name");  // NAME: the store's own file name
        QTest::addColumn<QString>("kind");  // file, folder or link
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        QTest::newRow("killed save") << "NAME.AbC123"
                                     << "file" << 120 << true;
        QTest::newRow("letters only, an hour old") << "NAME.dDtCOA"
                                                   << "file" << 3600 << true;
        QTest::newRow("another copy saving now") << "NAME.AbC123"
                                                 << "file" << 20 << false;
        QTest::newRow("Qt's lock file") << "NAME.lock"
                                        << "file" << 120 << false;
        QTest::newRow("five characters") << "NAME.AbC12"
                                         << "file" << 120 << false;
        QTest::newRow("seven characters") << "NAME.AbC1234"
                                          << "file" << 120 << false;
        QTest::newRow("not letters and digits") << "NAME.AbC-12"
                                                << "file" << 120 << false;
        QTest::newRow("another store's") << "other.conf.AbC123"
                                         << "file" << 120 << false;
        QTest::newRow("the name inside another") << "xNAME.AbC123"
                                                 << "file" << 120 << false;
        QTest::newRow("a folder") << "NAME.AbC123"
                                  << "folder" << 120 << false;
        QTest::newRow("a symbolic link") << "NAME.AbC123"
                                         << "link" << 120 << false;
    }
    void staleSettingsTemporariesAreRemoved() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("tavrik.conf"));
        const QString target = folder.filePath(QStringLiteral("kept"));
        for (const QString& file : {store, target}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\n");
        }
        const QString path =
            folder.filePath(name.replace(QLatin1String("NAME"), QStringLiteral("tavrik.conf")));
        if (kind == QLatin1String("file")) {
            QVERIFY(QFile::copy(store, path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(QFile::link(target, path));
        }
        for (const QString& file : {store, target, path}) {
            // The store and the link's target are made an hour old, so their age does not protect
            // them. If they survive, it is because of their names, or because a link is not
            // followed.
            QVERIFY(AgeBy(file, file == path ? ageSeconds : 3600));
        }
        QCOMPARE(RemoveStaleSettingsTemporaries(store), removed ? 1 : 0);
        // exists() looks through a link to its target, so the link itself is asked for as well.
        // The count above and this check together show that the right file was removed, not just
        // some file.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFileInfo::exists(store));
        QVERIFY(QFileInfo::exists(target));
    }

    void windowRemovesStaleSettingsTemporariesOnceItIsUp() {
        const QString store = RecentFilesStore();
        // The test is about to put files next to the store. This makes sure that the store lies in
        // the temporary settings folder and not among the real settings of the person running the
        // tests.
        QVERIFY2(store.startsWith(m_userSettings.path()), qPrintable(store));
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        const QString stale = store + QStringLiteral(".AbC123");
        const QString fresh = store + QStringLiteral(".XyZ789");
        for (const QString& file : {stale, fresh}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(AgeBy(stale, 120));
        MakeWindow();
        // The removal happens some time after the window has appeared, so the test waits for it,
        // for 30 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stale), 30000);
        // Checked after the old file has gone, when the clean-up is known to have reached this
        // folder. Checked earlier, the new file would be there in any case.
        QVERIFY(QFileInfo::exists(fresh));
        // The settings folder outlives this test, so the file is removed by hand and does not turn
        // up in later ones.
        QFile::remove(fresh);
    }

    // ---- Closing

    void closeOffersToSave() {
        Doc().SetModifiedFlag(true);
        {
            test::BoxAnswerer answers({QStringLiteral("Cancel")});
            // close() returns false when the window refuses to close, which is what Cancel has to
            // bring about; the window then stays visible with its changes.
            QVERIFY(!m_window->close());
            QCOMPARE(answers.Count(), 1);
            QCOMPARE(answers.Seen()[0].buttons, (QStringList{"&No", "&Yes", "Cancel"}));
        }
        QVERIFY(m_window->isVisible());
        {
            test::BoxAnswerer answers({QStringLiteral("&No")});
            QVERIFY(m_window->close());
        }
        QVERIFY(!m_window->isVisible());
    }

    // ---- Start-up

    void fatalMessageIsAnErrorBoxWithTheProgramName() {
        test::BoxAnswerer answers({QStringLiteral("OK")});
        ShowFatalMessage(QStringLiteral("Can not find the file setting.ini!"));
        QCOMPARE(answers.Count(), 1);
        QCOMPARE(answers.Seen()[0].title, QApplication::applicationName());
        QCOMPARE(answers.Seen()[0].text, QStringLiteral("Can not find the file setting.ini!"));
        QCOMPARE(answers.Seen()[0].icon, QMessageBox::Critical);
    }

    void programNameDropsOnlyTheLastExtension() {
        // The name in the captions is the program file's name without its extension; a
        // renamed copy with dots in its name keeps all but the last part.
        const QString built = QStringLiteral(TAVRIK_BIN_DIR "/tavrik");
        if (!QFileInfo(built).isExecutable()) {
            QSKIP("the tavrik program is not built");
        }
        // A folder without setting.ini makes the program stop at once with a message that starts
        // with its name. That is the quickest way to see which name it has worked out.
        QTemporaryDir bin;
        QTemporaryDir empty;
        const QString program = bin.filePath(QStringLiteral("tavrik.test.bin"));
        QVERIFY(QFile::copy(built, program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(built)));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAVRIK_MESSAGE_TIMEOUT_MS"), QStringLiteral("50"));
        process.setProcessEnvironment(env);
        process.start(program, {QStringLiteral("--folder"), empty.path()});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        // From tavrik.test.bin the name tavrik.test remains. Cutting at the first dot would give
        // tavrik, and the text looked for would not be found.
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardError())
                    .contains(QStringLiteral("tavrik.test: Can not find the file setting.ini!")));
    }

    void startupOptions() {
        const StartupOptions o = ParseStartupOptions(
            {"--folder", "/tmp/x", "data.8Q", "--quit-after-first-paint", "other.8Q"});
        QCOMPARE(o.folder, QStringLiteral("/tmp/x"));
        // Two file names are given and the first one counts. The value after --folder belongs to
        // that option and is not taken for a file.
        QCOMPARE(o.file, QStringLiteral("data.8Q"));
        QVERIFY(o.quitAfterFirstPaint);
        QVERIFY(!ParseStartupOptions({}).quitAfterFirstPaint);
    }

    void programStartsAndEnds_data() {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no setting.ini") << false << "" << 1 << "Can not find the file setting.ini!";
        QTest::newRow("first frame") << true << "" << 0 << "";
        QTest::newRow("data file") << true << "five.8Q" << 0 << "";
        QTest::newRow("missing data file") << true << "missing.8Q" << 1 << "missing.8Q";
    }
    void programStartsAndEnds() {
        QFETCH(bool, withSettings);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString program = QStringLiteral(TAVRIK_BIN_DIR "/tavrik");
        if (!QFileInfo(program).isExecutable()) {
            QSKIP("the tavrik program is not built");
        }
        QTemporaryDir empty;
        const QString folder = withSettings ? m_folder->Folder() : empty.path();
        // Only this file is really written. For missing.8Q the path is passed on without a file
        // behind it, so the program has to end with code 1 and name the file.
        if (file == QStringLiteral("five.8Q")) {
            SavedFileWithChannel5(file);
        }
        QStringList args{QStringLiteral("--folder"), folder,
                         QStringLiteral("--quit-after-first-paint")};
        if (!file.isEmpty()) {
            args << m_folder->Path(file);
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAVRIK_MESSAGE_TIMEOUT_MS"), QStringLiteral("50"));
        // The program shares the settings folder of the tests, so its recent files go there and
        // not into the settings of the person running them.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_userSettings.path());
        process.setProcessEnvironment(env);
        process.start(program, args);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(message));
    }

    void commandLineFileNamesTheRealReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        QTest::newRow("FIFO") << "fifo"
                              << "english";
        QTest::newRow("folder") << "folder"
                                << "english";
        QTest::newRow("symbolic link loop") << "loop"
                                            << "english";
        QTest::newRow("FIFO, in Chinese") << "fifo"
                                          << "chinese";
    }
    void commandLineFileNamesTheRealReason() {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        if (!ProgramBuilt()) {
            QSKIP("the tavrik program is not built");
        }
        // The language is set for two processes: the settings file tells the program, and
        // UseLanguage sets it for this test, whose Lookup and ReasonFor build the expected
        // message.
        m_folder->SetSetup("language", language.toLatin1());
        m_folder->UseLanguage(language);
        const QString path = MakeUnreadable(kind);
        const ProgramRun run = RunProgram({path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(Lookup("IDS_ERROR_OPENFILE") + ReasonFor(kind, path)),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("no such file"), Qt::CaseInsensitive),
                 qPrintable(run.err));
    }

    // ---- A look at the window (TAVRIK_SCREENSHOT_DIR=folder writes PNGs)

    void screenshots() {
        const QString dir = qEnvironmentVariable("TAVRIK_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("TAVRIK_SCREENSHOT_DIR not set");
        }
        // Channel 2 gets a value in several columns, so that the pictures show a filled row next
        // to the empty ones.
        tavrik::RawEdit(Doc())->SetFreqText(2, true, "145.12500");
        tavrik::RawEdit(Doc())->SetFreqText(2, false, "000.60000");
        tavrik::RawEdit(Doc())->SetShift(2, 1);
        tavrik::RawEdit(Doc())->SetToneCode(2, true, 12);
        tavrik::RawEdit(Doc())->SetName(2, NameBytes{0x0C, 0x0D, 0x0A, 0x01});
        for (const char* language : {"english", "chinese"}) {
            m_folder->UseLanguage(QString::fromLatin1(language));
            m_window->ApplyLanguage();
            // Gives the window time to lay itself out and paint in the new language before the
            // picture is taken.
            QTest::qWait(50);
            QVERIFY(m_window->grab().save(dir + QStringLiteral("/main-%1.png").arg(language)));
            m_window->resize(1200, 900);
            QTest::qWait(50);
            QVERIFY(
                m_window->grab().save(dir + QStringLiteral("/main-%1-large.png").arg(language)));
            m_window->resize(900, 800);
        }
        // An open cell editor over its cell.
        QTableView* table = m_window->View()->findChild<QTableView*>();
        // One column is edited by typing and the other through a list of tones, so both kinds of
        // editor are pictured.
        for (int column : {ChannelModel::kRxFreq, ChannelModel::kRxTone}) {
            const QModelIndex cell = table->model()->index(1, column);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(cell).center());
            QTest::qWait(50);
            QVERIFY(m_window->grab().save(dir + QStringLiteral("/editor-%1.png").arg(column)));
            // The open editor has the focus, so the key goes to it. Escape closes it without
            // storing anything, and the next click starts on a table that is not being edited.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
