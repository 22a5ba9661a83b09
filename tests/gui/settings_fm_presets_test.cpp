// SPDX-License-Identifier: GPL-3.0-or-later
// The FM presets dialog on a real document: the current frequency list, the preset grid
// and its in-place list, and that the choices reach the image on OK only, as one step.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <memory>

#include "../fixtures/raw_image.h"
#include "common/contrast.h"
#include "list_choice.h"
#include "settings/fm_preset_dialog.h"
#include "settings/settings_panels.h"
#include "settings_fixture.h"

using settings_test::Ctrl;
using settings_test::ImageDiff;
using settings_test::TestShell;
using tavrik::CTavrikDoc;
using tavrik::ImageBytes;
using tavrik::gui::CFmPresetDlg;

namespace {}  // namespace

class FmPresetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShell> m_shell;
    std::unique_ptr<CFmPresetDlg> m_dialog;

    CTavrikDoc& Doc() { return m_shell->m_doc; }
    QTableWidget* Grid() { return m_dialog->Grid(); }
    // Presets count from 1 while grid rows count from 0; column 1 holds the frequency text.
    QString Cell(int preset) { return Grid()->item(preset - 1, 1)->text(); }
    // Words lie high byte first: 0x01 followed by 0xAE gives 0x01AE, which is 430.
    int Word(int offset) { return Doc().Image()[offset] << 8 | Doc().Image()[offset + 1]; }

    void Open() {
        m_dialog = std::make_unique<CFmPresetDlg>(*m_shell);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Clicks the preset's cell and returns the in-place list that comes up over it.
    QComboBox* EditPreset(int preset) {
        // Returns null when no list with id 1048 comes up, so callers check the result before
        // using it. The click goes to the viewport because visualRect() gives viewport
        // coordinates.
        const QModelIndex index = Grid()->model()->index(preset - 1, 1);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(index).center());
        auto* list = qobject_cast<QComboBox*>(Grid()->indexWidget(index));
        return list && tavrik::gui::CtrlId(list) == 1048 ? list : nullptr;
    }

  private slots:
    // Runs before each test function and each data row, so an edited image never carries over to
    // the next case.
    void init() { m_shell = std::make_unique<TestShell>(); }
    void cleanup() {
        // The dialog holds on to the shell it was built with, so it goes first.
        m_dialog.reset();
        m_shell.reset();
    }

    void newDocumentShowsTheLowestFrequencyEverywhere() {
        Open();
        QComboBox* current = m_dialog->FrequencyList();
        QCOMPARE(tavrik::gui::CtrlId(current), 1051);
        QCOMPARE(current->count(), 431);
        QCOMPARE(current->itemText(1), QString("65M1"));
        QCOMPARE(current->itemText(430), QString("108M0"));
        QCOMPARE(current->currentText(), QString("65M0"));
        QCOMPARE(Grid()->rowCount(), 15);
        for (int k = 1; k <= 15; ++k) {
            QCOMPARE(Grid()->item(k - 1, 0)->text(), QString::number(k));
            QCOMPARE(Cell(k), QString("65M0"));
        }
        // The channel grid's sizes at the usual font; the number column as wide as its
        // header ("Preset" here) needs.
        QCOMPARE(Grid()->columnWidth(0),
                 std::max(40, Grid()->fontMetrics().horizontalAdvance("Preset") + 12));
        QCOMPARE(Grid()->columnWidth(1), 100);
        QCOMPARE(Grid()->rowHeight(0), 21);
        QCOMPARE(Grid()->horizontalHeader()->height(), 28);
        QVERIFY(!Doc().IsModified());
    }

    void translatedAsDialog155WithHeadersFromTheLanguageFile() {
        Open();
        QCOMPARE(m_dialog->windowTitle(), QString("FM radio"));
        QCOMPARE(Ctrl<QLabel>(m_dialog.get(), 1050)->text(), QString("Frequency"));
        // The test language file has no Resource entry 1, so the button shows a text that does not
        // come from that file.
        QCOMPARE(Ctrl<QPushButton>(m_dialog.get(), 1)->text(), QString::fromUtf8("确定"));
        // Key 1 is missing: the second header repeats the first.
        QCOMPARE(Grid()->horizontalHeaderItem(0)->text(), QString("Preset"));
        QCOMPARE(Grid()->horizontalHeaderItem(1)->text(), QString("Preset"));
    }

    void storedWordsShowAsListTextsOrBlank() {
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 2, 225);
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 3, 430);
        // 430 is the last valid index, so 431 is the first word that has to show blank.
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 4, 431);
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 5, 0xFFFF);
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kFrequencyBase, 1, 0xFFFF);
        Open();
        QCOMPARE(Cell(2), QString("87M5"));
        QCOMPARE(Cell(3), QString("108M0"));
        QCOMPARE(Cell(4), QString());
        QCOMPARE(Cell(5), QString());
        QCOMPARE(m_dialog->FrequencyList()->currentIndex(), -1);
    }

    // A frequency picked with the keyboard (Down Down, as a user moves through the list)
    // and preset 15 picked in its in-place list: shown at once, stored only by OK, as one
    // undo step named by what changed; every other way out leaves each byte as it was.
    void choicesAreStoredOnOkOnly_data() {
        QTest::addColumn<bool>("frequency");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("step");
        const QString both = "0x7CD: 00->02 0x7FC: 00->01 0x7FD: 00->AE ";
        QTest::newRow("frequency, OK") << true << false << "OK"
                                       << "0x7CD: 00->02 "
                                       << "Edit of FM frequency";
        QTest::newRow("preset, OK") << false << true << "OK"
                                    << "0x7FC: 00->01 0x7FD: 00->AE "
                                    << "Edit of FM preset 15";
        QTest::newRow("both, OK") << true << true << "OK" << both << "Edit of FM presets";
        QTest::newRow("both, Cancel") << true << true << "Cancel"
                                      << ""
                                      << "";
        QTest::newRow("both, Esc") << true << true << "Esc"
                                   << ""
                                   << "";
        QTest::newRow("both, close box") << true << true << "close"
                                         << ""
                                         << "";
        QTest::newRow("frequency, Esc") << true << false << "Esc"
                                        << ""
                                        << "";
    }
    void choicesAreStoredOnOkOnly() {
        QFETCH(bool, frequency);
        QFETCH(bool, preset);
        QFETCH(QString, end);
        QFETCH(QString, stored);
        QFETCH(QString, step);
        Open();
        const ImageBytes before = Doc().Image();
        QComboBox* current = m_dialog->FrequencyList();
        if (preset) {
            QComboBox* list = EditPreset(15);
            QVERIFY(list);
            QCOMPARE(list->currentText(), QString("65M0"));
            QTest::keyClick(list, Qt::Key_End);  // a choice in the list: 108M0
            QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(14, 1)));
            QCOMPARE(Cell(15), QString("108M0"));
        }
        if (frequency) {
            current->setFocus();
            QTest::keyClick(current, Qt::Key_Down);
            QTest::keyClick(current, Qt::Key_Down);
            QCOMPARE(current->currentText(), QString("65M2"));
        }
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());  // nothing before OK
        QVERIFY(!Doc().IsModified());

        if (end == "OK") {
            QTest::mouseClick(Ctrl<QPushButton>(m_dialog.get(), 1), Qt::LeftButton);
        } else if (end == "Cancel") {
            QTest::mouseClick(Ctrl<QPushButton>(m_dialog.get(), 2), Qt::LeftButton);
        } else if (end == "Esc") {
            QTest::keyClick(frequency ? static_cast<QWidget*>(current) : m_dialog.get(),
                            Qt::Key_Escape);
        } else {
            m_dialog->close();
        }
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(end == "OK" ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(ImageDiff(before, Doc().Image()), stored);
        QCOMPARE(Doc().IsModified(), !stored.isEmpty());
        QCOMPARE(QString::fromStdString(Doc().UndoName()), step);
        if (!stored.isEmpty()) {
            Doc().Undo();
            QCOMPARE(ImageDiff(before, Doc().Image()), QString());
            QVERIFY(!Doc().CanUndo());
        }
    }

    // OK with everything as it was shown stores nothing and makes no step.
    void okWithoutChangesIsNoStep() {
        Open();
        const ImageBytes before = Doc().Image();
        QVERIFY(EditPreset(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the word it held
        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(0, 1)));
        QTest::mouseClick(Ctrl<QPushButton>(m_dialog.get(), 1), Qt::LeftButton);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QVERIFY(!Doc().CanUndo());
        QVERIFY(!Doc().IsModified());
    }

    // Esc ends the edit with the word the cell showed, whatever the list had moved to;
    // a blank cell stays blank rather than taking the list's first item.
    void escapeKeepsTheStoredWord_data() {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("shown");
        // 40 steps of 0.1 MHz above 65.0 give 69M0.
        QTest::newRow("valid word") << 40 << "69M0";
        QTest::newRow("invalid word") << 0xFFFF << "";
    }
    void escapeKeepsTheStoredWord() {
        QFETCH(int, word);
        QFETCH(QString, shown);
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 3, word);
        Open();
        const ImageBytes before = Doc().Image();
        QComboBox* list = EditPreset(3);
        QVERIFY(list);
        QCOMPARE(list->currentText(), shown);
        {
            // Without the blocker the move to entry 300 would send change signals and could pass
            // for a choice. The braces end the blocking before Escape is sent.
            const QSignalBlocker block(list);  // the list moved, nothing chosen yet
            list->setCurrentIndex(300);
        }

        QTest::keyClick(list, Qt::Key_Escape);

        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(2, 1)));
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QCOMPARE(Cell(3), shown);
        // Escape must end at the in-place list; reaching the dialog, it would close it.
        QVERIFY(m_dialog->isVisible());
    }

    void enterKeepsTheChoiceAndTheDialogOpen() {
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 7, 100);
        Open();
        QComboBox* list = EditPreset(7);
        QVERIFY(list);
        QCOMPARE(list->currentText(), QString("75M0"));

        QTest::keyClick(list, Qt::Key_Return);

        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(6, 1)));
        QCOMPARE(Word(0x7EC), 100);
        QCOMPARE(Cell(7), QString("75M0"));
        QVERIFY(m_dialog->isVisible());
        QVERIFY(!Doc().IsModified());
    }

    void blankCellLeftWithoutChoiceStaysBlank() {
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 1, 0xFFFF);
        Open();
        const ImageBytes before = Doc().Image();
        QVERIFY(EditPreset(1));
        m_dialog->FrequencyList()->setFocus();  // the in-place list loses the focus
        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(0, 1)));
        // Losing the focus must not turn 0xFFFF into 0, which would show as 65M0.
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QCOMPARE(Cell(1), QString());
    }

    // Tab, Shift+Tab and Ctrl+Tab leave the grid for the dialog's other controls, so that
    // OK, Cancel and the frequency list are reached again; the arrows stay in the grid.
    void keyboardLeavesTheGrid_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("lands");  // control number
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 1;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 1051;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Shift+Tab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1051;
    }
    void keyboardLeavesTheGrid() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, lands);
        Open();
        Grid()->setFocus(Qt::TabFocusReason);
        Grid()->setCurrentCell(7, 1);
        QTest::keyClick(Grid(), Qt::Key_Down);
        QCOMPARE(Grid()->currentRow(), 8);
        QCOMPARE(QApplication::focusWidget(), Grid());

        QTest::keyClick(Grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QCOMPARE(tavrik::gui::CtrlId(focus), lands);
    }

    // The whole dialog by keyboard alone: from the frequency list Tab comes to the grid, then
    // to OK and Cancel and round to the list; a preset is chosen with F2, an arrow and
    // Enter, and Space on OK stores it.
    void keyboardOnlyRound() {
        Open();
        QComboBox* current = m_dialog->FrequencyList();
        current->setFocus(Qt::TabFocusReason);
        QList<int> order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << tavrik::gui::CtrlId(QApplication::focusWidget());
        }
        QCOMPARE(order, QList<int>({1049, 1, 2, 1051}));

        QTest::keyClick(current, Qt::Key_Tab);
        Grid()->setCurrentCell(0, 0);
        QTest::keyClick(Grid(), Qt::Key_Right);
        QTest::keyClick(Grid(), Qt::Key_Down);
        QTest::keyClick(Grid(), Qt::Key_F2);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(list);
        QCOMPARE(tavrik::gui::CtrlId(list), 1048);
        QVERIFY(!list->accessibleName().isEmpty());
        QTest::keyClick(list, Qt::Key_Down);  // a choice: 65M1
        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(1, 1)));
        QCOMPARE(Cell(2), QString("65M1"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid()));
        QTest::keyClick(Grid(), Qt::Key_Tab);
        QCOMPARE(tavrik::gui::CtrlId(QApplication::focusWidget()), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Word(0x7E2), 1);
    }

    // At a large font every header, number and frequency is shown whole, and the grid is as
    // large as its columns and rows, so that no text is cut.
    void sizesFollowTheFont_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("usual") << 9;
        QTest::newRow("16 pt") << 16;
        QTest::newRow("24 pt") << 24;
    }
    void sizesFollowTheFont() {
        QFETCH(int, points);
        Open();
        QFont font = m_dialog->font();
        font.setPointSize(points);
        m_dialog->setFont(font);
        QApplication::processEvents();
        const QFontMetrics cells(Grid()->font());
        const QFontMetrics headers(Grid()->horizontalHeader()->font());
        QCOMPARE(cells.height(), QFontMetrics(font).height());
        // The item's text margins on each side, as the style leaves them.
        const int margin =
            2 * (Grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid()) + 1);
        QVERIFY(Grid()->columnWidth(0) >= cells.horizontalAdvance("15") + margin);
        QVERIFY(Grid()->columnWidth(1) >= cells.horizontalAdvance("108M0") + margin);
        for (int column = 0; column < 2; ++column) {
            QVERIFY(Grid()->columnWidth(column) >=
                    headers.horizontalAdvance(Grid()->horizontalHeaderItem(column)->text()) +
                        margin);
        }
        QVERIFY(Grid()->rowHeight(0) >= cells.height());
        QVERIFY(Grid()->horizontalHeader()->height() >= headers.height());
        const int frame = 2 * Grid()->frameWidth();
        QCOMPARE(Grid()->width(), Grid()->columnWidth(0) + Grid()->columnWidth(1) + frame);
        QCOMPARE(Grid()->height(),
                 Grid()->horizontalHeader()->height() + 15 * Grid()->rowHeight(0) + frame);
        QVERIFY(m_dialog->rect().contains(Grid()->geometry()));
    }

    // The number column is drawn in the palette's colours at the moment it paints: under a
    // dark palette or a dark style sheet its numbers stay readable on a dark ground.
    void numberColumnFollowsThePalette_data() {
        QTest::addColumn<bool>("styleSheet");
        QTest::newRow("dark palette") << false;
        QTest::newRow("dark style sheet") << true;
    }
    void numberColumnFollowsThePalette() {
        QFETCH(bool, styleSheet);
        Open();
        if (styleSheet) {
            m_dialog->setStyleSheet("QWidget { background-color: #202020; color: #e8e8e8; }");
        } else {
            QPalette dark = m_dialog->palette();
            for (auto [role, colour] : {std::pair{QPalette::Window, "#202020"},
                                        {QPalette::Base, "#181818"},
                                        {QPalette::Button, "#303030"},
                                        {QPalette::Text, "#f0f0f0"},
                                        {QPalette::WindowText, "#f0f0f0"},
                                        {QPalette::ButtonText, "#f0f0f0"}}) {
                dark.setColor(role, QColor(colour));
            }
            m_dialog->setPalette(dark);
        }
        QApplication::processEvents();
        const QImage grid = Grid()->viewport()->grab().toImage();
        const QRect cell = Grid()->visualRect(Grid()->model()->index(9, 0));  // "10"
        const QColor ground = grid.pixelColor(cell.topLeft() + QPoint(2, 2));
        double best = 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            for (int x = cell.left() + 1; x < cell.right(); ++x) {
                best = std::max(best, tavrik::gui::ContrastRatio(ground, grid.pixelColor(x, y)));
            }
        }
        QVERIFY2(ground.lightnessF() < 0.3, qPrintable(ground.name()));
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }

    void runsModallyOverTheMainWindow() {
        // The answerer has to exist before the call, which does not return until the dialog
        // closes. Its timer fires inside the dialog's own event loop, notes the title and clicks
        // the button.
        settings_test::BoxAnswer answer(QString::fromUtf8("确定"));
        tavrik::gui::RunFmPresetsDialog(*m_shell);
        QVERIFY(answer.Seen());
        QCOMPARE(answer.Title(), QString("FM radio"));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_MAIN(FmPresetsTest)
#include "settings_fm_presets_test.moc"
