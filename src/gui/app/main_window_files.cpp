// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>

#include "app/edit_commands.h"
#include "app/main_window_parts.h"
#include "common/message_box.h"
#include "dialogs/dialogs.h"
#include "dialogs/import_placement.h"
#include "editor/tavrik_view.h"
#include "exchange/channel_csv.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

// The open or save dialog for one kind of file: saving starts at the suggested name,
// opening in the folder of the current document. Empty when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QString& filter, const QString& suffix,
                      const QString& suggestion, const QString& current) {
    QFileDialog dialog(parent);
    dialog.setNameFilter(filter);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(suggestion);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!current.isEmpty()) {
            dialog.setDirectory(QFileInfo(current).absolutePath());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

using window::LocalPath;
using window::LookupQ;

void MainWindow::FileNew() {
    m_view->CommitPendingEdit();
    if (!SaveModified()) {
        return;
    }
    // Cancel leaves the document exactly as it is.
    if (!AskOkCancel(this, LookupQ("IDS_WARN_CLEAR"), LookupQ("IDS_PROMPT"))) {
        return;
    }
    m_doc.NewDocument();
}

void MainWindow::FileOpen() {
    const QString path = AskFileName(false);
    if (!path.isEmpty()) {
        OpenDocumentFile(path);
    }
}

bool MainWindow::FileSave() {
    m_view->CommitPendingEdit();
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    if (path.isEmpty()) {
        const QString chosen = AskFileName(true);
        if (chosen.isEmpty()) {
            return false;
        }
        m_doc.PrepareSave();
        return StoreTo(chosen);
    }
    if (!AskOkCancel(this, LookupQ("IDS_WARN_SAVE") + path, LookupQ("IDS_PROMPT"))) {
        return false;
    }
    m_doc.PrepareSave();
    return StoreTo(path);
}

bool MainWindow::FileSaveAs() {
    m_view->CommitPendingEdit();
    const QString path = AskFileName(true);
    return !path.isEmpty() && StoreTo(path);
}

// Without the model table the limits are a guess (100 to 520 MHz), so a list from outside
// could put frequencies into the file that its radio cannot use.
bool MainWindow::RefusedWithoutModelTable() {
    const Status table = settings::CheckModelTable(m_doc.SettingsPath());
    if (!table) {
        ShowWarning(this, QString::fromStdString(ErrorText(table.error())), "tavrikNoModelTable");
    }
    return !table;
}

bool MainWindow::FileImportChannels() {
    m_view->CommitPendingEdit();
    if (RefusedWithoutModelTable()) {
        return false;
    }
    const QString path = AskCsvFileName(false);
    if (path.isEmpty()) {
        return false;
    }
    const std::optional<ImportPlacement> placement =
        m_placementDialog ? m_placementDialog() : AskImportPlacement(this, m_doc.Image());
    if (!placement) {
        return false;
    }
    const Result<ImportReport> imported = ImportChannelsCsvFile(m_doc, LocalPath(path), *placement);
    if (!imported) {
        ShowFileError("IDS_ERROR_OPENFILE", imported.error());
        return false;
    }
    const ImportReport& report = imported.value();
    if (report.imported > 0) {
        m_doc.RefreshViews();
    }
    if (!report.issues.empty()) {
        ShowImportReport(this, report, "IDS_IMPORT_REPORT");
    }
    return report.imported > 0;
}

bool MainWindow::FileExportChannels() {
    m_view->CommitPendingEdit();
    QString path = AskCsvFileName(true);
    if (path.isEmpty()) {
        return false;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    // Written beside the target and renamed over it, so a failed export never leaves a
    // half-written file in place of a good one.
    if (const Status written = ExportChannelsCsvFile(m_doc, LocalPath(path)); !written) {
        ShowFileError("IDS_ERROR_SAVEFILE", written.error());
        return false;
    }
    return true;
}

QString MainWindow::AskCsvFileName(bool save) {
    const QString current = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    const QString suggestion = current.isEmpty() ? QStringLiteral("channels.csv")
                                                 : QFileInfo(current).path() + QLatin1Char('/') +
                                                       QFileInfo(current).completeBaseName() +
                                                       QStringLiteral(".csv");
    if (m_csvDialog) {
        return m_csvDialog(save, suggestion);
    }
    return RunFileDialog(this, save, QString::fromLatin1(kCsvFilter), QStringLiteral("csv"),
                         suggestion, current);
}

bool MainWindow::OpenDocumentFile(const QString& path, Remember remember) {
    m_view->CommitPendingEdit();
    // A file that will be refused is found out before anything happens to the document the
    // user is working on: a mistaken open neither asks to save nor throws the work away.
    Status loaded;
    {
        CTavrikDoc probe(m_doc.SettingsPath());
        loaded = probe.LoadFile(LocalPath(path));
    }
    if (loaded) {
        if (!SaveModified()) {
            return false;
        }
        const TavrikView::FillHold hold(*m_view);
        m_doc.NewDocument();
        loaded = m_doc.LoadFile(LocalPath(path));
    }
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    if (!loaded) {
        // A file that is not a data file gets the program's own warning; a file that cannot
        // be read at all is reported with the system's reason and leaves the recent list.
        if (loaded.error().code == ErrorCode::BadContent) {
            ShowError(this,
                      LookupQ("IDS_WARN_LOAD") + QStringLiteral("\n\n") +
                          QString::fromStdString(ErrorText(loaded.error())),
                      QApplication::applicationName());
        } else {
            RemoveRecentFile(path);
            ShowFileError("IDS_ERROR_OPENFILE", loaded.error());
        }
        return false;
    }
    if (remember == Remember::AfterFirstPaint && !m_firstFrameShown) {
        m_rememberAfterFirstPaint = path;
    } else {
        AddRecentFile(path);
    }
    return true;
}

bool MainWindow::OpenAsUntitled(const QString& path) {
    m_view->CommitPendingEdit();
    CTavrikDoc backup(m_doc.SettingsPath());
    if (const Status loaded = backup.LoadFile(LocalPath(path)); !loaded) {
        ShowFileError("IDS_ERROR_OPENFILE", loaded.error());
        return false;
    }
    if (!SaveModified()) {
        return false;
    }
    m_doc.NewDocument();
    m_doc.ReplaceImage(backup.Image().Bytes());
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    ApplyLanguage();
    return true;
}

void MainWindow::ShowFileError(const char* headlineKey, const Error& error) {
    ShowError(this, LookupQ(headlineKey) + QString::fromStdString(ErrorText(error)),
              QApplication::applicationName());
}

bool MainWindow::SaveModified() {
    if (!m_doc.IsModified()) {
        return true;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    switch (AskSaveChanges(this, path)) {
        case 1:
            // Saving from the question stores at once, or asks for a name first.
            return path.isEmpty() ? FileSaveAs() : StoreTo(path);
        case 0:
            return true;
        default:
            return false;
    }
}

bool MainWindow::StoreTo(const QString& path) {
    if (const Status stored = m_doc.StoreFile(LocalPath(path)); !stored) {
        ShowFileError("IDS_ERROR_SAVEFILE", stored.error());
        return false;
    }
    AddRecentFile(path);
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    return true;
}

QString MainWindow::AskFileName(bool save) {
    const QString current = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    const QString suggestion = current.isEmpty() ? QStringLiteral("Item.8Q") : current;
    // Only a name typed for saving gets the extension; the document's own path, wherever
    // it came from, is saved to exactly as it is.
    auto withSuffix = [save](QString name) {
        if (save && !name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
            name += QStringLiteral(".8Q");
        }
        return name;
    };
    if (m_fileDialog) {
        return withSuffix(m_fileDialog(save, suggestion));
    }
    return withSuffix(RunFileDialog(this, save, QString::fromLatin1(kFileFilter),
                                    QStringLiteral("8Q"), suggestion, current));
}

// ---- Dropped files

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            // Not inside the drop: the questions and messages of the open would hold up the
            // program the file came from.
            const QString path = url.toLocalFile();
            QTimer::singleShot(0, this, [this, path] { OpenDocumentFile(path); });
            return;
        }
    }
}

}  // namespace tavrik::gui
