#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

#include "app/main_window_parts.h"
#include "common/message_box.h"

namespace tavrik::gui {
namespace {

constexpr const char* kRecentGroup = "Recent File List";
// A save of the store leaves its temporary file for moments; one older than this belongs
// to a save that was killed.
constexpr qint64 kStaleTemporarySeconds = 60;

}  // namespace

using window::kCommandProperty;

QString RecentFilesStore() {
    return QSettings(QString::fromLatin1(kProfileKey), QApplication::applicationName()).fileName();
}

int RemoveStaleSettingsTemporaries(const QString& store) {
    const QFileInfo storeInfo(store);
    // QSaveFile's name for the new content: the file's name, a dot and six letters or digits.
    const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                           .arg(QRegularExpression::escape(storeInfo.fileName())));
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporarySeconds);
    int removed = 0;
    QDirIterator it(storeInfo.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isFile() && temporary.match(entry.fileName()).hasMatch() &&
            entry.lastModified().toUTC() < stale && QFile::remove(entry.filePath())) {
            ++removed;
        }
    }
    return removed;
}

QStringList MainWindow::RecentFiles() const {
    QSettings settings(QString::fromLatin1(kProfileKey), QApplication::applicationName());
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) {
            files << file;
        }
    }
    return files;
}

void MainWindow::WriteRecentFiles(const QStringList& files) {
    QSettings settings(QString::fromLatin1(kProfileKey), QApplication::applicationName());
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= files.size()) {
            settings.setValue(key, files[i - 1]);
        } else {
            settings.remove(key);
        }
    }
    settings.endGroup();
    settings.sync();
    UpdateRecentMenu();
}

void MainWindow::AddRecentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(full);
    files.prepend(full);
    WriteRecentFiles(files.mid(0, kRecentFileCount));
}

void MainWindow::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    if (files.removeAll(QFileInfo(path).absoluteFilePath()) > 0) {
        WriteRecentFiles(files);
    }
}

void MainWindow::UpdateRecentMenu() {
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        // Possibly the very item being triggered: it goes once the event loop is back, and
        // answers to no command number meanwhile.
        action->setProperty(kCommandProperty, QVariant());
        action->deleteLater();
    }
    m_recentActions.clear();
    const QStringList files = RecentFiles();
    if (files.isEmpty()) {
        auto* placeholder = new QAction(Text("IDS_RECENT_FILE", "Recent File"), this);
        placeholder->setProperty(kCommandProperty, static_cast<int>(kCmdFileRecent));
        placeholder->setData(static_cast<int>(kCmdFileRecent));
        placeholder->setEnabled(false);
        m_fileMenu->insertAction(m_recentAnchor, placeholder);
        m_recentActions.push_back(placeholder);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const int command = kCmdFileRecent + i;
        auto* action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), this);
        action->setProperty(kCommandProperty, command);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        m_fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.push_back(action);
    }
}

}  // namespace tavrik::gui
