// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program: the program folder, setting.ini, the language, the main window
// and a data file named on the command line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>

#include "i18n/user_settings.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"

class QRect;
class QSize;
class QWidget;

namespace tavrik::gui {

class MainWindow;

// What lives for the whole run of the program: the single document and the one serial
// port. It is made before the main window and ends after it, so that the widgets, which
// hold references into it and listen to the document, are all gone before the document
// is.
class AppContext {
  public:
    // On the setting.ini of SettingsPath() as it is set now.
    AppContext();
    explicit AppContext(const std::string& settingsPath);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    CTavrikDoc& Document() { return m_doc; }
    SerialPort& Port() { return m_port; }

  private:
    CTavrikDoc m_doc;
    SerialPort m_port;
};

struct StartupOptions {
    QString folder;                    // --folder DIR: in place of the executable's folder
    QString file;                      // a data file to open
    bool quitAfterFirstPaint = false;  // --quit-after-first-paint: for start-up measurements
};

// Runs an action from the event loop once the window it watches has painted its first
// frame: for what the user need not wait for before the window shows.
class AfterFirstPaint : public QObject {
  public:
    explicit AfterFirstPaint(std::function<void()> action) : m_action(std::move(action)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> m_action;
    bool m_done = false;
};

// Quits the event loop once the window it watches has painted its first frame (start-up
// measurements of the program and of the bare window they are compared with).
class FirstPaintQuitter : public AfterFirstPaint {
  public:
    FirstPaintQuitter();
};

// What the command line asks for: run the window, or print the help or the version and
// end, or end with a usage error.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    StartupOptions options;
    QString text;  // the help text, the version line, or the error message
};

// tavrik [--folder DIR] [FILE.8Q], --help, --version; arguments after the program name.
// An option that is not one of these is an error, never a file name; so is a second file.
// Options of the window system (-platform, -style, ...) are removed by QApplication
// before this sees the arguments.
CommandLine ParseCommandLine(const QStringList& arguments);

// The options of ParseCommandLine, whatever else it found.
StartupOptions ParseStartupOptions(const QStringList& arguments);

// The main window's first place on a screen whose usable area (without panels and docks)
// is available: the preferred size, cut to that area less room for the window manager's
// frame, never below minimum, centred in the area.
QRect FirstWindowGeometry(const QRect& available, const QSize& preferred, const QSize& minimum);

// Puts the window where the user left it ([window] geometry of the user's own settings),
// or by FirstWindowGeometry on the screen it opens on. Call before show().
void PlaceMainWindow(QWidget& window);

// Keeps the window's size and place in the user's own settings, never in the shipped file.
tavrik::settings::WriteResult RememberWindowPlace(const QWidget& window);

// A message that ends the program, shown before (or instead of) the main window. When the
// environment variable TAVRIK_MESSAGE_TIMEOUT_MS holds a number, the box closes itself
// after that many milliseconds, so that unattended runs cannot hang on it.
void ShowFatalMessage(const QString& text);
// The same for a warning after which the program goes on.
void ShowStartupWarning(const QString& text);

// Does once, ahead of time, what the first switch to the other language would pay for: the
// other language file is read into the profile cache, and text in its script is laid out
// and drawn with the window's font, so that the fallback font it needs (a CJK font for
// Chinese) is found and opened; the window's grid measures the texts it will fit its
// columns to. For the idle moment after the first frame.
void WarmOtherLanguage(MainWindow& window);

// The whole program; returns the process exit code.
int RunApplication(int argc, char** argv);

}  // namespace tavrik::gui
