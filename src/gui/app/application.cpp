#include "app/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"
#include "i18n/app_paths.h"

namespace tavrik::gui {

bool FirstPaintQuitter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_done) {
        m_done = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}

StartupOptions ParseStartupOptions(const QStringList& arguments) {
    StartupOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--folder") && i + 1 < arguments.size()) {
            options.folder = arguments[++i];
        } else if (a == QLatin1String("--quit-after-first-paint")) {
            options.quitAfterFirstPaint = true;
        } else if (!a.startsWith(QLatin1String("--")) && options.file.isEmpty()) {
            options.file = a;
        }
    }
    return options;
}

void ShowFatalMessage(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QApplication::applicationName()), qPrintable(text));
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                    QMessageBox::NoButton);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setObjectName(QStringLiteral("tavrikFatal"));
    bool ok = false;
    const int timeoutMs = qEnvironmentVariableIntValue("TAVRIK_MESSAGE_TIMEOUT_MS", &ok);
    if (ok && timeoutMs >= 0) {
        QTimer::singleShot(timeoutMs, &box, &QMessageBox::reject);
    }
    box.exec();
}

int RunApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    // Captions of the program's fatal and save messages carry the program's own name: the
    // file name without its last extension, so "tavrik.test.bin" is "tavrik.test".
    QApplication::setApplicationName(
        QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    QApplication::setOrganizationName(QString::fromLatin1(kProfileKey));

    const StartupOptions options = ParseStartupOptions(QApplication::arguments().mid(1));
    const QString folder = options.folder.isEmpty() ? QString::fromStdString(ExecutableFolder())
                                                    : QDir(options.folder).absolutePath();
    SetProgramFolder(QFile::encodeName(folder).toStdString());
    if (!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(SettingsPath())))) {
        ShowFatalMessage(QStringLiteral("Can not find the file setting.ini!"));
        return 1;
    }
    ChooseLanguageAtStartup();

    MainWindow window;
    if (!options.file.isEmpty()) {
        const QString path = QFileInfo(options.file).absoluteFilePath();
        if (!QFileInfo(path).isFile()) {
            // A named file that does not exist ends the program, as a failed start does.
            ShowFatalMessage(
                QStringLiteral("Cannot open %1: no such file").arg(QDir::toNativeSeparators(path)));
            return 1;
        }
        window.OpenDocumentFile(path);
    }
    FirstPaintQuitter quitter;
    if (options.quitAfterFirstPaint) {
        window.installEventFilter(&quitter);
    }
    window.show();
    return app.exec();
}

}  // namespace tavrik::gui
