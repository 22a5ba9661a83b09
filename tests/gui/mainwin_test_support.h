// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the main-window and channel-table tests: a program folder in a temporary
// directory (setting.ini and the language files of res/, plus any test files), and an
// answering machine for the modal message boxes the commands show.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "i18n/app_paths.h"

namespace tavrik::gui::test {

// A main window on an application context of its own, made before the window and ended
// after it, as the program makes them. The context is a base so that it is constructed
// before the window and destroyed after it.
struct OwnAppContext {
    AppContext app;
};
class AppWindow : private OwnAppContext, public MainWindow {
  public:
    AppWindow() : MainWindow(OwnAppContext::app) {}
};

// A program folder of its own for each test case, so that nothing a test writes leaks into
// the next one.
class ProgramFolder {
  public:
    ProgramFolder() {
        Copy("setting.ini");
        Copy("english.lang");
        Copy("chinese.lang");
        UseLanguage("english");
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Folder() const { return m_dir.path(); }

    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Read(const QString& name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Appends lines to the [setup] section of setting.ini (the copied file starts with it).
    void SetSetup(const QByteArray& key, const QByteArray& value) const {
        QByteArray ini = Read("setting.ini");
        QByteArray out;
        bool done = false;
        for (const QByteArray& line : ini.split('\n')) {
            if (line.trimmed().startsWith(key + "=")) {
                continue;
            }
            out += line + "\n";
            if (!done && line.trimmed() == "[setup]") {
                out += key + "=" + value + "\n";
                done = true;
            }
        }
        Write("setting.ini", out);
    }
    void UseLanguage(const QString& name) const {
        tavrik::SetProgramFolder(QFile::encodeName(m_dir.path()).toStdString());
        tavrik::SetLanguagePath(QFile::encodeName(Path(name + ".lang")).toStdString());
    }

  private:
    void Copy(const QString& name) const {
        const QString from = QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + name;
        QFile::remove(Path(name));
        QVERIFY2(QFile::copy(from, Path(name)), qPrintable(from));
        QFile(Path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QTemporaryDir m_dir;
};

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;  // sorted
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the message boxes that come up, in order, by clicking the button with the given
// text of each; records what every box showed. A box without that button is dismissed, and
// boxes beyond the answers are left open, so a test sees what came up instead of clicking
// blindly.
class BoxAnswerer : public QObject {
  public:
    explicit BoxAnswerer(QStringList answers) : m_answers(std::move(answers)) {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
        m_timer.start(5);
    }
    const std::vector<SeenBox>& Seen() const { return m_seen; }
    int Count() const { return static_cast<int>(m_seen.size()); }

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == m_last || m_answers.isEmpty() || !box->isVisible()) {
            return;
        }
        SeenBox seen{box->windowTitle(), box->text(), {}, box->icon()};
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == m_answers.constFirst()) {
                target = b;
            }
        }
        // The box orders its buttons by role; the test names them in any order.
        seen.buttons.sort();
        m_seen.push_back(seen);
        m_last = box;
        m_answers.removeFirst();
        if (target != nullptr) {
            target->click();
        } else {
            box->reject();
        }
    }

    QStringList m_answers;
    std::vector<SeenBox> m_seen;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

// Recent-file lists of the tests go to a folder of their own.
inline void RedirectUserSettings(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // The program's own files in the user's folder (the recent-file list, the column
    // widths) go there too, never into the settings of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

}  // namespace tavrik::gui::test
