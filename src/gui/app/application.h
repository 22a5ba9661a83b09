// Start-up of the program: the program folder, setting.ini, the language, the main window
// and a data file named on the command line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tavrik::gui {

struct StartupOptions {
    QString folder;                    // --folder DIR: in place of the executable's folder
    QString file;                      // a data file to open
    bool quitAfterFirstPaint = false;  // --quit-after-first-paint: for start-up measurements
};

// Quits the event loop once the window it watches has painted its first frame (start-up
// measurements of the program and of the bare window they are compared with).
class FirstPaintQuitter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool m_done = false;
};

// Options from the arguments after the program name.
StartupOptions ParseStartupOptions(const QStringList& arguments);

// A message that ends the program, shown before (or instead of) the main window. When the
// environment variable TAVRIK_MESSAGE_TIMEOUT_MS holds a number, the box closes itself
// after that many milliseconds, so that unattended runs cannot hang on it.
void ShowFatalMessage(const QString& text);

// The whole program; returns the process exit code.
int RunApplication(int argc, char** argv);

}  // namespace tavrik::gui
