// SPDX-License-Identifier: GPL-3.0-or-later
// What dialogs and panels need of the main window, so that they do not depend on it.
#pragma once

class QWidget;

namespace tavrik {
class CTavrikDoc;
class SerialPort;
}  // namespace tavrik

namespace tavrik::gui {

class Shell {
  public:
    virtual ~Shell() = default;
    virtual CTavrikDoc& Document() = 0;
    virtual SerialPort& Port() = 0;
    virtual QWidget* Window() = 0;
    // "COM%d" in the status bar.
    virtual void ShowPort(int portNumber) = 0;
    // Menu texts again, then the document's RefreshViews; a current language file that
    // cannot give the texts is first replaced by English, with a warning (UseLanguageFile).
    virtual void ApplyLanguage() = 0;
};

}  // namespace tavrik::gui
