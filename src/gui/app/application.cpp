// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "common/chinese_font.h"
#include "common/language_choice.h"
#include "common/message_box.h"
#include "common/program_icon.h"
#include "dialogs/settings_write.h"
#include "editor/channel_table.h"
#include "editor/tavrik_view.h"
#include "exchange/file_care.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "version.h"

namespace tavrik::gui {

AppContext::AppContext() : AppContext(SettingsPath()) {}

AppContext::AppContext(const std::string& settingsPath) : m_doc(settingsPath) {
    m_port.SetSettingsPath(settingsPath);
}

AppContext::~AppContext() {
    // Whatever a transfer or the port dialog left open.
    m_port.Close();
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_done) {
        m_done = true;
        // Dropped if this goes first.
        QTimer::singleShot(0, this, m_action);
    }
    return QObject::eventFilter(watched, event);
}

FirstPaintQuitter::FirstPaintQuitter() : AfterFirstPaint([] { QCoreApplication::quit(); }) {}

CommandLine ParseCommandLine(const QStringList& arguments) {
    const QString program = QStringLiteral("tavrik");
    QCommandLineParser parser;
    // "-h" and "-v" stay short options; a word after one dash is one option, not a row of
    // letters, so that "-folder" is reported as what it is.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Programming tool for the radio: reads and writes its memory over a "
                       "serial cable and edits it in data files (.8Q)."));
    // Not addHelpOption: its --help-all lists the window system's options through a path
    // that needs a running application.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Use DIR in place of the program's folder (setting.ini, language files)."),
        QStringLiteral("DIR"));
    parser.addOption(folder);
    QCommandLineOption quit(QStringLiteral("quit-after-first-paint"),
                            QStringLiteral("End once the window has been drawn (start-up "
                                           "measurements)."));
    quit.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quit);
    parser.addPositionalArgument(QStringLiteral("FILE.8Q"), QStringLiteral("A data file to open."),
                                 QStringLiteral("[FILE.8Q]"));

    CommandLine result;
    const bool parsed = parser.parse(QStringList(program) + arguments);
    result.options.folder = parser.value(folder);
    result.options.quitAfterFirstPaint = parser.isSet(quit);
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        result.options.file = files.constFirst();
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        // The parser names the running file, or nothing before the application object
        // exists; the usage line names the program as it is installed.
        const QString text = parser.helpText();
        result.text = QStringLiteral("Usage: %1 [options] [FILE.8Q]").arg(program) +
                      text.mid(std::max(0, int(text.indexOf(QLatin1Char('\n')))));
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text =
            program + QStringLiteral(" ") + QStringLiteral(TAVRIK_VERSION) + QLatin1Char('\n');
    } else if (!parsed) {
        result.action = CommandLine::Action::Fail;
        result.text = parser.errorText();
    } else if (files.size() > 1) {
        result.action = CommandLine::Action::Fail;
        result.text = QStringLiteral("only one data file can be opened at a time");
    }
    return result;
}

StartupOptions ParseStartupOptions(const QStringList& arguments) {
    return ParseCommandLine(arguments).options;
}

