#include "dialogs/transfer_records.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QStatusBar>

#include "common/message_box.h"
#include "common/shell.h"
#include "exchange/backups.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "link/trace_log.h"
#include "util/file_io.h"

namespace tavrik::gui {
namespace {

constexpr int kStatusMessageMs = 15000;

TraceLog& Trace() {
    static TraceLog trace;
    return trace;
}

void ShowInStatusBar(QWidget* window, const QString& text) {
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->statusBar()->showMessage(text, kStatusMessageMs);
    }
}

}  // namespace

void BeginTransferTrace(SerialPort& port) {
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

void StoreTransferBackup(Shell& shell, const ImageBytes& image, bool isRead) {
    const std::string port = "COM" + std::to_string(ConfiguredPortNumber(SettingsPath()));
    const auto stored =
        backups::Store(shell.Document().Header(), image,
                       isRead ? backups::Direction::Read : backups::Direction::Write, port);
    if (!stored) {
        ShowInStatusBar(shell.Window(),
                        Text("IDS_BACKUP_FAILED", "The backup could not be stored: %1")
                            .arg(QString::fromStdString(ErrorText(stored.error()))));
    }
}

void PruneBackupsAtStartup(QWidget* window) {
    const backups::PruneResult pruned = backups::Prune();
    if (!pruned.failures.empty()) {
        ShowInStatusBar(window, Text("IDS_BACKUP_PRUNE_FAILED",
                                     "An old backup could not be "
                                     "removed: %1")
                                    .arg(QString::fromStdString(pruned.failures.front())));
    }
}

void SaveTransferLog(Shell& shell, const QString& fileName) {
    QWidget* window = shell.Window();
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
