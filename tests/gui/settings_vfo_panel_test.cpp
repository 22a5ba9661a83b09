// SPDX-License-Identifier: GPL-3.0-or-later
// The two VFO panels on a real document: band rules of each model, range, snapping and
// step rounding, offset and direction, and the lists that store at once.
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QtTest>
#include <memory>

#include "../fixtures/raw_image.h"
#include "common/translate.h"
#include "image/codecs.h"
#include "list_choice.h"
#include "settings/settings_panels.h"
#include "settings_fixture.h"

using settings_test::Ctrl;
using settings_test::ImageDiff;
using settings_test::TestShell;
using tavrik::CTavrikDoc;
using tavrik::ImageBytes;
using tavrik::kVfoA;
using tavrik::kVfoB;
using tavrik::gui::VfoPanel;

namespace {

// The values go to TestShell::NewModel as plain ints, because the data tables hold them in int
// columns. By the cases below, kUhfOnly leaves VFO A without a frequency and kVhfOnly does the
// same to VFO B.
enum Model { kTwoBand = 0, kUhfOnly = 1, kVhfOnly = 2 };

// Control numbers of one panel's fields. Both constants below are filled by position, so a new
// member has to go into both at the same place.
struct PanelIds {
    int rx, tx, decode, encode, power, wide, step;
};
const PanelIds kIdsA{1094, 1096, 1098, 1100, 1102, 1106, 1110};
// The numbers do not rise with the member order here: decode is 1120, after the step list's 1118.
// Copying the pattern of kIdsA would address the wrong controls.
const PanelIds kIdsB{1104, 1108, 1120, 1112, 1114, 1116, 1118};

}  // namespace

