// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/transfer_records.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMetaObject>
#include <QStatusBar>
#include <ctime>

#include "common/message_box.h"
#include "common/shell.h"
#include "exchange/backups.h"
#include "exchange/file_care.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "link/trace_log.h"
#include "util/file_io.h"

namespace tavrik::gui {
namespace {

// Keeps one process-wide trace that a serial port records into between BeginTransferTrace and
// EndTransferTrace, and that SaveTransferLog later reads as text and writes to a file. Backups
// take a separate path: StoreTransferBackup hands an image to the backup store on the calling
// thread, while BackupPruner clears old ones on a worker thread. Failures to store or prune end as
// a passing message in the status bar; a failed log save raises an error box instead.
constexpr int kStatusMessageMs = 15000;

// Built on first use and kept until the program ends, so a log can still be saved after the dialog
// that ran the transfer is gone.
TraceLog& Trace() {
    static TraceLog trace;
    return trace;
}

// A window that is not a QMainWindow gets no message at all: the text is dropped silently.
void ShowInStatusBar(QWidget* window, const QString& text) {
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->statusBar()->showMessage(text, kStatusMessageMs);
    }
}

}  // namespace

void BeginTransferTrace(SerialPort& port) {
    // Detached before the trace is reopened, so the port does not point at a trace being reset. If
    // opening fails it stays detached, and the transfer runs without a trace.
    port.SetTrace(nullptr);
    if (Trace().OpenInMemory()) {
        port.SetTrace(&Trace());
    }
}

void EndTransferTrace(SerialPort& port) {
    port.SetTrace(nullptr);
    Trace().Close();
}

std::string LastTransferTrace() {
    return Trace().Contents();
}

void StoreTransferBackup(Shell& shell, const ImageBytes& image, bool isRead,
                         const std::string& port) {
    const auto stored =
        backups::Store(shell.Document().Header(), image,
                       isRead ? backups::Direction::Read : backups::Direction::Write, port);
    if (!stored) {
        ShowInStatusBar(shell.Window(),
                        Text("IDS_BACKUP_FAILED", "The backup could not be stored: %1")
                            .arg(QString::fromStdString(ErrorText(stored.error()))));
    }
}

BackupPruner::~BackupPruner() {
    // Destroying a std::thread that is still joinable terminates the program. When Start never
    // launched one, there is nothing to wait for.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void BackupPruner::Start(std::vector<std::string> leftoverFolders) {
    if (m_started || m_window == nullptr) {
        return;
    }
    m_started = true;
    // The thread has its own copies of what it needs; it reaches the window only by an
    // event, which the window, alive until the thread has been waited for, receives on its
    // own thread or drops with itself.
    m_thread = std::thread([window = m_window, folder = backups::DefaultFolder(),
                            now = std::time(nullptr), leftovers = std::move(leftoverFolders)] {
        // Runs before the pruning, so the early return below cannot skip it.
        RemoveSaveLeftovers(leftovers);
        const backups::PruneResult pruned = backups::Prune(now, backups::kKeepDays, folder);
        if (pruned.failures.empty()) {
            return;
        }
        // Widgets may be touched only on their own thread, hence the queued call. Of several
        // failures only the first is shown.
        QMetaObject::invokeMethod(
            window,
            [window, failure = pruned.failures.front()] {
                ShowInStatusBar(window, Text("IDS_BACKUP_PRUNE_FAILED",
                                             "An old backup could not be "
                                             "removed: %1")
                                            .arg(QString::fromStdString(ErrorText(failure))));
            },
            Qt::QueuedConnection);
    });
}

void SaveTransferLog(Shell& shell, const QString& fileName) {
    QWidget* window = shell.Window();
    // Fetched before the file question, so an empty trace ends in the message and no file name is
    // asked for.
    const std::string trace = LastTransferTrace();
    if (trace.empty()) {
        ShowError(window,
                  Text("IDS_TRACE_NONE", "No transfer has been made since the program started."),
                  Text("IDS_PROMPT"));
        return;
    }
    const QString path =
        !fileName.isEmpty()
            ? fileName
            : QFileDialog::getSaveFileName(window, Text("IDS_TRACE_SAVE", "Save transfer log"),
                                           QStringLiteral("tavrik-transfer-log.txt"),
                                           QStringLiteral("Text (*.txt);;* (*)"));
    // The user closed the file dialog without choosing; nothing is written and nothing is
    // reported.
    if (path.isEmpty()) {
        return;
    }
    const Status written = file_io::ReplaceFile(QFile::encodeName(path).toStdString(), trace);
    if (!written) {
        ShowError(window,
                  Text("IDS_TRACE_SAVE_FAILED", "The transfer log could not be saved:\n%1")
                      .arg(QString::fromStdString(ErrorText(written.error()))),
                  Text("IDS_ERROR"));
    }
}

}  // namespace tavrik::gui
