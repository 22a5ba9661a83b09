// The FM presets dialog on a real document: the current frequency list, the preset grid
// and its in-place list, and that the choices reach the image on OK only, as one step.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "../fixtures/raw_image.h"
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

class FmPresetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShell> m_shell;
    std::unique_ptr<CFmPresetDlg> m_dialog;

    CTavrikDoc& Doc() { return m_shell->m_doc; }
    QTableWidget* Grid() { return m_dialog->Grid(); }
    QString Cell(int preset) { return Grid()->item(preset - 1, 1)->text(); }
    int Word(int offset) { return Doc().Image()[offset] << 8 | Doc().Image()[offset + 1]; }

    void Open() {
        m_dialog = std::make_unique<CFmPresetDlg>(*m_shell);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Clicks the preset's cell and returns the in-place list that comes up over it.
    QComboBox* EditPreset(int preset) {
        const QModelIndex index = Grid()->model()->index(preset - 1, 1);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(index).center());
        auto* list = qobject_cast<QComboBox*>(Grid()->indexWidget(index));
        return list && tavrik::gui::CtrlId(list) == 1048 ? list : nullptr;
    }

  private slots:
    void init() { m_shell = std::make_unique<TestShell>(); }
    void cleanup() {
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
        QCOMPARE(Grid()->columnWidth(0), 40);
        QCOMPARE(Grid()->columnWidth(1), 100);
        QCOMPARE(Grid()->rowHeight(0), 21);
        QCOMPARE(Grid()->horizontalHeader()->height(), 28);
        QVERIFY(!Doc().IsModified());
    }

    void translatedAsDialog155WithHeadersFromTheLanguageFile() {
        Open();
        QCOMPARE(m_dialog->windowTitle(), QString("FM radio"));
        QCOMPARE(Ctrl<QLabel>(m_dialog.get(), 1050)->text(), QString("Frequency"));
        QCOMPARE(Ctrl<QPushButton>(m_dialog.get(), 1)->text(), QString::fromUtf8("确定"));
        // Key 1 is missing: the second header repeats the first.
        QCOMPARE(Grid()->horizontalHeaderItem(0)->text(), QString("Preset"));
        QCOMPARE(Grid()->horizontalHeaderItem(1)->text(), QString("Preset"));
    }

    void storedWordsShowAsListTextsOrBlank() {
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 2, 225);
        tavrik::RawEdit(Doc())->SetWordBE(CFmPresetDlg::kPresetBase, 3, 430);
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
            const QSignalBlocker block(list);  // the list moved, nothing chosen yet
            list->setCurrentIndex(300);
        }

        QTest::keyClick(list, Qt::Key_Escape);

        QTRY_VERIFY(!Grid()->indexWidget(Grid()->model()->index(2, 1)));
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QCOMPARE(Cell(3), shown);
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
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QCOMPARE(Cell(1), QString());
    }

    void runsModallyOverTheMainWindow() {
        settings_test::BoxAnswer answer(QString::fromUtf8("确定"));
        tavrik::gui::RunFmPresetsDialog(*m_shell);
        QVERIFY(answer.Seen());
        QCOMPARE(answer.Title(), QString("FM radio"));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(FmPresetsTest)
#include "settings_fm_presets_test.moc"
