// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the Edit menu tests: a real main window on a program folder of its own, with
// the file dialogs answered by the test, and the ways a user reaches the channel table.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <functional>
#include <memory>

#include "../fixtures/raw_image.h"
#include "app/main_window.h"
#include "common/translate.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/tavrik_view.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "mainwin_test_support.h"

namespace tavrik::gui::test {

using Record = std::array<uint8_t, 16>;

inline Record RecordOf(const CTavrikDoc& doc, int n) {
    Record r;
    std::copy_n(doc.Image().begin() + 16 * n, 16, r.begin());
    return r;
}

// A CSV file under tests/fixtures/csv.
inline QString CsvFixture(const char* name) {
    return QStringLiteral(TAVRIK_SOURCE_DIR "/tests/fixtures/csv/") + QLatin1String(name);
}

// Key sequences from their portable texts, to compare with QAction::shortcuts().
inline QList<QKeySequence> Keys(const QStringList& texts) {
    QList<QKeySequence> list;
    for (const QString& t : texts) {
        list << QKeySequence(t);
    }
    return list;
}

inline QString Lookup(const char* key) {
    return QString::fromStdString(LookupText(key));
}

class EditWindow {
  public:
    EditWindow() {
        m_window = std::make_unique<AppWindow>();
        auto answer = [this](bool save, const QString& suggestion) {
            m_asked << QStringLiteral("%1 %2").arg(save ? "save" : "open", suggestion);
            return m_nextFile;
        };
        m_window->SetFileDialogHook(answer);
        m_window->SetCsvDialogHook(answer);
        m_window->SetPlacementHook([this] { return m_nextPlacement; });
        m_window->show();
        Reactivate();
    }
    // Offscreen, a closed dialog leaves no window active; shortcuts need one.
    void Reactivate() {
        m_window->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(m_window.get())); }();
    }
    ~EditWindow() {
        Doc().SetModifiedFlag(false);  // no save question on the way out
    }

    MainWindow& Window() { return *m_window; }
    CTavrikDoc& Doc() { return m_window->Document(); }
    ChannelTable* Table() { return m_window->View()->Table(); }
    QAction* Action(int command) { return m_window->Action(command); }

    // The file name the next file dialog answers with, and what the dialogs were asked.
    void AnswerFileDialog(const QString& path) { m_nextFile = path; }
    const QStringList& Asked() const { return m_asked; }
    // What the import's placement question answers next; nothing cancels.
    void AnswerPlacement(std::optional<ImportPlacement> placement) { m_nextPlacement = placement; }

    // A channel as the channel editors leave it, shown in the table.
    void Program(int n, const char* rx, const char* offset = "000.00000", int shift = 0,
                 int rxTone = 0, const char* name = "") {
        tavrik::RawEdit(Doc())->SetFreqText(n, true, rx);
        tavrik::RawEdit(Doc())->SetFreqText(n, false, offset);
        tavrik::RawEdit(Doc())->SetShift(n, shift);
        tavrik::RawEdit(Doc())->SetToneCode(n, true, rxTone);
        const NameBytes bytes = EncodeName(name);
        tavrik::RawEdit(Doc())->SetName(n, bytes);
        tavrik::RawEdit(Doc())->SetNamePresent(n, !DecodeName(bytes.data()).empty());
        Doc().RefreshViews();
    }

    QRect CellRect(int channel, int column) {
        const QModelIndex cell =
            Table()->model()->index(ChannelModel::RowOfChannel(channel), column);
        Table()->scrollTo(cell);
        return Table()->visualRect(cell);
    }
    // A click on the channel number of a row, as a user selects whole rows.
    void ClickNumber(int channel, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, modifiers,
                          CellRect(channel, ChannelModel::kNumber).center());
    }
    void ClickCell(int channel, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, modifiers,
                          CellRect(channel, column).center());
    }
    // A key typed where the keyboard focus is, so that shortcuts go the way they go for a
    // user.
    void Key(const QKeySequence& key) {
        const QKeyCombination k = key[0];
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Table();
        QTest::keyClick(target, k.key(), k.keyboardModifiers());
    }
    QString CellText(int channel, int column) {
        return Table()
            ->model()
            ->index(ChannelModel::RowOfChannel(channel), column)
            .data()
            .toString();
    }
    // The item as its menu shows it: its text, a tab, its shortcut.
    QString UndoText() { return ShownText(Action(kCmdEditUndo)); }
    QString RedoText() { return ShownText(Action(kCmdEditRedo)); }
    static QString ShownText(const QAction* item) {
        return item->text() + QLatin1Char('\t') +
               item->shortcut().toString(QKeySequence::NativeText);
    }

  private:
    std::unique_ptr<MainWindow> m_window;
    QString m_nextFile;
    QStringList m_asked;
    std::optional<ImportPlacement> m_nextPlacement = ImportPlacement::AtLocations();
};

// The set-up every Edit menu test class shares: user settings in a folder of their own for
// the whole run, and a fresh program folder and main window for each test function. The
// test class calls these from its initTestCase(), init() and cleanup() slots.
class EditFixture {
  protected:
    void RedirectSettings() { RedirectUserSettings(m_userSettings.path()); }
    // A test that writes into the program folder before the window reads it opens the
    // folder first; OpenWindow() opens one itself otherwise.
    void OpenFolder() { m_folder = std::make_unique<ProgramFolder>(); }
    void OpenWindow() {
        if (!m_folder) {
            OpenFolder();
        }
        m_win = std::make_unique<EditWindow>();
    }
    void CloseWindow() {
        m_win.reset();
        m_folder.reset();
    }

    EditWindow& W() { return *m_win; }
    CTavrikDoc& Doc() { return m_win->Doc(); }
    ProgramFolder& Folder() { return *m_folder; }

  private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<EditWindow> m_win;
    QTemporaryDir m_userSettings;
};

// The form control with this control id under root.
template <typename T>
T* Ctrl(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (CtrlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// Runs `handle` on the first modal dialog of type T that comes up, from the event loop of
// the command that opened it.
template <typename T>
void OnDialog(std::function<void(T*)> handle) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handle(dialog);
        }
    });
    timer->start(5);
}

}  // namespace tavrik::gui::test
