// SPDX-License-Identifier: GPL-3.0-or-later
// The option panel on a real document: what each control shows, what a change writes, the
// frequency-range question and the priority channel list.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QtTest>
#include <memory>

#include "../fixtures/raw_image.h"
#include "common/translate.h"
#include "i18n/language.h"
#include "list_choice.h"
#include "settings/settings_panels.h"
#include "settings_fixture.h"

using settings_test::BoxAnswer;
using settings_test::Ctrl;
using settings_test::ImageDiff;
using settings_test::TestShell;
using tavrik::CTavrikDoc;
using tavrik::ImageBytes;
using tavrik::gui::OptionPanel;

namespace {

// Drives the option panel against a live document: a test prepares image bytes, fills the panel,
// acts on a control as a user would, then compares the whole image with a copy taken before. The
// fixture builds a fresh shell and panel for each test and hooks the shell's refresh to the
// panel's refill, so a choice or an undo can be followed from control to bytes and back. Setup
// goes through raw edits, which leave the modified flag and the undo history untouched; that is
// why later checks of both speak only for the user's action. Tests that switch the language put
// the old path back at their end.
QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}

}  // namespace

class OptionPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShell> m_shell;
    // Built on a reference to the shell, so it has to go first: declared after m_shell, it is also
    // destroyed before it when the members unwind.
    std::unique_ptr<OptionPanel> m_panel;

    CTavrikDoc& Doc() { return m_shell->m_doc; }
    // Returns a writer over the live document by value, so an assignment such as Image()[0x900] =
    // 0x5A changes the document although the writer itself is a temporary. Such writes make no
    // undo step.
    tavrik::RawEdit Image() { return tavrik::RawEdit(Doc()); }
    // Looks the control up by its number and type on m_panel only; a second panel built inside a
    // test is not reached through here.
    QComboBox* List(int id) { return Ctrl<QComboBox>(m_panel.get(), id); }
    QCheckBox* Check(int id) { return Ctrl<QCheckBox>(m_panel.get(), id); }

    // Starts from entry n with the given image bytes, refilled and unmodified.
    void Start(int model = 0, std::function<void(ImageBytes&)> prepare = {}) {
        m_shell->NewModel(model);
        if (prepare) {
            // A preparation edits the bytes it is given, or the document itself.
            const ImageBytes before = Doc().Image();
            // The unedited copy is kept beside the one handed out, because comparing the two is
            // how Start learns which kind of preparation ran.
            ImageBytes bytes = before;
            prepare(bytes);
            // Equal bytes mean the preparation wrote to the document directly or changed nothing.
            // Replacing the image then would put the older copy back over the direct edits and
            // lose them.
            if (bytes != before) {
                Doc().ReplaceImage(bytes);
            }
        }
        m_panel->Fill();
    }

  private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // bytes or undo steps left by the one before.
    void init() {
        m_shell = std::make_unique<TestShell>();
        m_panel = std::make_unique<OptionPanel>(*m_shell);
        // The lambda reads m_panel when it runs, so the panel must exist whenever the shell
        // refreshes. It is what lets tests expect the controls to follow an undo without calling
        // Fill themselves.
        m_shell->OnRefresh([this] { m_panel->Fill(); });
        m_panel->show();
        Start();
    }
    void cleanup() {
        // The panel goes while the shell it refers to is still alive; the other order would leave
        // it with a dangling reference.
        m_panel.reset();
        m_shell.reset();
    }

    // The labels of the form with the shipped language files: each is its field's buddy,
    // its mnemonic is unique on the option panel together with either VFO panel (the two
    // VFO panels share their letters: Alt+letter goes from VFO A's field to VFO B's), and
    // no label takes the letter of a top-level menu.
    void labelsAreBuddiesWithMnemonicsUniqueOnTheForm_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("english") << "english.lang";
        QTest::newRow("chinese") << "chinese.lang";
    }
    void labelsAreBuddiesWithMnemonicsUniqueOnTheForm() {
        QFETCH(QString, file);
        // The language path is global rather than part of the panel, so the old one is remembered
        // here and set again after the last check.
        const std::string own = tavrik::LanguagePath();
        const std::string path = std::string(TAVRIK_SOURCE_DIR) + "/res/" + file.toStdString();
        tavrik::SetLanguagePath(path);
        QWidget form;
        // A separate form is built instead of using m_panel, so that labels of two panels can be
        // searched together. The form is their parent and deletes both when it leaves scope.
        auto* options = new OptionPanel(*m_shell, &form);
        auto* vfoA = new tavrik::gui::VfoPanel(*m_shell, tavrik::kVfoA, &form);
        // The form's own texts are translated first, then each panel's Translate runs over the
        // result; the labels are read only after both.
        tavrik::gui::TranslateDialog(&form, 101);
        options->Translate();
        vfoA->Translate();

        QSet<QChar> menus;
        for (const char* key :
             {"Menu_File", "Menu_Edit", "Menu_View", "Menu_Program", "Menu_Setting", "Menu_Help"}) {
            const QString text = QString::fromStdString(tavrik::LookupText(key));
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0, key);
            // Letters are compared in upper case, since Alt+f and Alt+F are the same shortcut:
            // "&file" and "&Find" would collide.
            menus.insert(text[at + 1].toUpper());
        }
        QMap<QChar, QString> taken;
        for (QLabel* label : form.findChildren<QLabel*>()) {
            const QString text = label->text();
            QVERIFY2(label->buddy() != nullptr, qPrintable(text));
            // A buddy on another panel would send Alt+letter across the form, so label and field
            // must share a parent.
            QCOMPARE(label->buddy()->parentWidget(), label->parentWidget());
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text + " has no mnemonic"));
            const QChar letter = text[at + 1].toUpper();
            QVERIFY2(!menus.contains(letter), qPrintable(text + " takes a menu's letter"));
            QVERIFY2(!taken.contains(letter),
                     qPrintable(text + " and " + taken.value(letter) + " share a letter"));
            taken.insert(letter, text);
            // The marker belongs to the label's shortcut only; left in the accessible name it
            // would become part of what is spoken.
            QVERIFY2(!label->buddy()->accessibleName().contains(QLatin1Char('&')),
                     qPrintable(label->buddy()->accessibleName()));
        }
        // Letters were just shown to be unique, so the map holds one entry for each label and its
        // size counts the labels. Without this check a label that was never created would go
        // unnoticed, as the loop only visits those it finds.
        QCOMPARE(taken.size(), 9 + 7);  // the option panel's lists and one VFO panel's fields
        tavrik::SetLanguagePath(own);
    }

    // What a screen reader says for each control: what it is, in the current language,
    // never its value; a language switch renames them.
    void controlsAreNamedInTheCurrentLanguage() {
        const std::string own = tavrik::LanguagePath();
        m_panel->Translate();
        // The test file translates no label: the built-in text names it, not the value.
        QCOMPARE(List(1031)->accessibleName(), QString::fromUtf8("静噪等级"));
        tavrik::SetLanguagePath(std::string(TAVRIK_SOURCE_DIR) + "/res/english.lang");
        tavrik::gui::TranslateDialog(m_panel.get(), 101);
        m_panel->Translate();
        struct Case {
            int id;
            const char* name;
        } cases[] = {
            {1022, "Frequency range"},   {1031, "Squelch level"}, {1033, "VOX level"},
            {1035, "TX time limit [s]"}, {1037, "Channel flag"},  {1041, "Channel display"},
            {1047, "Back light"},        {1045, "Scan mode"},     {1053, "Priority CH"},
            {1038, "Busy lock-out"},     {1039, "Key beep"},      {1042, "Power save"},
            {1043, "Priority scan"},
        };
        for (const Case& c : cases) {
            // Looked up as a plain QWidget because the table mixes lists and check boxes.
            QWidget* control = Ctrl<QWidget>(m_panel.get(), c.id);
            QCOMPARE(control->accessibleName(), QString::fromUtf8(c.name));
        }
        tavrik::SetLanguagePath(std::string(TAVRIK_SOURCE_DIR) + "/res/chinese.lang");
        tavrik::gui::TranslateDialog(m_panel.get(), 101);
        m_panel->Translate();
        // A second switch shows that names are replaced and not merely set once: a name kept from
        // the English pass would still read "Squelch level" here.
        QCOMPARE(List(1031)->accessibleName(), QString::fromUtf8("静噪等级"));
        QCOMPARE(Check(1039)->accessibleName(), QString::fromUtf8("按键音"));
        tavrik::SetLanguagePath(own);
    }

    void carriesTheFormsControlNumbersAndBuiltInTexts() {
        for (int id : {1022, 1031, 1033, 1035, 1037, 1041, 1045, 1047, 1053}) {
            QVERIFY2(List(id) != nullptr, qPrintable(QString::number(id)));
        }
        for (int id : {1038, 1039, 1042, 1043}) {
            QVERIFY2(Check(id) != nullptr, qPrintable(QString::number(id)));
        }
        // Each label's number is one below that of its list, for example 1030 for list 1031. The
        // check boxes have no label here, since they carry their own text.
        for (int id : {1021, 1030, 1032, 1034, 1036, 1040, 1044, 1046, 1052}) {
            QVERIFY2(Ctrl<QLabel>(m_panel.get(), id) != nullptr, qPrintable(QString::number(id)));
        }
        QCOMPARE(Ctrl<QGroupBox>(m_panel.get(), 1175)->title(), QString::fromUtf8("可选功能"));
        QCOMPARE(Check(1039)->text(), QString::fromUtf8("按键音"));
        QCOMPARE(Ctrl<QLabel>(m_panel.get(), 1034)->text(), QString::fromUtf8("发射限时[秒]"));
    }

    void fillsListsFromSettingsAndLanguageFiles() {
        // The extra parentheses around the braced list are needed: the preprocessor would
        // otherwise split the macro's arguments at the commas inside the braces.
        QCOMPARE(Items(List(1022)),
                 (QStringList{"136-174/400-480MHz", "400-470MHz", "144-148MHz"}));
        QCOMPARE(Items(List(1031)).size(), 10);
        // A row's position times 30 is its time in seconds, so position 3 is 90 and the last, 6,
        // is 180; the tests below rely on these positions.
        QCOMPARE(Items(List(1035)), (QStringList{"Off", "30", "60", "90", "120", "150", "180"}));
        QCOMPARE(Items(List(1037)), (QStringList{"Number", "Name"}));
        QCOMPARE(Items(List(1045)), (QStringList{"Time", "Carrier"}));
        QCOMPARE(Items(List(1047)), (QStringList{"Off", "Auto", "On"}));
        QCOMPARE(Items(List(1041)), (QStringList{"Frequency", "Channel"}));
    }

    // Stored bytes beyond a list's range select its last item, as the getters clamp them.
    void selectsStoredValuesClamped() {
        Start(1, [](ImageBytes& img) {
            img[0x7C2] = 12;    // squelch above 9
            img[0x7C3] = 4;     // VOX
            img[0x7C4] = 200;   // time limit above 6
            // 0x9B is 1001 1011: bit 0 the channel flag, bit 1 busy lock, bit 3 key beep, bit 4
            // channel display and bit 7 power save, so these five controls must come up set or on
            // their second row.
            img[0x7C5] = 0x9B;  // flag, busy lock, key beep, channel display, power save
            // 0xD8 is 1101 1000: bit 3 is priority scan, bit 4 scan mode, and the top two bits
            // hold the back light. They read 3 while the list ends at position 2, so "On" is
            // selected.
            img[0x7C6] = 0xD8;  // priority scan, scan mode, back light 3
        });
        QCOMPARE(List(1022)->currentIndex(), 1);
        QCOMPARE(List(1031)->currentText(), QString("9"));
        QCOMPARE(List(1033)->currentText(), QString("4"));
        QCOMPARE(List(1035)->currentText(), QString("180"));
        QCOMPARE(List(1037)->currentIndex(), 1);
        QCOMPARE(List(1041)->currentIndex(), 1);
        QCOMPARE(List(1045)->currentIndex(), 1);
        QCOMPARE(List(1047)->currentText(), QString("On"));
        for (int id : {1038, 1039, 1042, 1043}) {
            QVERIFY2(Check(id)->isChecked(), qPrintable(QString::number(id)));
        }
        // Clamping is for display only: showing 9 for a stored 12 must not count as an edit or
        // leave an undo step.
        QVERIFY(!Doc().IsModified());
        QVERIFY(!Doc().CanUndo());
    }

    // Each row gives the position to pick and the byte before and after. Where fields share a
    // byte, the other bits are chosen so that disturbing them shows: picking channel display 0
    // turns 0xFF into 0xEF, which clears bit 4 alone.
    void listChangeStoresItsFieldUndoably_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("squelch") << 1031 << 7 << 0x7C2 << 3 << 7;
        QTest::newRow("vox") << 1033 << 0 << 0x7C3 << 5 << 0;
        QTest::newRow("time limit 90") << 1035 << 3 << 0x7C4 << 0 << 3;
        QTest::newRow("channel flag") << 1037 << 1 << 0x7C5 << 0xFE << 0xFF;
        QTest::newRow("channel display") << 1041 << 0 << 0x7C5 << 0xFF << 0xEF;
        QTest::newRow("scan mode") << 1045 << 1 << 0x7C6 << 0x00 << 0x10;
        // 0x6D is 0110 1101, so the top two bits hold 1. Position 2 makes them 10, giving 1010
        // 1101 or 0xAD, with the low six bits as before.
        QTest::newRow("back light 2 keeps low bits") << 1047 << 2 << 0x7C6 << 0x6D << 0xAD;
    }
    void listChangeStoresItsFieldUndoably() {
        QFETCH(int, id);
        QFETCH(int, position);
        QFETCH(int, offset);
        QFETCH(int, before);
        QFETCH(int, after);
        Start(0, [&](ImageBytes& img) { img[offset] = static_cast<uint8_t>(before); });
        const ImageBytes original = Doc().Image();
        // Taken from the list and not from the row's byte, so the check after the undo compares
        // what the user saw, clamped or not.
        const int shown = List(id)->currentIndex();

        tavrik::gui::test::Choose(List(id), position);

        ImageBytes expected = original;
        expected[offset] = static_cast<uint8_t>(after);
        // Comparing against a full expected image, not just the one byte, also catches a choice
        // that writes anywhere else.
        QCOMPARE(ImageDiff(original, Doc().Image()), ImageDiff(original, expected));
        QVERIFY(Doc().IsModified());
        QVERIFY(Doc().CanUndo());
        Doc().Undo();
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        // The test does not refill the panel after the undo; the list has to return to its old row
        // by the refresh alone.
        QCOMPARE(List(id)->currentIndex(), shown);
    }

    void checkBoxStoresItsBitUndoably_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // 0x9B without bit 3 (0x08) is 0x93; the bits of the other settings in that byte stay.
        QTest::newRow("key beep off keeps bits 0 1 4 7") << 1039 << 0x7C5 << 0x9B << 0x93;
        QTest::newRow("busy lock on") << 1038 << 0x7C5 << 0x00 << 0x02;
        QTest::newRow("power save on") << 1042 << 0x7C5 << 0x01 << 0x81;
        QTest::newRow("priority scan off") << 1043 << 0x7C6 << 0xFF << 0xF7;
    }
    void checkBoxStoresItsBitUndoably() {
        QFETCH(int, id);
        QFETCH(int, offset);
        QFETCH(int, before);
        QFETCH(int, after);
        Start(0, [&](ImageBytes& img) { img[offset] = static_cast<uint8_t>(before); });
        const ImageBytes original = Doc().Image();
        const bool wasChecked = Check(id)->isChecked();

        QTest::mouseClick(Check(id), Qt::LeftButton);

        QCOMPARE(Check(id)->isChecked(), !wasChecked);
        QCOMPARE(int(Doc().Image()[offset]), after);
        // The diff text holds one "->" for each changed byte, so a count of 1 means the click
        // touched a single byte.
        QCOMPARE(ImageDiff(original, Doc().Image()).count("->"), 1);
        QVERIFY(Doc().IsModified());
        Doc().Undo();
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        QCOMPARE(Check(id)->isChecked(), wasChecked);
    }

    void choosingTheCurrentRangeAsksNothing() {
        BoxAnswer answer("Cancel");
        tavrik::gui::test::Choose(List(1022), 0);
        // The question comes from the choice itself (as the next test shows), or from what
        // the choice posted: once both have been handled, a box not seen was not asked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!answer.Seen());
        QVERIFY(!Doc().IsModified());
    }

    void cancelledRangeChangeKeepsEverything() {
        // Channel 5 is filled first so that a clearing would have something to lose. The copy is
        // taken after this edit, and the raw write leaves the document unmodified, as the later
        // checks need.
        tavrik::RawEdit(Doc())->SetFreqText(5, true, "145.50000");
        const ImageBytes original = Doc().Image();
        // Set up before the choice, because the modal question holds Choose until something closes
        // it.
        BoxAnswer answer("Cancel");

        tavrik::gui::test::Choose(List(1022), 1);

        QVERIFY(answer.Seen());
        QCOMPARE(answer.Title(), QString("Confirm"));
        QCOMPARE(answer.Text(), QString("Change the frequency range and clear all channels?"));
        // The list had already moved to row 1 when the question came up, so a refusal has to move
        // it back as well as leave the bytes alone.
        QCOMPARE(List(1022)->currentIndex(), 0);
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        QVERIFY(!Doc().IsModified());
        QVERIFY(!Doc().CanUndo());
    }

    void confirmedRangeChangeClearsAndLoadsTheNewModel() {
        tavrik::RawEdit(Doc())->SetFreqText(5, true, "145.50000");
        Image()[0x900] = 0x5A;  // beyond the radio's half: cleared with the rest
        m_panel->Fill();
        const ImageBytes original = Doc().Image();
        BoxAnswer answer("OK");

        tavrik::gui::test::Choose(List(1022), 1);

        QVERIFY(answer.Seen());
        QCOMPARE(Doc().FindModel(), 1);
        // Limits count in steps of 10 Hz: 40000000 is 400.00000 MHz. The upper one, 46999500, is
        // 469.99500 MHz, 5 kHz short of the 470 in the list's text.
        QCOMPARE(Doc().Image().LowLimit(), 40000000);
        QCOMPARE(Doc().Image().HighLimit(), 46999500);
        QVERIFY(Doc().Image().IsRxEmpty(5));
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(1, true)), QString("400.00000"));
        QCOMPARE(int(Doc().Image()[0x900]), 0);
        QVERIFY(Doc().IsModified());
        // The views were refilled from the new image.
        QCOMPARE(List(1022)->currentIndex(), 1);
        QCOMPARE(Items(List(1053)).mid(0, 2), (QStringList{"Off", "1"}));

        // One undo must bring back the channels, the byte at 0x900 and the range together; a
        // second step left over would show in the image comparison.
        Doc().Undo();
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        QCOMPARE(Doc().FindModel(), 0);
        QCOMPARE(List(1022)->currentIndex(), 0);
        QVERIFY(!Doc().IsModified());
    }

    // The priority byte names a channel number; the list skips empty channels.
    void priorityListSelectsTheStoredChannel_data() {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("channels 1 to 3, byte 2")
            << QList<int>{1, 2, 3} << 2 << QStringList{"Off", "1", "2", "3"} << "2" << 2;
        QTest::newRow("gap: channels 2 and 5, byte 5")
            << QList<int>{2, 5} << 5 << QStringList{"Off", "2", "5"} << "5" << 5;
        // Filling the list writes 0 over a byte that names an empty channel, here 3, so the image
        // agrees with the "Off" shown.
        QTest::newRow("byte names an empty channel")
            << QList<int>{2, 5} << 3 << QStringList{"Off", "2", "5"} << "Off" << 0;
        // An out-of-range byte also shows as "Off" but is left at 150, unlike the empty-channel
        // case above.
        QTest::newRow("byte above 99 reads as off")
            << QList<int>{2} << 150 << QStringList{"Off", "2"} << "Off" << 150;
        QTest::newRow("no channel in use") << QList<int>{} << 0 << QStringList{"Off"} << "Off" << 0;
    }
    void priorityListSelectsTheStoredChannel() {
        QFETCH(QList<int>, used);
        QFETCH(int, stored);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        QFETCH(int, storedAfter);
        Start(0, [&](ImageBytes&) {
            for (int n = 1; n <= tavrik::kChannelCount; ++n) {
                // Each channel is written, used or not, because the new document may start with
                // channels of its own; an empty text clears one.
                tavrik::RawEdit(Doc())->SetFreqText(n, true, used.contains(n) ? "145.00000" : "");
            }
            tavrik::RawEdit(Doc())->SetPriorityChannel(stored);
        });
        QCOMPARE(Items(List(1053)), items);
        QCOMPARE(List(1053)->currentText(), selected);
        QCOMPARE(int(Doc().Image()[0x7CA]), storedAfter);
        // Holds also for the row where filling turned 3 into 0: that correction does not count as
        // a user's change.
        QVERIFY(!Doc().IsModified());
    }

    void priorityChoiceStoresTheChannelNumber() {
        Start(0, [&](ImageBytes&) {
            for (int n = 1; n <= tavrik::kChannelCount; ++n) {
                tavrik::RawEdit(Doc())->SetFreqText(n, true, n == 4 || n == 9 ? "145.00000" : "");
            }
        });

        // The list reads Off, 4, 9, so "9" sits at position 2. The byte must hold the channel
        // number 9 and not that position.
        tavrik::gui::test::Choose(List(1053), List(1053)->findText("9"));
        QCOMPARE(int(Doc().Image()[0x7CA]), 9);
        QVERIFY(Doc().IsModified());
        m_panel->FillPriorityList();
        QCOMPARE(List(1053)->currentText(), QString("9"));

        // Clearing the chosen channel turns priority off at the next rebuild.
        tavrik::RawEdit(Doc())->SetFreqText(9, true, "");
        m_panel->FillPriorityList();
        QCOMPARE(List(1053)->currentText(), QString("Off"));
        QCOMPARE(int(Doc().Image()[0x7CA]), 0);

        // The rebuild has just zeroed the byte, so channel and priority are both restored by raw
        // edits before "Off" is chosen; otherwise that choice would change nothing and leave no
        // step to undo.
        tavrik::RawEdit(Doc())->SetFreqText(9, true, "145.00000");
        tavrik::RawEdit(Doc())->SetPriorityChannel(9);
        m_panel->FillPriorityList();
        tavrik::gui::test::Choose(List(1053), 0);
        QCOMPARE(int(Doc().Image()[0x7CA]), 0);
        Doc().Undo();
        QCOMPARE(int(Doc().Image()[0x7CA]), 9);
        QCOMPARE(List(1053)->currentText(), QString("9"));
    }

    // Enter on the range question must not clear the document: Cancel is its default.
    void rangeQuestionDefaultsToCancel() {
        tavrik::RawEdit(Doc())->SetFreqText(5, true, "145.50000");
        const ImageBytes original = Doc().Image();
        QString defaultButton;
        QTimer poll;
        // Choose does not return while the question is open, so the key has to come from a timer
        // that fires inside the box's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            // Stopped before the key is sent, so that a later tick cannot press Enter a second
            // time.
            poll.stop();
            // Read while the box is up, since it is gone once Choose returns. The key then goes to
            // the box itself, which leaves the choice of button to its default.
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(5);

        tavrik::gui::test::Choose(List(1022), 1);

        QCOMPARE(defaultButton, QString("Cancel"));
        QCOMPARE(List(1022)->currentIndex(), 0);
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        QVERIFY(!Doc().IsModified());
    }

    // Every list takes the focus by a click or Tab only, and stores only a value the user
    // picks: a wheel over it while it has no focus, or a refill, is no choice.
    void listsStoreOnlyWhatTheUserPicks() {
        for (int id : {1022, 1031, 1033, 1035, 1037, 1041, 1045, 1047, 1053}) {
            QComboBox* list = List(id);
            // StrongFocus covers click and Tab but, unlike WheelFocus, not the wheel.
            QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
            const int shown = list->currentIndex();
            const ImageBytes before = Doc().Image();
            BoxAnswer answer("Cancel");  // fails the range list's case instead of hanging
            tavrik::gui::test::WheelNotch(list);
            QCOMPARE(list->currentIndex(), shown);
            // Picks a row other than the one shown, so the index really changes and the change
            // signal fires; setting the same row would prove nothing. The range list must stay
            // silent here too.
            list->setCurrentIndex(shown == 0 ? 1 : 0);
            QVERIFY2(ImageDiff(before, Doc().Image()).isEmpty(), qPrintable(QString::number(id)));
            QVERIFY(!answer.Seen());
            QVERIFY(!Doc().IsModified());
            list->setCurrentIndex(shown);
        }
    }
};

// Supplies main and creates the application before the test object. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(OptionPanelTest)
#include "settings_option_panel_test.moc"
