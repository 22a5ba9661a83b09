// SPDX-License-Identifier: GPL-3.0-or-later
// Key sequences a user types into the channel grid, sent to the real table of the main
// window, on a file with channels 1 to 10 partly programmed and channel 8 as the priority
// channel. The file is saved afterwards: its bytes must be the start file's with exactly
// the edits the keys stand for, and nothing else.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <climits>

#include "../fixtures/raw_image.h"
#include "edit_test_support.h"
#include "editor/cell_editors.h"
#include "image/codecs.h"

using namespace tavrik;
using namespace tavrik::gui;
using Col = ChannelModel::Column;

namespace {

using Edit = void (*)(RadioImage&);

// A key sequence from its start cell, the edits it must store and the cell it ends on
// (channel 0: not checked). A step is a key ("Ctrl+End"), typed text in quotes ("'88.5'"),
// "clip:TEXT" to put TEXT on the clipboard, or "menu:cut" for Edit > Cut.
struct KeyCase {
    const char* name;
    int channel;
    int column;
    std::vector<const char*> steps;
    Edit expected;
    int endChannel;
    int endColumn;
};

void Unchanged(RadioImage&) {}

// A channel emptied as the grid and the row commands empty one.
void Emptied(RadioImage& image, int n) {
    image.SetFreqText(n, true, "");
    image.SetFreqText(n, false, "");
    image.ResetRecordFields(n);
}

void NoName(RadioImage& image, int n) {
    image.SetName(n, EncodeName(""));
    image.SetNamePresent(n, 0);
}

int ToneCodeOf(const char* name) {
    for (int code = 1; code < kToneCodeCount; ++code) {
        if (ToneName(code) == name) {
            return code;
        }
    }
    return -1;
}

// Every key that moves the cell takes the selection along: Delete and the row commands act
// where the cursor is. Before, Ctrl with a moving key left the selection behind.
const KeyCase kSelectionCases[] = {
    {"Ctrl+End, Delete: channel 99, empty",
     1,
     Col::kRxFreq,
     {"Down", "Ctrl+End", "Del"},
     Unchanged,
     99,
     Col::kName},
    {"Ctrl+Up twice, Ctrl+Del: channel 1",
     1,
     Col::kRxFreq,
     {"Down", "Down", "End", "Ctrl+Up", "Ctrl+Up", "Ctrl+Del"},
     [](RadioImage& image) { Emptied(image, 1); },
     1,
     Col::kName},
    {"Ctrl+Right three times, Delete: a transmit tone",
     1,
     Col::kRxFreq,
     {"Down", "Ctrl+Right", "Ctrl+Right", "Ctrl+Right", "Del"},
     [](RadioImage& image) { image.SetToneCode(2, false, 0); },
     2,
     Col::kTxTone},
    {"Ctrl+Home, Edit > Cut: channel 1",
     5,
     Col::kRxFreq,
     {"Ctrl+Home", "menu:cut"},
     [](RadioImage& image) { Emptied(image, 1); },
     1,
     Col::kRxFreq},
    {"Ctrl+Shift+Up extends, Delete: three names",
     3,
     Col::kName,
     {"Ctrl+Shift+Up", "Ctrl+Shift+Up", "Del"},
     [](RadioImage& image) {
         for (int n : {1, 2, 3}) {
             NoName(image, n);
         }
     },
     1,
     Col::kName},
};

// Typing in a tone cell picks the tone the whole text names, however the list was opened.
const KeyCase kToneCases[] = {
    {"88.5",
     3,
     Col::kRxTone,
     {"'88.5'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("88.5")); },
     4,
     Col::kRxTone},
    {"123",
     3,
     Col::kRxTone,
     {"'123'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("123.0")); },
     4,
     Col::kRxTone},
    {"D754",
     3,
     Col::kRxTone,
     {"'D754'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("D754N")); },
     4,
     Col::kRxTone},
    {"151.4",
     3,
     Col::kRxTone,
     {"'151.4'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("151.4")); },
     4,
     Col::kRxTone},
    {"d023i in lower case",
     3,
     Col::kRxTone,
     {"'d023i'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("D023I")); },
     4,
     Col::kRxTone},
    {"88,5 with a comma",
     3,
     Col::kRxTone,
     {"'88,5'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("88.5")); },
     4,
     Col::kRxTone},
    {"Enter opens, then 151.4",
     3,
     Col::kRxTone,
     {"Return", "'151.4'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("151.4")); },
     4,
     Col::kRxTone},
    {"F2 opens, then D754",
     3,
     Col::kTxTone,
     {"F2", "'D754'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, false, ToneCodeOf("D754N")); },
     4,
     Col::kTxTone},
    {"Backspace mends a typo",
     3,
     Col::kRxTone,
     {"'88.6'", "Backspace", "'5'", "Return"},
     [](RadioImage& image) { image.SetToneCode(3, true, ToneCodeOf("88.5")); },
     4,
     Col::kRxTone},
    // No tone is 88.6: Enter picks nothing and the list stays open until Esc.
    {"88.6 stores nothing",
     3,
     Col::kRxTone,
     {"'88.6'", "Return", "Esc"},
     Unchanged,
     3,
     Col::kRxTone},
};

// Enter moves down from a list cell as from a text cell; Tab and Shift+Tab commit an open
// list and move across.
const KeyCase kListCases[] = {
    {"n Enter down the W/N column",
     1,
     Col::kBandwidth,
     {"'n'", "Return", "'n'", "Return", "'n'", "Return"},
     [](RadioImage& image) {
         for (int n : {1, 2, 3}) {
             image.SetWide(n, 0);
         }
     },
     4,
     Col::kBandwidth},
    {"l Tab on power",
     2,
     Col::kPower,
     {"'l'", "Tab"},
     [](RadioImage& image) { image.SetHighPower(2, 0); },
     2,
     Col::kName},
    {"100 Shift+Tab in a tone list",
     5,
     Col::kRxTone,
     {"'100'", "Shift+Tab"},
     [](RadioImage& image) { image.SetToneCode(5, true, ToneCodeOf("100.0")); },
     5,
     Col::kRxFreq},
    {"F2, Down, Tab",
     2,
     Col::kTxTone,
     {"F2", "Down", "Tab"},
     [](RadioImage& image) { image.SetToneCode(2, false, ToneCodeOf("100.0")); },
     2,
     Col::kBandwidth},
    {"Enter on a closed list, Enter",
     1,
     Col::kPower,
     {"Return", "Return"},
     Unchanged,
     2,
     Col::kPower},
};

// Frequencies and names typed after F2 or with a decimal comma.
const KeyCase kTextCases[] = {
    {"146,525 typed on an empty channel",
     4,
     Col::kRxFreq,
     {"'146,525'", "Return"},
     [](RadioImage& image) {
         image.SetFreqText(4, true, "146.52500");
         image.SetFreqText(4, false, "000.00000");
     },
     5,
     Col::kRxFreq},
    {"146,525 pasted after F2",
     7,
     Col::kRxFreq,
     {"clip:146,525", "F2", "Ctrl+V", "Return"},
     [](RadioImage& image) {
         image.SetFreqText(7, true, "146.52500");
         image.SetFreqText(7, false, "000.00000");
     },
     8,
     Col::kRxFreq},
    {"transmit 144,9",
     5,
     Col::kTxFreq,
     {"'144,9'", "Return"},
     [](RadioImage& image) { image.SetTransmitOffset(5, 14700000, 14490000); },
     6,
     Col::kTxFreq},
    {"F2 then a new frequency",
     2,
     Col::kRxFreq,
     {"F2", "'146.5'", "Return"},
     [](RadioImage& image) {
         image.SetFreqText(2, true, "146.50000");
         image.SetTransmitOffset(2, 14650000, 14490000);  // the transmit frequency stays
     },
     3,
     Col::kRxFreq},
    {"F2 then a new name",
     1,
     Col::kName,
     {"F2", "'base'", "Return"},
     [](RadioImage& image) { image.SetName(1, EncodeName("BASE")); },
     2,
     Col::kName},
};

}  // namespace

class EditGridKeysTest : public QObject, test::EditFixture {
    Q_OBJECT

    ChannelTable* Table() { return W().Table(); }
    QModelIndex Cell(int channel, int column) {
        return Table()->model()->index(ChannelModel::RowOfChannel(channel), column);
    }
    bool InSight(int channel, int column) {
        return Table()->visualRect(Cell(channel, column)).intersects(Table()->viewport()->rect());
    }
    void StartAt(int channel, int column) {
        Table()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Table()));
        Table()->selectionModel()->setCurrentIndex(Cell(channel, column),
                                                   QItemSelectionModel::ClearAndSelect);
    }
    // Where a user's next key goes: a dropped-down list, else the focused control.
    QWidget* KeyTarget() {
        if (auto* list = qobject_cast<QComboBox*>(Table()->OpenEditor());
            list != nullptr && list->view()->isVisible()) {
            return list->view();
        }
        if (QApplication::activeWindow() == nullptr) {
            // Offscreen, a closed drop-down leaves no window active; a desktop keeps it.
            W().Reactivate();
        }
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : Table();
    }
    // The typist's pause before a key (the release follows the press at once: a key that
    // closes an editor may delete the widget that had it).
    void Pause() {
        if (m_keyPause > 0) {
            QTest::qWait(m_keyPause);
        }
    }
    void Run(const std::vector<const char*>& steps) {
        for (const char* step : steps) {
            const QString s = QString::fromLatin1(step);
            if (s.startsWith(QLatin1Char('\''))) {
                for (QChar c : s.mid(1, s.size() - 2)) {
                    Pause();
                    QTest::keyClicks(KeyTarget(), QString(c));
                }
            } else if (s.startsWith(QLatin1String("clip:"))) {
                QApplication::clipboard()->setText(s.mid(5));
            } else if (s == QLatin1String("menu:cut")) {
                W().Action(kCmdEditCut)->trigger();
            } else {
                const QKeyCombination key = QKeySequence(s)[0];
                // Shift+Tab reaches a widget as Backtab.
                const Qt::Key code =
                    key.key() == Qt::Key_Tab && (key.keyboardModifiers() & Qt::ShiftModifier)
                        ? Qt::Key_Backtab
                        : key.key();
                Pause();
                QTest::keyClick(KeyTarget(), code, key.keyboardModifiers());
            }
        }
        QTRY_VERIFY(!Table()->IsEditing());
    }

    // Channels 1 to 10 partly programmed, priority on channel 8, saved and opened again.
    void OpenStartFile() {
        {
            RawEdit edit(Doc());
            RadioImage& image = edit.Image();
            const auto program = [&](int n, const char* rx, const char* offset, int shift,
                                     int rxTone, int txTone, int wide, int high, const char* name) {
                image.SetFreqText(n, true, rx);
                image.SetFreqText(n, false, offset);
                image.SetShift(n, shift);
                image.SetToneCode(n, true, rxTone);
                image.SetToneCode(n, false, txTone);
                image.SetWide(n, wide);
                image.SetHighPower(n, high);
                image.SetName(n, EncodeName(name));
                image.SetNamePresent(n, name[0] != '\0');
            };
            program(1, "145.00000", "000.00000", 0, 0, 0, 1, 1, "CALL");
            program(2, "145.50000", "000.60000", 1, ToneCodeOf("88.5"), ToneCodeOf("97.4"), 1, 1,
                    "RPT");
            program(3, "146.52000", "000.00000", 0, 0, 0, 1, 1, "SPX");
            program(5, "147.00000", "000.60000", 2, 0, ToneCodeOf("D023N"), 1, 0, "");
            program(6, "144.80000", "144.80000", 0, 0, 0, 1, 1, "RX");  // receive-only
            program(8, "146.00000", "000.00000", 0, 0, 0, 0, 1, "PRIO");
            program(10, "145.20000", "000.00000", 0, ToneCodeOf("D754I"), 0, 1, 0, "");
            image.SetPriorityChannel(8);
        }
        Doc().RefreshViews();
        const QString path = Folder().Path(QStringLiteral("channels.8Q"));
        W().AnswerFileDialog(path);
        QVERIFY(W().Window().FileSave());
        QVERIFY(W().Window().OpenDocumentFile(path));
        m_startFile = Folder().Read(QStringLiteral("channels.8Q"));
        QCOMPARE(m_startFile.size(), 4144);
        QCOMPARE(Doc().Image().GetPriorityChannel(), 8);
    }

    // Saves over the file and compares every byte with the start file and the edits.
    void SavedFileHolds(Edit edits) {
        ImageBytes start;
        std::copy(m_startFile.begin() + 48, m_startFile.end(), start.begin());
        RadioImage expected(start, Doc().Image().GetLimits());
        edits(expected);
        expected.UpdateImageIndexes();
        {
            test::BoxAnswerer boxes({"OK"});  // the question before a file is overwritten
            QVERIFY(W().Window().FileSave());
        }
        W().Reactivate();
        const QByteArray saved = Folder().Read(QStringLiteral("channels.8Q"));
        QCOMPARE(saved.size(), 4144);
        QCOMPARE(saved.left(48), m_startFile.left(48));
        QString diff;
        for (int i = 0; i < kImageSize; ++i) {
            const auto got = static_cast<uint8_t>(saved[48 + i]);
            if (got != expected.Bytes()[i]) {
                diff += QString::asprintf("0x%03X: %02X (want %02X) ", i, got, expected.Bytes()[i]);
            }
        }
        QCOMPARE(diff, QString());
    }

    void RunCase(const KeyCase& c) {
        StartAt(c.channel, c.column);
        Run(c.steps);
        if (c.endChannel != 0) {
            QCOMPARE(Table()->currentIndex(), Cell(c.endChannel, c.endColumn));
        }
        SavedFileHolds(c.expected);
    }

    template <size_t N>
    static void AddRows(const KeyCase (&cases)[N]) {
        QTest::addColumn<int>("which");
        for (size_t i = 0; i < N; ++i) {
            QTest::newRow(cases[i].name) << static_cast<int>(i);
        }
    }

    QByteArray m_startFile;
    int m_inputInterval = 0;
    int m_keyPause = 0;  // milliseconds before each key

  private slots:
    void initTestCase() {
        RedirectSettings();
        m_inputInterval = QApplication::keyboardInputInterval();
    }
    void init() {
        OpenWindow();
        OpenStartFile();
    }
    void cleanup() {
        QApplication::setKeyboardInputInterval(m_inputInterval);
        m_keyPause = 0;
        CloseWindow();
    }

    void commandsActWhereTheCursorIs_data() { AddRows(kSelectionCases); }
    void commandsActWhereTheCursorIs() {
        QFETCH(int, which);
        RunCase(kSelectionCases[which]);
    }

    // After any moving key, with or without Ctrl, the selection is the current cell alone;
    // with Shift it spans from where it began.
    void movingKeysTakeTheSelectionAlong_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDown"}) {
            QTest::newRow(key) << QString::fromLatin1(key);
            const QString withCtrl = QStringLiteral("Ctrl+") + QLatin1String(key);
            QTest::newRow(qPrintable(withCtrl)) << withCtrl;
        }
    }
    void movingKeysTakeTheSelectionAlong() {
        QFETCH(QString, key);
        StartAt(50, Col::kTxTone);
        Run({qPrintable(key)});
        QVERIFY(Table()->currentIndex() != Cell(50, Col::kTxTone));
        QCOMPARE(Table()->selectionModel()->selectedIndexes(),
                 QModelIndexList{Table()->currentIndex()});
        QVERIFY(InSight(ChannelModel::ChannelOfRow(Table()->currentIndex().row()),
                        Table()->currentIndex().column()));
    }
    void shiftExtendsTheSelection() {
        StartAt(97, Col::kRxTone);
        Run({"Ctrl+Shift+End"});
        QCOMPARE(Table()->currentIndex(), Cell(99, Col::kName));
        QModelIndexList selected = Table()->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end());
        QModelIndexList block;
        for (int n = 97; n <= 99; ++n) {
            for (int column = Col::kRxTone; column <= Col::kName; ++column) {
                block << Cell(n, column);
            }
        }
        std::sort(block.begin(), block.end());
        QCOMPARE(selected, block);
    }

    // A command whose selection was scrolled out of sight brings it back into view, so
    // that what it changes is seen.
    void commandsBringTheSelectionIntoView() {
        StartAt(2, Col::kName);
        QScrollBar* bar = Table()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(!InSight(2, Col::kName));
        Run({"Del"});
        QCOMPARE(W().CellText(2, Col::kName), QString());
        QVERIFY(InSight(2, Col::kName));

        bar->setValue(bar->maximum());
        QVERIFY(!InSight(2, Col::kName));
        W().Action(kCmdEditCopy)->trigger();
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("145.5")));
        QVERIFY(InSight(2, Col::kName));
    }

    // Qt's own list search starts afresh when more than keyboardInputInterval passed
    // between two keys. Keys far apart: an interval of 0 and a pause of 2 ms before each
    // key, longer on a slower machine, never shorter. Keys close together: the longest
    // interval. The tone stored is the same either way.
    void typedToneIsTheToneStored_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("apart");
        for (size_t i = 0; i < std::size(kToneCases); ++i) {
            QTest::addRow("%s, keys far apart", kToneCases[i].name) << static_cast<int>(i) << true;
            QTest::addRow("%s, keys close together", kToneCases[i].name)
                << static_cast<int>(i) << false;
        }
    }
    void typedToneIsTheToneStored() {
        QFETCH(int, which);
        QFETCH(bool, apart);
        QApplication::setKeyboardInputInterval(apart ? 0 : INT_MAX);
        m_keyPause = apart ? 2 : 0;
        RunCase(kToneCases[which]);
    }

