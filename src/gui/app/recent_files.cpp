// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

constexpr const char* kRecentGroup = "Recent File List";
// A save of the store leaves its temporary file for moments; one older than this belongs
// to a save that was killed.
constexpr qint64 kStaleTemporarySeconds = 60;
constexpr const char* kStoreName = "recent-files.conf";

// The list's file as earlier versions kept it, in a folder of its own beside the user's
// settings.
QString FormerStore() {
    return QSettings(QString::fromLatin1(kProfileKey), QApplication::applicationName()).fileName();
}

QSettings OpenStore() {
    return QSettings(RecentFilesStore(), QSettings::IniFormat);
}

QStringList ReadList(QSettings& settings) {
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    QStringList files;
    for (int i = 1; i <= MainWindow::kRecentFileCount; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) {
            files << file;
        }
    }
    settings.endGroup();
    return files;
}

}  // namespace

using window::kCommandProperty;

QString RecentFilesStore() {
    const std::string folder = settings::UserConfigFolder();
    if (folder.empty()) {
        return FormerStore();  // no folder of the user's to be found: where it always was
    }
    return QFile::decodeName(QByteArray::fromStdString(folder)) + QLatin1Char('/') +
           QLatin1String(kStoreName);
}

bool CarryOverRecentFiles() {
    const QString store = RecentFilesStore();
    const QString former = FormerStore();
    // The new store's existence is the mark that the list has moved: a list emptied since
    // then is not brought back. The old file stays for an older copy of the program.
    if (store == former || QFileInfo::exists(store) || !QFileInfo::exists(former)) {
        return false;
    }
    QSettings old(former, QSettings::IniFormat);
    const QStringList files = ReadList(old);
    if (files.isEmpty()) {
        return false;
    }
    QSettings settings = OpenStore();
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    for (int i = 0; i < files.size(); ++i) {
        settings.setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
    }
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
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
    QSettings settings = OpenStore();
    return ReadList(settings);
}

void MainWindow::WriteRecentFiles(const QStringList& files) {
    QSettings settings = OpenStore();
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
