// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/settings_write.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "common/message_box.h"
#include "i18n/language.h"

namespace tavrik::gui {

QString SettingsWriteMessage(const tavrik::settings::WriteResult& result) {
    // The path is bytes in the file system's encoding, so it is decoded as a file name, unlike the
    // reason below.
    const QString path =
        QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(result.path)));
    // Both values go into one arg() call: with two calls in a row, a path containing %2 would have
    // the reason put into it.
    return Text("IDS_ERROR_SETTINGS",
                "The setting could not be saved in %1:\n%2\nIt applies only until the program "
                "ends.")
        .arg(path, QString::fromStdString(result.reason));
}

bool ReportSettingsWrite(QWidget* parent, const tavrik::settings::WriteResult& result) {
    if (!result.ok) {
        ShowError(parent, SettingsWriteMessage(result), Text("IDS_ERROR"));
    }
    return result.ok;
}

// The line break stands between findings, so a single one has none after it.
QString SettingsStartupWarning() {
    QStringList lines;
    for (const Error& finding : tavrik::settings::StartupFindings()) {
        lines << QString::fromStdString(ErrorText(finding));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tavrik::gui