    void listCellsCommitAndMoveOn_data() { AddRows(kListCases); }
    void listCellsCommitAndMoveOn() {
        QFETCH(int, which);
        RunCase(kListCases[which]);
    }

    void textCellsTakeWhatIsTyped_data() { AddRows(kTextCases); }
    void textCellsTakeWhatIsTyped() {
        QFETCH(int, which);
        RunCase(kTextCases[which]);
    }

    // The VFO fields and the find bar take a decimal comma as the grid's cells do.
    void otherFrequencyFieldsTakeADecimalComma() {
        StartAt(1, Col::kName);
        Run({"Ctrl+F", "'146,52'", "Return"});
        QCOMPARE(Table()->currentIndex(), Cell(3, Col::kRxFreq));
        Run({"Esc"});

        QLineEdit* rx = test::Ctrl<QLineEdit>(W().Window().View(), 1094);
        QVERIFY(rx != nullptr);
        rx->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rx));
        rx->selectAll();
        QTest::keyClicks(rx, QStringLiteral("145,5"));
        QCOMPARE(rx->text(), QStringLiteral("145.5"));
        QTest::keyClick(rx, Qt::Key_Tab);
        QTRY_COMPARE(rx->text(), QStringLiteral("145.50000"));
    }
};

QTEST_MAIN(EditGridKeysTest)
#include "edit_grid_keys_test.moc"