// Each test drives real VfoPanel widgets over a fresh document and checks three things against
// each other: what the control shows, what the image holds, and whether the document counts as
// modified. Input goes in as key events or list picks. State that no user could enter is planted
// through RawEdit or ReplaceImage, which bypass the panels, so a test that relies on the shown
// text has to call Fill or RefreshViews first.
class VfoPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShell> m_shell;
    // Declared after m_shell so that it is destroyed first even without cleanup(): the panels
    // inside it were built on a reference to the shell.
    std::unique_ptr<QWidget> m_form;
    // Owned by m_form as Qt children, so neither panel pointer may be used once cleanup() has
    // reset the form.
    VfoPanel* m_a = nullptr;
    VfoPanel* m_b = nullptr;

    // Fetched anew on each call, since init() replaces the shell and its document before every
    // test and every data row.
    CTavrikDoc& Doc() { return m_shell->m_doc; }
    // Any record other than kVfoA gets the ids of VFO B.
    const PanelIds& Ids(int record) { return record == kVfoA ? kIdsA : kIdsB; }
    // Searches the whole form, which works because the two panels share no control number.
    QLineEdit* Edit(int id) { return Ctrl<QLineEdit>(m_form.get(), id); }
    QComboBox* List(int id) { return Ctrl<QComboBox>(m_form.get(), id); }
    // With receive false this is the stored offset, not the transmit frequency: 145.6 over a
    // receive frequency of 145 reads back as "00.60000".
    QString Stored(int record, bool receive) {
        return QString::fromStdString(Doc().Image().GetFreqText(record, receive));
    }

    // A failing QVERIFY returns from this helper only; the calling test method is marked as failed
    // but runs on.
    void Start(int model) {
        m_shell->NewModel(model);
        QVERIFY(!Doc().IsModified());
    }

    // Types into an edit and leaves it with Enter.
    void Type(int id, const QString& text) {
        // Key events are sent straight to the edit, so the window need not be active, and they
        // pass its input filter, which setText() would not. With an empty text only the clear and
        // Enter remain, and the panel still has to take that as a change.
        QLineEdit* edit = Edit(id);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

  private slots:
    // QtTest runs this before each test method and each data row, so no row sees what another one
    // stored.
    void init() {
        m_shell = std::make_unique<TestShell>();
        m_form = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(m_form.get());
        m_a = new VfoPanel(*m_shell, kVfoA, m_form.get());
        m_b = new VfoPanel(*m_shell, kVfoB, m_form.get());
        layout->addWidget(m_a);
        layout->addWidget(m_b);
        // Registered once both panels exist and before Start() loads a model, since the callback
        // uses both pointers. Later checks of the controls after an Undo call no Fill themselves
        // and depend on this refresh.
        m_shell->OnRefresh([this] {
            m_a->Fill();
            m_b->Fill();
        });
        m_form->show();
        Start(kTwoBand);
    }
    void cleanup() {
        // The form goes first, because its panels refer to the shell.
        m_form.reset();
        m_shell.reset();
    }

    // Both panels have the same labels; a screen reader tells the fields apart by the
    // VFO's name before the label's, in the current language, and never by their value.
    void fieldsAreNamedByTheirVfoAndLabel() {
        // The language path is global to the process, so it is put back at the end for the tests
        // that follow.
        const std::string own = tavrik::LanguagePath();
        for (const char* file : {"english.lang", "chinese.lang"}) {
            tavrik::SetLanguagePath(std::string(TAVRIK_SOURCE_DIR) + "/res/" + file);
            tavrik::gui::TranslateDialog(m_form.get(), 101);
            m_a->Translate();
            m_b->Translate();
            QSet<QString> names;
            for (VfoPanel* panel : {m_a, m_b}) {
                // Every label in a panel must have a buddy, as the buddy is the field whose
                // accessible name is checked. A label added without one fails here.
                for (QLabel* label : panel->findChildren<QLabel*>()) {
                    QWidget* field = label->buddy();
                    QVERIFY2(field, qPrintable(label->text()));
                    const QString name = field->accessibleName();
                    const QString group = panel->findChild<QGroupBox*>()->title();
                    QVERIFY2(name.startsWith(group + ' '), qPrintable(name));
                    // An ampersand in a label's text marks its shortcut letter and would be noise
                    // in a spoken name.
                    QVERIFY2(!name.contains('&'), qPrintable(name));
                    names.insert(name);
                }
            }
            // Seven fields in each of two panels. The set merges equal names, so two fields that
            // sound alike would give 13 or fewer.
            QCOMPARE(names.size(), 14);
        }
        // The loop ended in Chinese, so English is loaded again before the exact names are
        // compared.
        tavrik::SetLanguagePath(std::string(TAVRIK_SOURCE_DIR) + "/res/english.lang");
        tavrik::gui::TranslateDialog(m_form.get(), 101);
        m_a->Translate();
        m_b->Translate();
        QCOMPARE(Edit(1094)->accessibleName(), QString("VFO A RX freq"));
        QCOMPARE(List(1118)->accessibleName(), QString("VFO B Step"));
        QCOMPARE(List(1100)->accessibleName(), QString("VFO A TX tone"));
        tavrik::SetLanguagePath(own);
    }

    void panelsCarryTheirRecordsControlNumbers() {
        // The lookups start at one panel instead of the form, which proves that a control sits in
        // the right panel and not merely somewhere. TranslateDialog has not run on this form, so
        // the titles are still the Chinese ones.
        QCOMPARE(Ctrl<QGroupBox>(m_a, 1177)->title(), QString::fromUtf8("VFO频率"));
        QCOMPARE(Ctrl<QGroupBox>(m_b, 1178)->title(), QString::fromUtf8("UFO频率"));
        // Each label's number is one below that of its field: 1093 labels edit 1094. VFO B follows
        // the same rule, with 1119 for list 1120.
        for (int id : {1093, 1095, 1097, 1099, 1101, 1105, 1109}) {
            QVERIFY2(Ctrl<QLabel>(m_a, id), qPrintable(QString::number(id)));
        }
        for (int id : {1103, 1107, 1119, 1111, 1113, 1115, 1117}) {
            QVERIFY2(Ctrl<QLabel>(m_b, id), qPrintable(QString::number(id)));
        }
        QVERIFY(Ctrl<QLineEdit>(m_a, 1094) && Ctrl<QComboBox>(m_a, 1110));
        QVERIFY(Ctrl<QLineEdit>(m_b, 1104) && Ctrl<QComboBox>(m_b, 1118));
        QCOMPARE(List(1098)->count(), tavrik::kToneCodeCount);
        // Row numbers double as stored values, as listsStoreAtOnceUndoably checks, so the order of
        // the entries matters: low power is row 0 and wide is row 1.
        QCOMPARE(List(1102)->itemText(0), QString("Low"));
        QCOMPARE(List(1106)->itemText(1), QString("Wide"));
        QCOMPARE(List(1118)->count(), 6);
    }

    void frequencyEditsTakeOnlyDigitsAndOnePoint() {
        QLineEdit* edit = Edit(1094);
        edit->clear();
        // The letters, the minus sign and the second point are dropped one by one while the keys
        // around them still count, which leaves 145.125.
        QTest::keyClicks(edit, "14a5.1.2-5x");
        QCOMPARE(edit->text(), QString("145.125"));
        edit->clear();
        QTest::keyClicks(edit, "1234567890123");
        // Nine characters is the limit, just enough for a full frequency such as "145.00000".
        QCOMPARE(edit->text(), QString("123456789"));
    }

    // Leaving an edit puts the band edge, limit or default in, snaps and stores.
    void leavingAnEditAppliesTheModelsBandRules_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("A two-band: band 2 value -> lower limit") << int(kTwoBand) << kVfoA << "440"
                                                                 << "136.00000";
        QTest::newRow("A two-band: empty -> lower limit") << int(kTwoBand) << kVfoA << ""
                                                          << "136.00000";
        // 145.003 lies 3 kHz above 145.000 and 2 kHz below 145.005, so it snaps upwards.
        QTest::newRow("A two-band: in band, snapped") << int(kTwoBand) << kVfoA << "145.003"
                                                      << "145.00500";
        QTest::newRow("B two-band: band 1 value -> band 2 edge") << int(kTwoBand) << kVfoB << "150"
                                                                 << "400.00000";
        QTest::newRow("B two-band: empty -> band 2 edge") << int(kTwoBand) << kVfoB << ""
                                                          << "400.00000";
        // A value between the bands does not go to the 400 MHz edge as 150 or an empty edit does;
        // VFO B then takes the lower limit of band 1.
        QTest::newRow("B two-band: gap value -> gap rule") << int(kTwoBand) << kVfoB << "300"
                                                           << "136.00000";
        // The upper limit is the last 5 kHz step below the band's end, 479.995 and not 480. The
        // low-band model ends at 147.995 in the same way.
        QTest::newRow("B two-band: above range -> upper limit") << int(kTwoBand) << kVfoB << "600"
                                                                << "479.99500";
        QTest::newRow("A low band: above range -> upper limit") << int(kVhfOnly) << kVfoA << "600"
                                                                << "147.99500";
        QTest::newRow("A low band: below range -> lower limit") << int(kVhfOnly) << kVfoA << "50"
                                                                << "144.00000";
        // A lone point passes the input filter but is no number, so it has to be handled when the
        // edit is left.
        QTest::newRow("A low band: not a number -> lower limit") << int(kVhfOnly) << kVfoA << "."
                                                                 << "144.00000";
        QTest::newRow("B high band: empty -> lower limit") << int(kUhfOnly) << kVfoB << ""
                                                           << "400.00000";
        QTest::newRow("B high band: in band") << int(kUhfOnly) << kVfoB << "433.5"
                                              << "433.50000";
    }
    void leavingAnEditAppliesTheModelsBandRules() {
        QFETCH(int, model);
        QFETCH(int, record);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Start(model);
        // An in-band simplex value that no case below produces, so that each is a change.
        tavrik::RawEdit(Doc())->SetFreqText(record, true,
                                            record == kVfoA ? "146.00000" : "450.00000");
        // A zero offset means simplex, so the transmit edit starts out showing the receive
        // frequency.
        tavrik::RawEdit(Doc())->SetFreqText(record, false, "000.00000");
        // RawEdit writes behind the panels' back. Without Fill the edits would keep the text of
        // the old image.
        m_a->Fill();
        m_b->Fill();
        const ImageBytes original = Doc().Image();

        Type(Ids(record).rx, typed);

        QCOMPARE(Edit(Ids(record).rx)->text(), shown);
        QCOMPARE(Stored(record, true), shown);
        // Only the receive side was typed, so the transmit edit must go on showing its old
        // frequency, although it is stored as an offset from the receive frequency that has just
        // moved.
        QCOMPARE(Edit(Ids(record).tx)->text(), record == kVfoA ? "146.00000" : "450.00000");
        QVERIFY(Doc().IsModified());
        // A single Undo has to bring back the whole image, so everything one commit writes must
        // form one undo step. The unmodified state afterwards also requires that the RawEdit calls
        // did not count as changes.
        Doc().Undo();
        QCOMPARE(ImageDiff(original, Doc().Image()), QString());
        QVERIFY(!Doc().IsModified());
    }

    // A model without this VFO empties the edit and the field, and is no user edit.
    void unavailableVfoIsEmptied_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("receive");
        QTest::newRow("A on a high-band radio, receive") << int(kUhfOnly) << kVfoA << true;
        QTest::newRow("A on a high-band radio, transmit") << int(kUhfOnly) << kVfoA << false;
        QTest::newRow("B on a low-band radio, receive") << int(kVhfOnly) << kVfoB << true;
    }
    void unavailableVfoIsEmptied() {
        QFETCH(int, model);
        QFETCH(int, record);
        QFETCH(bool, receive);
        Start(model);
        // Both fields get a value, so that emptying one is visible and the other can be seen to
        // survive.
        tavrik::RawEdit(Doc())->SetFreqText(record, true, "145.00000");
        tavrik::RawEdit(Doc())->SetFreqText(record, false, "000.60000");
        const int id = receive ? Ids(record).rx : Ids(record).tx;

        Type(id, "145");

        QCOMPARE(Edit(id)->text(), QString());
        QCOMPARE(Stored(record, receive), QString());
        // Leaving an edit empties the field behind that edit alone; its neighbour stays as
        // planted.
        QVERIFY(!Stored(record, !receive).isEmpty());
        QVERIFY(!Doc().IsModified());
    }

    // Directions are 0 for simplex, 1 for minus and 2 for plus. The offset is the distance between
    // the two frequencies without a sign.
    void transmitFrequencyBecomesOffsetAndDirection_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above: plus") << "145.6" << 2 << "00.60000"
                                     << "145.60000";
        QTest::newRow("below: minus") << "144.4" << 1 << "00.60000"
                                      << "144.40000";
        QTest::newRow("equal: simplex") << "145" << 0 << "00.00000"
                                        << "145.00000";
        // The frequency is snapped before the offset is taken: 145.0074 becomes 145.005, and minus
        // 145 that leaves 0.005. Taking the offset first would start from 0.0074.
        QTest::newRow("snapped to 5 kHz") << "145.0074" << 2 << "00.00500"
                                          << "145.00500";
        // The lower limit of 136 lies 9 MHz below the receive frequency of 145, hence direction
        // minus and offset 09.00000.
        QTest::newRow("empty: lower limit") << "" << 1 << "09.00000"
                                            << "136.00000";
        QTest::newRow("band 2: lower limit") << "440" << 1 << "09.00000"
                                             << "136.00000";
        QTest::newRow("below range: lower limit") << "50" << 1 << "09.00000"
                                                  << "136.00000";
    }
    void transmitFrequencyBecomesOffsetAndDirection() {
        QFETCH(QString, typed);
        QFETCH(int, direction);
        QFETCH(QString, offset);
        QFETCH(QString, shown);
        tavrik::RawEdit(Doc())->SetFreqText(kVfoA, true, "145.00000");
        tavrik::RawEdit(Doc())->SetFreqText(kVfoA, false, "000.00000");
        tavrik::RawEdit(Doc())->SetShift(kVfoA, 0);
        m_a->Fill();
        // Taken after the planting, so that the comparison after Undo covers the typed change
        // alone.
        const ImageBytes before = Doc().Image();

        Type(kIdsA.tx, typed);

        QCOMPARE(Doc().Image().GetShift(kVfoA), direction);
        QCOMPARE(Stored(kVfoA, false), offset);
        QCOMPARE(Stored(kVfoA, true), QString("145.00000"));
        QCOMPARE(Edit(kIdsA.tx)->text(), shown);
        QCOMPARE(Edit(kIdsA.rx)->text(), QString("145.00000"));
        Doc().Undo();
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        // No Fill is called here: Undo itself has to refresh the edit, which shows 145 again
        // because offset and direction are back at zero.
        QCOMPARE(Edit(kIdsA.tx)->text(), QString("145.00000"));
    }

    // A memory whose offset equals its receive frequency is receive-only: no transmit text.
    void receiveOnlyMemoryShowsNoTransmitFrequency() {
        tavrik::RawEdit(Doc())->SetFreqText(kVfoB, true, "435.00000");
        tavrik::RawEdit(Doc())->SetFreqText(kVfoB, false, "435.00000");
        // The direction is minus, so plain arithmetic would show 0 MHz for transmit; the equal
        // offset has to be recognised before any subtraction.
        tavrik::RawEdit(Doc())->SetShift(kVfoB, 1);
        m_b->Fill();
        QCOMPARE(Edit(kIdsB.rx)->text(), QString("435.00000"));
        QCOMPARE(Edit(kIdsB.tx)->text(), QString());
        // Transmit above the upper limit, in band 2, is clamped to it.
        Type(kIdsB.tx, "900");
        // 479.995 minus 435 gives 44.995 upwards, so the direction turns from minus to plus and
        // the memory is no longer receive-only.
        QCOMPARE(Doc().Image().GetShift(kVfoB), 2);
        QCOMPARE(Stored(kVfoB, false), QString("44.99500"));
        QCOMPARE(Edit(kIdsB.tx)->text(), QString("479.99500"));
    }

    // With the receive edit empty, leaving the transmit edit must not store 0 MHz.
    void emptyReceiveTakesTheDefaultEdge_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("typedTx");
        QTest::addColumn<QString>("rx");
        QTest::newRow("A") << kVfoA << "145"
                           << "136.00000";
        QTest::newRow("B") << kVfoB << "435"
                           << "400.00000";
    }
    void emptyReceiveTakesTheDefaultEdge() {
        QFETCH(int, record);
        QFETCH(QString, typedTx);
        QFETCH(QString, rx);
        // clear() sends neither Enter nor a focus change, so the empty receive text is still
        // uncommitted when the transmit edit is left.
        Edit(Ids(record).rx)->clear();
        Type(Ids(record).tx, typedTx);
        QCOMPARE(Stored(record, true), rx);
        QCOMPARE(Edit(Ids(record).rx)->text(), rx);
        QCOMPARE(Edit(Ids(record).tx)->text(), typedTx + ".00000");
    }

    // Steps 1 and 3 accept multiples of 6.25 kHz as typed; with steps 0 and 2 the result is a
    // multiple of 5 kHz.
    void stepDecidesBetween625And5kHz_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("step 0 rounds to 5 kHz") << 0 << "145.00625"
                                                << "145.00500";
        QTest::newRow("step 1 keeps 6.25 kHz") << 1 << "145.00625"
                                               << "145.00625";
        QTest::newRow("step 3 keeps 6.25 kHz") << 3 << "145.01875"
                                               << "145.01875";
        QTest::newRow("step 2 rounds up") << 2 << "145.0130"
                                          << "145.01500";
        // 12.5 kHz lies exactly between 10 and 15, and a tie goes down. 13 kHz in the row above is
        // nearer to 15 and goes up.
        QTest::newRow("step 2 half rounds down") << 2 << "145.0125"
                                                 << "145.01000";
        // A value off the 6.25 kHz grid falls back to 5 kHz rounding even with step 1: 3 kHz
        // becomes 5. Rounding to the nearest 6.25 kHz multiple would have given 145.000.
        QTest::newRow("step 1 off-grid rounds") << 1 << "145.0030"
                                                << "145.00500";
    }
    void stepDecidesBetween625And5kHz() {
        QFETCH(int, step);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Moves the receive frequency to 145 first, so that the value typed at the end differs
        // from the stored one in every row.
        Type(kIdsA.rx, "145");
        tavrik::gui::test::Choose(List(kIdsA.step), step);
        QCOMPARE(Doc().Image().GetStep(kVfoA), step);
        Type(kIdsA.tx, "145");  // simplex
        Type(kIdsA.rx, typed);
        QCOMPARE(Stored(kVfoA, true), stored);
        QCOMPARE(Edit(kIdsA.rx)->text(), stored);
    }

    void newStepLeavesStoredFrequencies() {
        Type(kIdsB.rx, "435.00625");
        // On a new document the step does not admit 6.25 kHz, so the typed value is rounded. This
        // gives the later change of step something it could wrongly alter.
        QCOMPARE(Stored(kVfoB, true), QString("435.00500"));
        const ImageBytes before = Doc().Image();

        tavrik::gui::test::Choose(List(kIdsB.step), 1);

        ImageBytes expected = before;
        // Records are 16 bytes long and the step is byte 11. Comparing the two diffs proves that
        // this byte changed to 1 and that no other byte did.
        expected[16 * kVfoB + 11] = 1;
        QCOMPARE(ImageDiff(before, Doc().Image()), ImageDiff(before, expected));
        QCOMPARE(Edit(kIdsB.rx)->text(), QString("435.00500"));
        // The new step applies from the next commit on: the same text that was rounded before is
        // now kept.
        Type(kIdsB.rx, "435.00625");
        QCOMPARE(Stored(kVfoB, true), QString("435.00625"));
    }

    void listsStoreAtOnceUndoably_data() {
        QTest::addColumn<int>("record");
        // The value indexes two arrays in the test body, one of control ids and one of stored
        // values. Both must keep the order given here.
        QTest::addColumn<int>("which");  // 0 decode, 1 encode, 2 power, 3 bandwidth, 4 step
        QTest::addColumn<int>("position");
        QTest::newRow("A decode DCS inverted") << kVfoA << 0 << 200;
        QTest::newRow("A encode CTCSS") << kVfoA << 1 << 12;
        QTest::newRow("A power low") << kVfoA << 2 << 0;
        QTest::newRow("B bandwidth narrow") << kVfoB << 3 << 0;
        QTest::newRow("B step 5") << kVfoB << 4 << 5;
        QTest::newRow("B decode off") << kVfoB << 0 << 0;
    }
    void listsStoreAtOnceUndoably() {
        QFETCH(int, record);
        QFETCH(int, which);
        QFETCH(int, position);
        tavrik::RawEdit(Doc())->SetToneCode(record, true, 7);  // so that "off" is a change
        m_a->Fill();
        m_b->Fill();
        const ImageBytes before = Doc().Image();
        const PanelIds& ids = Ids(record);
        const int id = std::array{ids.decode, ids.encode, ids.power, ids.wide, ids.step}[which];
        // The row before the pick, to which the list has to return after Undo.
        const int shown = List(id)->currentIndex();

        tavrik::gui::test::Choose(List(id), position);

        // This is read after the pick, and its entries match the id array above one for one. The
        // row number itself is expected as the stored value.
        const int stored =
            std::array{Doc().Image().GetToneCode(record, true),
                       Doc().Image().GetToneCode(record, false), Doc().Image().GetHighPower(record),
                       Doc().Image().GetWide(record), Doc().Image().GetStep(record)}[which];
        QCOMPARE(stored, position);
        QVERIFY(Doc().IsModified());
        QVERIFY(ImageDiff(before, Doc().Image()).count("->") <= 2);  // tone byte and flags
        Doc().Undo();
        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QCOMPARE(List(id)->currentIndex(), shown);
    }

    void leavingByFocusCommitsLikeEnter() {
        // Focus changes reach the edits only in an active window, hence the wait before
        // setFocus().
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QLineEdit* rx = Edit(kIdsA.rx);
        rx->setFocus();
        QTRY_VERIFY(rx->hasFocus());
        rx->clear();
        QTest::keyClicks(rx, "146.52");
        QCOMPARE(Stored(kVfoA, true), QString("136.00000"));  // the default until it is left

        // Moving the focus away is the only commit signal in this test; no Enter is sent.
        Edit(kIdsA.tx)->setFocus();

        QTRY_COMPARE(Stored(kVfoA, true), QString("146.52000"));
        QCOMPARE(rx->text(), QString("146.52000"));
        QVERIFY(Doc().IsModified());
    }

    // A paste keeps the digits and the point and drops the rest.
    void pasteKeepsTheValidCharacters_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing blank") << "146.5 "
                                        << "146.50000";
        QTest::newRow("padded, with a unit") << "  146.52500 MHz"
                                             << "146.52500";
        // With all characters filtered out the paste must not even delete the selected text, so
        // the default of 136 stays.
        QTest::newRow("nothing usable keeps the text") << "MHz"
                                                       << "136.00000";
    }
    void pasteKeepsTheValidCharacters() {
        QFETCH(QString, clipboard);
        QFETCH(QString, stored);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QLineEdit* rx = Edit(kIdsA.rx);
        rx->setFocus();
        QTRY_VERIFY(rx->hasFocus());
        // The paste replaces the selection. Without it the clipboard text would be inserted into
        // the frequency already shown.
        rx->selectAll();
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(rx, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(rx, Qt::Key_Return);
        QCOMPARE(Stored(kVfoA, true), stored);
        QCOMPARE(rx->text(), stored);
    }

    // Entering and leaving the edits without typing stores nothing: not the default edge
    // into the empty transmit field of a receive-only memory, not a snap of a frequency
    // that is off the raster.
    void editsLeftUnchangedStoreNothing_data() {
        QTest::addColumn<bool>("receiveOnly");
        QTest::addColumn<bool>("byTab");
        QTest::newRow("receive-only, Tab through both") << true << true;
        QTest::newRow("145.00300, Enter in both") << false << false;
        QTest::newRow("145.00300, Tab through both") << false << true;
    }
    void editsLeftUnchangedStoreNothing() {
        QFETCH(bool, receiveOnly);
        QFETCH(bool, byTab);
        ImageBytes image = Doc().Image();
        // VFO A (0x7A0): receive 145.00300; offset equal to it (receive-only) or zero.
        const uint8_t rx[4] = {0x00, 0x03, 0x50, 0x14};
        // The bytes hold two decimal digits each, lowest pair first: 14 50 03 00 read backwards is
        // 145.00300. Typing that value would snap it to 145.005, so the image is built by hand.
        std::copy(std::begin(rx), std::end(rx), image.begin() + 0x7A0);
        // The offset starts at byte 5 of the record. A copy of the receive bytes makes the memory
        // receive-only, and zeros make it simplex.
        for (int i = 0; i < 4; ++i) {
            image[0x7A5 + i] = receiveOnly ? rx[i] : 0;
        }
        image[0x7AA] = 0xC0;
        Doc().ReplaceImage(image);
        // Puts the replaced image into the edits, as the next two checks and the whole test start
        // from the shown text.
        Doc().RefreshViews();
        QCOMPARE(Edit(kIdsA.rx)->text(), QString("145.00300"));
        QCOMPARE(Edit(kIdsA.tx)->text(), receiveOnly ? QString() : QString("145.00300"));
        const ImageBytes before = Doc().Image();

        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        Edit(kIdsA.rx)->setFocus();
        QTRY_VERIFY(Edit(kIdsA.rx)->hasFocus());
        // Tab moves on to the transmit edit by itself, while Enter leaves the focus where it is,
        // so that variant moves it by hand.
        for (int id : {kIdsA.rx, kIdsA.tx}) {
            QTest::keyClick(Edit(id), byTab ? Qt::Key_Tab : Qt::Key_Return);
            if (!byTab) {
                Edit(kIdsA.tx)->setFocus();
            }
        }
        // Takes the focus out of the transmit edit in both variants, so that leaving by focus is
        // covered after Enter as well.
        List(kIdsA.decode)->setFocus();
        QTRY_VERIFY(List(kIdsA.decode)->hasFocus());

        QCOMPARE(ImageDiff(before, Doc().Image()), QString());
        QVERIFY(!Doc().IsModified());
        // Rules out an undo step that changes nothing, which an unchanged image alone would not
        // reveal.
        QVERIFY(!Doc().CanUndo());
        QCOMPARE(Edit(kIdsA.tx)->text(), receiveOnly ? QString() : QString("145.00300"));
    }

    // A wheel turned over a list that has no focus, or a change of its index by the program,
    // is no choice of the user's.
    void listsStoreOnlyWhatTheUserPicks() {
        for (const PanelIds& ids : {kIdsA, kIdsB}) {
            for (int id : {ids.decode, ids.encode, ids.power, ids.wide, ids.step}) {
                QComboBox* list = List(id);
                // StrongFocus takes focus by Tab and click but not by the wheel, unlike the
                // WheelFocus default of QComboBox. Otherwise scrolling over the panel could focus
                // a list and change it.
                QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
                const int shown = list->currentIndex();
                const ImageBytes before = Doc().Image();
                tavrik::gui::test::WheelNotch(list);
                QCOMPARE(list->currentIndex(), shown);
                // Picks a row that differs from the current one, so the index really changes.
                // Storing on every index change instead of on the user's choice would fail here.
                list->setCurrentIndex(shown == 0 ? 1 : 0);
                QVERIFY2(ImageDiff(before, Doc().Image()).isEmpty(),
                         qPrintable(QString::number(id)));
                QVERIFY(!Doc().IsModified());
                // Puts the shown row back in line with the image before the next list is tried.
                list->setCurrentIndex(shown);
            }
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so its moc output has to be included below.
QTEST_MAIN(VfoPanelTest)
#include "settings_vfo_panel_test.moc"
