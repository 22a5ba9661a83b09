// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps of its transfers: the byte trace of the last one, in memory only,
// for Help > Save transfer log..., and a backup of the image after every successful read
// and write. Both are one-line hooks for the transfer dialog.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "image/codecs.h"

class QWidget;

namespace tavrik {
class SerialPort;
class TraceLog;
}  // namespace tavrik

namespace tavrik::gui {

class Shell;

// A new transfer starts: the trace of the previous one is dropped and port records into a
// fresh one.
void BeginTransferTrace(SerialPort& port);
// The transfer has ended and its port is closed: the trace is complete.
void EndTransferTrace(SerialPort& port);
// The trace of the last transfer, in the format of the command line's --trace; empty
// before the first transfer.
std::string LastTransferTrace();

// Stores image (the image read, or the image written) as a backup named after port (the
// port the radio answered on, "COM3"). A failure is shown in the window's status bar and
// changes nothing else.
void StoreTransferBackup(Shell& shell, const ImageBytes& image, bool isRead,
                         const std::string& port);

// Removes backups older than a year on a thread of its own: a year of a radio shop's
// backups is tens of thousands of files, which the window need not wait for. A failure is
// shown in the window's status bar. Destroying the pruner waits for the thread, so it must
// go before the window does.
class BackupPruner {
  public:
    explicit BackupPruner(QWidget* window) : m_window(window) {}
    ~BackupPruner();
    BackupPruner(const BackupPruner&) = delete;
    BackupPruner& operator=(const BackupPruner&) = delete;

    // Once; later calls do nothing. The same thread then removes the temporaries of killed
    // saves from leftoverFolders (see RemoveSaveLeftovers).
    void Start(std::vector<std::string> leftoverFolders = {});

  private:
    QWidget* m_window;
    bool m_started = false;
    std::thread m_thread;
};

// Help > Save transfer log...: asks for a file (fileName, when given, answers the question
// instead) and writes the last transfer's trace there.
void SaveTransferLog(Shell& shell, const QString& fileName = {});

}  // namespace tavrik::gui
