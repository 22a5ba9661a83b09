// SPDX-License-Identifier: GPL-3.0-or-later
// A small program around the settings editors: a document on a temporary setting.ini with
// three radio versions, a language file with short lists, and a Shell that refills the
// editors whenever the document asks its views to refresh.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "common/shell.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"

namespace settings_test {

// Entry 0: two bands 136-174 / 400-480 MHz; entry 1: one band 400-470 MHz; entry 2: one
// band 144-148 MHz (its bytes must not match entry 0's lower band, or it would win).
inline const char* kSettingIni =
    "[setup]\r\n"
    "name=1\r\n"
    "[ModelInfo]\r\n"
    "data0=6013401700400048\r\n"
    "Freq0=136-174/400-480MHz\r\n"
    "data1=0040004700000000\r\n"
    "Freq1=400-470MHz\r\n"
    "data2=4014801400000000\r\n"
    "Freq2=144-148MHz\r\n";

// RadiogramText lacks key 1 on purpose: the second header repeats the first.
inline const char* kLanguage =
    "[Face]\r\n"
    "disp=Test\r\n"
    "[String]\r\n"
    "IDS_OFF=Off\r\n"
    "IDS_LOW=Low\r\n"
    "IDS_HIGH=High\r\n"
    "IDS_NARROW=Narrow\r\n"
    "IDS_WIDE=Wide\r\n"
    "IDS_CONFIRM=Confirm\r\n"
    "IDS_CONFIRM_FREQ=Change the frequency range and clear all channels?\r\n"
    "[Resource]\r\n"
    "155=FM radio\r\n"
    "1050=Frequency\r\n"
    "[RadiogramText]\r\n"
    "IDS_RadiogramText0=Preset\r\n"
    "[ChannelFlag]\r\n"
    "0=Number\r\n"
    "1=Name\r\n"
    "[ScanMode]\r\n"
    "0=Time\r\n"
    "1=Carrier\r\n"
    "[BackLight]\r\n"
    "0=Off\r\n"
    "1=Auto\r\n"
    "2=On\r\n"
    "[ShowChannel]\r\n"
    "0=Frequency\r\n"
    "1=Channel\r\n"
    "[Step]\r\n"
    "0=5K\r\n"
    "1=6.25K\r\n"
    "2=10K\r\n"
    "3=12.5K\r\n"
    "4=25K\r\n"
    "5=50K\r\n";

inline void WriteFile(const QString& path, const char* text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

class TestShell : public tavrik::gui::Shell {
  public:
    TestShell() {
        m_doc.AddRefreshListener([this] {
            for (const auto& refill : m_refills) {
                refill();
            }
        });
        m_doc.NewDocument();
    }

    tavrik::CTavrikDoc& Document() override { return m_doc; }
    tavrik::SerialPort& Port() override { return m_app.Port(); }
    QWidget* Window() override { return &m_window; }
    void ShowPort(int) override {}
    void ApplyLanguage() override { m_doc.RefreshViews(); }

    // What the main window does on every refresh of the document's views.
    void OnRefresh(std::function<void()> refill) { m_refills.push_back(std::move(refill)); }

    // A new document of model table entry n, unmodified and without history.
    void NewModel(int n) {
        m_doc.NewDocument();
        if (n != 0) {
            m_doc.DeleteContents();
            m_doc.SelectModel(n);
            m_doc.SetModifiedFlag(false);
            m_doc.ClearHistory();
            m_doc.RefreshViews();
        }
    }

  private:
    // The program folder with its files, before the application context is made on it.
    static std::string PrepareFolder(const QTemporaryDir& dir) {
        const QString folder = dir.path();
        WriteFile(folder + "/setting.ini", kSettingIni);
        WriteFile(folder + "/test.lang", kLanguage);
        tavrik::SetProgramFolder(folder.toStdString());
        tavrik::SetLanguagePath((folder + "/test.lang").toStdString());
        return (folder + "/setting.ini").toStdString();
    }

    QTemporaryDir m_dir;
    tavrik::gui::AppContext m_app{PrepareFolder(m_dir)};

  public:
    // The application's document.
    tavrik::CTavrikDoc& m_doc = m_app.Document();

  private:
    QWidget m_window;
    std::vector<std::function<void()>> m_refills;
};

template <typename T>
T* Ctrl(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (tavrik::gui::CtrlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// Clicks the button with buttonText on the next modal box and reports the box's text.
// The box is looked for on a timer because it appears only inside the call that asks.
class BoxAnswer : public QObject {
  public:
    explicit BoxAnswer(QString buttonText) : m_button(std::move(buttonText)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) {
                return;
            }
            m_timer.stop();
            m_seen = true;
            m_title = box->windowTitle();
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                m_text = message->text();
            }
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                if (b->text() == m_button) {
                    b->click();
                    return;
                }
            }
            box->close();  // no such button: fail the test, do not hang it
        });
        m_timer.start(10);
    }
    bool Seen() const { return m_seen; }
    QString Title() const { return m_title; }
    QString Text() const { return m_text; }

  private:
    QString m_button;
    QTimer m_timer;
    bool m_seen = false;
    QString m_title;
    QString m_text;
};

// The image with every byte that differs from before listed as offset: old -> new.
inline QString ImageDiff(const tavrik::ImageBytes& before, const tavrik::ImageBytes& after) {
    QString diff;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            diff += QString::asprintf("0x%03zX: %02X->%02X ", i, before[i], after[i]);
        }
    }
    return diff;
}

}  // namespace settings_test