namespace {

// Help and version are printed before the window system is started, so that they work
// without a display; the error of an unknown option waits until QApplication has taken
// away the window system's own options.
bool PrintInformation(const CommandLine& command) {
    if (command.action != CommandLine::Action::ShowHelp &&
        command.action != CommandLine::Action::ShowVersion) {
        return false;
    }
    std::fputs(command.text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

}  // namespace

namespace {

// Title bar and borders that a window manager typically adds around the window.
constexpr QMargins kFrameAllowance(8, 40, 8, 8);
constexpr const char* kWindowSection = "window";
constexpr const char* kGeometryKey = "geometry";

}  // namespace

QRect FirstWindowGeometry(const QRect& available, const QSize& preferred, const QSize& minimum) {
    const QRect inner = available.marginsRemoved(kFrameAllowance);
    const QSize size = preferred.boundedTo(inner.size()).expandedTo(minimum);
    QRect geometry(QPoint(), size);
    geometry.moveCenter(inner.center());
    // A window larger than the area keeps its title bar on the screen.
    geometry.moveTop(std::max(geometry.top(), inner.top()));
    geometry.moveLeft(std::max(geometry.left(), inner.left()));
    return geometry;
}

void PlaceMainWindow(QWidget& window) {
    const QByteArray saved = QByteArray::fromBase64(QByteArray::fromStdString(
        tavrik::settings::ReadUserOnly(kWindowSection, kGeometryKey, "")));
    // restoreGeometry brings a window saved on a screen that is gone back onto this one.
    if (!saved.isEmpty() && window.restoreGeometry(saved)) {
        return;
    }
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The window's minimum is only asked for when its size does not fit the screen: the
    // layout pass it costs before show() is one that show() makes again, and a window that
    // fits is held at its minimum by its own layout anyway.
    const QSize room = available.marginsRemoved(kFrameAllowance).size();
    const bool fits = window.width() <= room.width() && window.height() <= room.height();
    const QRect geometry =
        FirstWindowGeometry(available, window.size(), fits ? QSize() : window.minimumSizeHint());
    window.resize(geometry.size());
    window.move(geometry.topLeft() - QPoint(kFrameAllowance.left(), kFrameAllowance.top()));
}

tavrik::settings::WriteResult RememberWindowPlace(const QWidget& window) {
    return tavrik::settings::WriteUserOnly(kWindowSection, kGeometryKey,
                                           window.saveGeometry().toBase64().toStdString());
}

namespace {

void ShowStartupMessage(QMessageBox::Icon icon, const QString& text, const char* objectName) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QApplication::applicationName()), qPrintable(text));
    UseProgramIcon();
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setObjectName(QString::fromLatin1(objectName));
    bool ok = false;
    const int timeoutMs = qEnvironmentVariableIntValue("TAVRIK_MESSAGE_TIMEOUT_MS", &ok);
    if (ok && timeoutMs >= 0) {
        QTimer::singleShot(timeoutMs, &box, &QMessageBox::reject);
    }
    box.exec();
}

// Whether a data file named on the command line can be read at all: the error of reading
// it, or success also for a file that is read but is no data file, which the window's open
// refuses with its own warning.
Status ReadableDataFile(const QString& path) {
    CTavrikDoc probe(SettingsPath());
    const Status loaded = probe.LoadFile(QFile::encodeName(path).toStdString());
    return loaded.ok() || loaded.error().code == ErrorCode::BadContent ? Status::Ok() : loaded;
}

}  // namespace

void ShowFatalMessage(const QString& text) {
    ShowStartupMessage(QMessageBox::Critical, text, "tavrikFatal");
}

void ShowStartupWarning(const QString& text) {
    ShowStartupMessage(QMessageBox::Warning, text, "tavrikStartupWarning");
}

void WarmOtherLanguage(MainWindow& window) {
    const bool chinese = LanguagePath() == LanguageFileFor("chinese");
    const std::string other = LanguageFileFor(chinese ? "english" : "chinese");
    // Every text of the other language, drawn once with the window's font: its fallback
    // font is found and opened, and its glyphs are in the cache the window paints from.
    QString texts;
    for (const std::string& section : profile::SectionNames(other)) {
        for (const std::string& key : profile::KeyNames(section, other)) {
            texts += QString::fromStdString(profile::ReadString(section, key, "", 4096, other));
        }
    }
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setFont(QApplication::font());
    painter.drawText(0, 8, texts);
    // The grid fits its columns to every text it shows at a switch; the file's values,
    // measured only when the grid was made, and the other language's words for its cells
    // are measured now.
    window.View()->Table()->MeasureAhead(ChannelTable::CellWordsIn(other));
}

namespace {

void NameApplication() {
    QApplication::setApplicationVersion(QStringLiteral(TAVRIK_VERSION));
    // Captions of the program's fatal and save messages carry the program's own name: the
    // file name without its last extension, so "tavrik.test.bin" is "tavrik.test".
    QApplication::setApplicationName(
        QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    QApplication::setOrganizationName(QString::fromLatin1(kProfileKey));
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVRIK_APP_ID));
}

