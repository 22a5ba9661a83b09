// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the dialog tests: a shell around a document and a port, a program folder
// of its own, the virtual radio, and a catcher for the program's message boxes.
#pragma once

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "common/shell.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"

namespace tavrik::gui::testing {

class TestShell : public Shell {
  public:
    // The document and the port of an application context on SettingsPath(), as the
    // program makes them.
    TestShell() { m_app.Document().NewDocument(); }
    CTavrikDoc& Document() override { return m_app.Document(); }
    SerialPort& Port() override { return m_app.Port(); }
    QWidget* Window() override { return &m_window; }
    void ShowPort(int portNumber) override { shownPorts.push_back(portNumber); }
    void ApplyLanguage() override { ++applied; }

    std::vector<int> shownPorts;
    int applied = 0;

  private:
    AppContext m_app;
    QWidget m_window;
};

// A program folder in a temporary directory: setting.ini and language files.
class ProgramFolderFixture {
  public:
    ProgramFolderFixture() {
        SetProgramFolder(Path().toStdString());
        SetLanguagePath(File("english.lang").toStdString());
    }
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }
    void Write(const QString& name, const QByteArray& content) const {
        QFile f(File(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray Read(const QString& name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Inode and modification time: a rewrite with the same content still changes them.
    static std::pair<ino_t, long> Identity(const QString& path) {
        struct stat st {};
        ::stat(path.toLocal8Bit().constData(), &st);
        return {st.st_ino, static_cast<long>(st.st_mtim.tv_nsec) + st.st_mtim.tv_sec};
    }

  private:
    QTemporaryDir m_dir;
};

// The virtual radio on a pseudo-terminal; answering at once, or paced like the real line
// for a test that has to act in the middle of a transfer.
class Sim {
  public:
    explicit Sim(const QStringList& args, bool paced = false) {
        m_process.setProgram(QStringLiteral(TAVRIK_BIN_DIR "/tavrik-sim"));
        m_process.setArguments(paced ? args : QStringList{QStringLiteral("--no-pacing")} + args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(10000);
        }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Sim() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString Device() const { return m_device; }

  private:
    QProcess m_process;
    QString m_device;
};

// Answers the program's modal message boxes with their first button, keeping their texts.
class BoxCatcher : public QObject {
  public:
    BoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // The questions before a write are WriteAnswers' to answer.
                if (box != nullptr && box->isVisible() &&
                    !box->objectName().startsWith(QLatin1String("Write"))) {
                    texts.append(box->text());
                    captions.append(box->windowTitle());
                    box->buttons().first()->click();
                }
            }
        });
        m_timer.start(10);
    }
    QStringList texts;
    QStringList captions;

  private:
    QTimer m_timer;
};

// Answers the questions a write may ask (the boxes and the preview named "Write...") as
// they appear, with the button whose text is given for each name (without its '&'); a
// question without an answer is cancelled. Keeps what was asked, in order.
class WriteAnswers : public QObject {
  public:
    explicit WriteAnswers(std::initializer_list<std::pair<QString, QString>> answers = {})
        : m_answers(answers.begin(), answers.end()) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !w->objectName().startsWith(QLatin1String("Write")) ||
                    w->property("answered").toBool()) {
                    continue;
                }
                w->setProperty("answered", true);
                asked.append(w->objectName());
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    texts.append(box->text());
                    defaults.append(box->defaultButton() ? Plain(box->defaultButton()->text())
                                                         : QString());
                } else {
                    QStringList lines;
                    for (QListWidget* list : w->findChildren<QListWidget*>()) {
                        for (int i = 0; i < list->count(); ++i) {
                            lines.append(list->item(i)->text());
                        }
                    }
                    texts.append(lines.join('\n'));
                    defaults.append(QString());
                }
                const auto it = m_answers.find(w->objectName());
                const QString wanted =
                    it == m_answers.end() ? QStringLiteral("Cancel") : it->second;
                for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
                    if (Plain(button->text()) == wanted) {
                        QMetaObject::invokeMethod(button, &QAbstractButton::click,
                                                  Qt::QueuedConnection);
                        break;
                    }
                }
            }
        });
        m_timer.start(10);
    }
    QStringList asked;     // object names
    QStringList texts;     // a box's text, or a preview's lines joined by newlines
    QStringList defaults;  // a box's default button

  private:
    static QString Plain(QString text) { return text.remove(QLatin1Char('&')); }
    std::map<QString, QString> m_answers;
    QTimer m_timer;
};

template <typename T>
T* FindCtrl(QWidget* window, int id) {
    for (T* w : window->findChildren<T*>()) {
        if (CtrlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// A data file holding image, under the header the program writes.
inline QByteArray DataFile(const ImageBytes& image) {
    QByteArray bytes(kHeaderSize, '\0');
    const QByteArray header("VKL-8Q Radio Program data v1.11");
    bytes.replace(0, header.size(), header);
    bytes.append(reinterpret_cast<const char*>(image.data()), kImageSize);
    return bytes;
}

// The bytes of image that travel to and from the radio.
inline QByteArray RadioPart(const ImageBytes& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), kRadioBytes);
}

inline QByteArray StandardLanguage(const QByteArray& disp = "English") {
    return "[Face]\ndisp=" + disp +
           "\n[String]\n"
           "IDS_READDATA=Read data\nIDS_WRITEDATA=Write data\n"
           "IDS_PROMPT_READ=Reading\nIDS_PROMPT_WRITE=Writing\n"
           "IDS_PROMPT_READFAIL=Read failed\nIDS_PROMPT_WRITEFAIL=Write failed\n"
           "IDS_SEARCHCOMPORT=Searching\n"
           "IDS_ERROR=Error\nIDS_ERROR_PORTCONN=Cannot connect\nIDS_ERROR_TYPE=Wrong radio\n"
           "IDS_OFF=OFF\nIDS_WIDE=Wide\nIDS_NARROW=Narrow\nIDS_HIGH=High\nIDS_LOW=Low\n"
           "IDS_PROMPT=Tavrik\n"
           "[ChText]\n"
           "IDS_ChText0=CH\nIDS_ChText1=RxFreq\nIDS_ChText2=RxTone\nIDS_ChText3=TxFreq\n"
           "IDS_ChText4=TxTone\nIDS_ChText5=Band\nIDS_ChText6=Power\nIDS_ChText7=Name\n";
}

}  // namespace tavrik::gui::testing