// The program folder, its settings and the language; false when the start cannot go on.
bool PrepareSettingsAndLanguage(const StartupOptions& options) {
    const QString folder = options.folder.isEmpty() ? QString::fromStdString(DefaultProgramFolder())
                                                    : QDir(options.folder).absolutePath();
    SetProgramFolder(QFile::encodeName(folder).toStdString());
    if (!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(SettingsPath())))) {
        ShowFatalMessage(QStringLiteral("Can not find the file setting.ini!"));
        return false;
    }
    // Before the window is made, so that its texts come from the file that will be used.
    ChooseLanguageAtStartup();
    if (const QString warning = UseLanguageFile(LanguagePath()); !warning.isEmpty()) {
        ShowStartupWarning(warning);
    }
    if (const QString settings = SettingsStartupWarning(); !settings.isEmpty()) {
        ShowStartupWarning(settings);
    }
    if (const QString note = ChineseFontNoteOnce(LanguagePath()); !note.isEmpty()) {
        ShowStartupWarning(note);
    }
    return true;
}

// Before a file is opened: a save that a crash cut short is put right first. What killed
// saves left behind goes once the window is up.
void RecoverCutSavesAtStart() {
    QStringList notices;
    for (const Error& notice : RecoverCutSaves()) {
        notices << QString::fromStdString(ErrorText(notice));
    }
    if (!notices.isEmpty()) {
        ShowStartupWarning(notices.join(QLatin1Char('\n')));
    }
}

// The data file named on the command line, if any; false when it cannot be read, which
// ends the program as a failed start does, with the reason the command line gives too.
// One that is read but refused gets the window's own warning from the open.
bool OpenStartFile(MainWindow& window, const StartupOptions& options) {
    if (options.file.isEmpty()) {
        return true;
    }
    const QString path = QFileInfo(options.file).absoluteFilePath();
    if (const Status readable = ReadableDataFile(path); !readable) {
        ShowFatalMessage(Text("IDS_ERROR_OPENFILE") +
                         QString::fromStdString(ErrorText(readable.error())));
        return false;
    }
    window.OpenDocumentFile(path, MainWindow::Remember::AfterFirstPaint);
    return true;
}

void KeepWindowPlace(const QWidget& window) {
    const tavrik::settings::WriteResult saved = RememberWindowPlace(window);
    if (!saved.ok) {
        std::fprintf(stderr, "%s: the window's size and place could not be kept in %s: %s\n",
                     qPrintable(QApplication::applicationName()), saved.path.c_str(),
                     saved.reason.c_str());
    }
}

}  // namespace

int RunApplication(int argc, char** argv) {
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i) {
        rawArguments << QString::fromLocal8Bit(argv[i]);
    }
    if (PrintInformation(ParseCommandLine(rawArguments))) {
        return 0;
    }

    QApplication app(argc, argv);
    NameApplication();
    const CommandLine command = ParseCommandLine(QApplication::arguments().mid(1));
    if (command.action == CommandLine::Action::Fail) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                     qPrintable(QApplication::applicationName()), qPrintable(command.text),
                     qPrintable(QApplication::applicationName()));
        return 2;
    }
    const StartupOptions& options = command.options;
    if (!PrepareSettingsAndLanguage(options)) {
        return 1;
    }

    AppContext context;
    MainWindow window(context);
    RecoverCutSavesAtStart();
    if (!OpenStartFile(window, options)) {
        return 1;
    }
    // The desktop entry's icon for the windows and the task bar button. An X window system
    // takes every size of it from the program when it is set, which the first frame need
    // not wait for.
    AfterFirstPaint iconSetter(&UseProgramIcon);
    window.installEventFilter(&iconSetter);
    FirstPaintQuitter quitter;
    // A run that ends at its first frame has no language to switch to.
    AfterFirstPaint warmer([&window] { WarmOtherLanguage(window); });
    window.installEventFilter(options.quitAfterFirstPaint ? static_cast<QObject*>(&quitter)
                                                          : &warmer);
    PlaceMainWindow(window);
    window.show();
    const int status = app.exec();
    // A measurement run leaves the user's settings alone.
    if (!options.quitAfterFirstPaint) {
        KeepWindowPlace(window);
    }
    return status;
}

}  // namespace tavrik::gui
