// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid as a user drives it: clicks and keys into the real cell editors, and
// what the document holds afterwards.
#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "../fixtures/raw_image.h"
#include "app/edit_commands.h"
#include "app/main_window.h"
#include "common/contrast.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/tavrik_view.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"
#include "mainwin_test_support.h"

using namespace tavrik;
using namespace tavrik::gui;
using Col = ChannelModel::Column;

namespace {

// The style's own drawing of a cell, with the grid's two additions: the channel numbers on
// the view's button colours and the current cell's frame. The grid's faster text drawing
// must look exactly like it.
class StyleWithMark : public QStyledItemDelegate {
  public:
    // The style is asked for the complete item, text and selection included, and the frame is
    // painted on top. cellsLookAsTheStyleDrawsThem puts this delegate into the grid and compares
    // the result pixel by pixel, so a change to how the grid marks its numbers or its current cell
    // must be repeated here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (index.column() == ChannelModel::kNumber) {
            opt.backgroundBrush = opt.palette.brush(QPalette::Button);
            // The style picks the colour group from the state of the widget and its window. With
            // one group changed, the numbers would fall back to the plain text colour as soon as
            // the window became inactive or disabled.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                opt.palette.setColor(group, QPalette::Text,
                                     opt.palette.color(group, QPalette::ButtonText));
            }
        }
        // The focus flag is remembered and then removed before the style draws. Left in, it would
        // make the style add its own focus mark under the frame painted below.
        const bool current = opt.state & QStyle::State_HasFocus;
        opt.state &= ~QStyle::State_HasFocus;
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        if (current) {
            // A pen two wide runs along a rectangle drawn in by one, so it covers the outer two
            // pixels of the cell: in a cell 100 wide the line lies at 1 and paints from 0 to 2.
            // The painter goes on to other cells, hence the save and restore.
            painter->save();
            painter->setPen(QPen(
                opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                       : QPalette::Text),
                2));
            painter->drawRect(QRectF(opt.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }
};

// Colours set without a group apply to active, inactive and disabled alike. Roles not named here
// keep what the default palette gives them.
QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

QPalette HighContrastPalette() {
    // The constructor derives a whole palette from one button and one window colour. The roles the
    // grid is drawn with are then set one by one, so that none of them is left to a derived shade.
    QPalette p(Qt::black, Qt::black);
    for (auto role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase}) {
        p.setColor(role, Qt::black);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(role, Qt::white);
    }
    // Selected text is black on cyan while plain text is white on black, so a frame that took the
    // plain text colour on a selected cell would be white on cyan.
    p.setColor(QPalette::Highlight, QColor(0, 255, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the _data slot of the same name if
// there is one. init and cleanup run around each of these runs, so no test sees the document or
// window of another. The helpers above the slots translate channel numbers into rows and drive the
// grid through mouse and keyboard events.
class ChannelTableTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the window goes before the folder it was started
    // in. cleanup keeps the same order by hand.
    std::unique_ptr<test::ProgramFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // One directory serves the whole run, unlike the folder and the window, which init makes anew.
    // What a test leaves in the settings can therefore reach the tests after it.
    QTemporaryDir m_userSettings;

    // The document, table and model are looked up through the window on each call. Some tests
    // replace the window halfway, and a reference kept from before would then point into a
    // destroyed one.
    CTavrikDoc& Doc() { return m_window->Document(); }
    ChannelTable* Table() { return m_window->View()->Table(); }
    ChannelModel* Model() { return m_window->View()->Model(); }
    // Channels count from 1 and model rows from 0, so channel 1 is row 0 and channel 99 is row 98.
    // Tests name channels and leave the conversion to RowOfChannel.
    QString CellText(int channel, int column) {
        return Model()->index(ChannelModel::RowOfChannel(channel), column).data().toString();
    }
    bool CellEditable(int channel, int column) {
        return Model()->index(ChannelModel::RowOfChannel(channel), column).flags() &
               Qt::ItemIsEditable;
    }
    // A channel's record is 16 bytes long and starts at 16 times its number: byte 10 of channel 5
    // is image byte 90. This reads the stored byte past the getters, for checks on exact flag and
    // tone bytes.
    uint8_t Byte(int channel, int offset) { return Doc().Image()[16 * channel + offset]; }

    void Click(int channel, int column) {
        const QModelIndex index = Model()->index(ChannelModel::RowOfChannel(channel), column);
        // The click goes to a position in the viewport. A row further down has its rectangle
        // outside the visible part, where the click would reach no cell, so it is scrolled into
        // view first.
        Table()->scrollTo(index);
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                          Table()->visualRect(index).center());
    }
    // A click starts the edit; the editor then holds the keyboard focus.
    QWidget* StartEdit(int channel, int column) {
        Click(channel, column);
        // A cell that refuses the edit gives null at once, which the read-only tests rely on.
        // Other callers must check the result before they send keys.
        if (!Table()->IsEditing()) {
            return nullptr;
        }
        QWidget* editor = Table()->OpenEditor();
        // Focus can arrive some turns of the event loop after the editor opens. Keys sent earlier
        // could go to the table instead, so the editor is handed out once it really has the focus.
        if (editor == nullptr ||
            !QTest::qWaitFor([editor] { return QApplication::focusWidget() == editor; })) {
            return nullptr;
        }
        return editor;
    }
    // Typing goes to the focused editor; Return commits on the next turn of the event loop.
    void TypeAndCommit(const QString& keys) {
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor != nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line != nullptr);
        // Selecting and deleting first makes the result independent of what the cell held. With
        // empty keys the field stays empty and Return commits that, which is how the tests clear a
        // frequency or a name.
        line->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit is still pending when keyClick returns. Waiting for the editor to close lets
        // callers look at the document straight away.
        QTRY_VERIFY(!Table()->IsEditing());
    }
    void EnterFrequency(int channel, int column, const QString& keys) {
        // If the edit did not open, the helper stops here and types nothing, since the keys would
        // go to whatever widget has the focus.
        QVERIFY(StartEdit(channel, column) != nullptr);
        TypeAndCommit(keys);
    }
    // Channel at 145.00000 MHz, simplex, the document unmodified.
    void Program145(int channel) {
        // Entering through the receive cell works on an empty channel too, because that is the one
        // cell such a channel lets the user edit.
        EnterFrequency(channel, Col::kRxFreq, QStringLiteral("145"));
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(channel, true)),
                 QStringLiteral("145.00000"));
        // Cleared so that a later IsModified speaks for the test's own edit and not for this
        // preparation.
        Doc().SetModifiedFlag(false);
    }

  private slots:
    void initTestCase() { test::RedirectUserSettings(m_userSettings.path()); }

    void init() {
        // The folder must exist before the window is built. The window must then be active,
        // because an editor in an inactive window would not get the keyboard focus that StartEdit
        // waits for.
        m_folder = std::make_unique<test::ProgramFolder>();
        m_window = std::make_unique<test::AppWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() {
        // The document belongs to the window, so its flag has to be reset while the window still
        // exists. The folder goes last, as the window may use it until it is gone.
        Doc().SetModifiedFlag(false);
        m_window.reset();
        m_folder.reset();
    }

    void gridHasTheFixedGeometry() {
        QCOMPARE(Model()->rowCount(), 99);
        QCOMPARE(Model()->columnCount(), 8);
        // These are the widths at the default font, 630 pixels in total. Fitting to a larger font
        // or dragging a header changes them, which later tests cover.
        const int widths[] = {40, 100, 90, 100, 90, 70, 70, 70};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(Table()->columnWidth(c), widths[c]);
        }
        QCOMPARE(Table()->horizontalHeader()->height(), 28);
        QCOMPARE(Table()->rowHeight(0), 21);
        QCOMPARE(Table()->rowHeight(98), 21);
        // The user may widen a column; rows keep their height.
        QCOMPARE(Table()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(Table()->verticalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
        // Whole rows are selected for the row commands of the Edit menu.
        QCOMPARE(Table()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(CellText(7, Col::kNumber), QStringLiteral("7"));
        // The expected header is read from the same language file the program uses, so a reworded
        // translation does not break the test.
        QCOMPARE(Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString::fromStdString(
                     profile::ReadString("ChText", "IDS_ChText1", "", 30, LanguagePath())));
    }

    void newDocumentShowsChannelOneAndEmptyRows() {
        QCOMPARE(CellText(1, Col::kRxFreq), QStringLiteral("136.00000"));
        QCOMPARE(CellText(1, Col::kTxFreq), QStringLiteral("136.00000"));
        QCOMPARE(CellText(1, Col::kRxTone), QStringLiteral("Off"));
        QCOMPARE(CellText(1, Col::kTxTone), QStringLiteral("Off"));
        QCOMPARE(CellText(1, Col::kBandwidth), QStringLiteral("Wide"));
        QCOMPARE(CellText(1, Col::kPower), QStringLiteral("High"));
        // The columns from receive frequency to name follow each other in the enum, so one loop
        // covers them. Channel 1 is programmed and editable throughout; channel 2 is empty, and
        // its receive frequency alone is open because entering one is what creates the channel.
        for (int c = Col::kRxFreq; c <= Col::kName; ++c) {
            QVERIFY(CellEditable(1, c));
            QVERIFY(CellText(2, c).isEmpty());
            QCOMPARE(CellEditable(2, c), c == Col::kRxFreq);
        }
        // Read-only cells are drawn grey.
        const QVariant grey = Model()->index(1, Col::kRxTone).data(Qt::ForegroundRole);
        QVERIFY(grey.isValid());
        // Row 0 is channel 1, whose tone can be edited. It must give no colour at all, so that the
        // palette decides; a fixed colour would be wrong in a dark or high contrast palette.
        QVERIFY(!Model()->index(0, Col::kRxTone).data(Qt::ForegroundRole).isValid());
    }

    void typedFrequencyProgramsChannel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("simplex") << "145.125"
                                 << "145.12500";
        // 145.003 lies 3 kHz above 145.000 and 2 kHz below 145.005, so it goes to the nearer one.
        QTest::newRow("snapped to 5 kHz") << "145.003"
                                          << "145.00500";
        // 145.00625 is no multiple of 5 kHz but an exact multiple of 6.25 kHz (23201 steps), and
        // such a value is stored as typed.
        QTest::newRow("6.25 kHz kept") << "145.00625"
                                       << "145.00625";
        // The upper limit is the last 5 kHz step below 174 MHz, not 174 itself. Out of range input
        // is clamped to a limit instead of being refused.
        QTest::newRow("above upper limit") << "600"
                                           << "173.99500";
        QTest::newRow("below lower limit") << "100"
                                           << "136.00000";
        // Dropped, the comma made 146525 MHz, clamped to the upper limit without a word.
        QTest::newRow("comma as the decimal mark") << "146,525"
                                                   << "146.52500";
    }
    void typedFrequencyProgramsChannel() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The fresh document must start unmodified, or the check at the end would prove nothing
        // about this edit.
        QVERIFY(!Doc().IsModified());
        EnterFrequency(5, Col::kRxFreq, typed);
        QTRY_COMPARE(QString::fromStdString(Doc().Image().GetFreqText(5, true)), stored);
        // A newly programmed channel is simplex: no offset, no direction.
        QCOMPARE(Doc().Image().GetShift(5), 0);
        // The offset is zero here, not blank. A blank offset is a state of its own and means
        // receive-only, see clearingTransmitMakesReceiveOnly.
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(5, false)),
                 QStringLiteral("00.00000"));
        QCOMPARE(CellText(5, Col::kRxFreq), stored);
        // The record holds no transmit frequency of its own: the cell shows the receive frequency
        // moved by direction and offset. With both at zero it repeats the receive frequency.
        QCOMPARE(CellText(5, Col::kTxFreq), stored);
        QVERIFY(CellEditable(5, Col::kTxTone));
        QVERIFY(Doc().IsModified());
        QVERIFY(Doc().CanUndo());
    }

    void transmitFrequencyGivesDirectionAndOffset_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("shown");
        // Direction 1 is minus, 2 is plus and 0 is none. The offset is the distance from the 145
        // MHz that Program145 enters: 145 - 144.4 gives 0.6 with direction 1.
        QTest::newRow("minus") << "144.4" << 1 << "00.60000"
                               << "144.40000";
        QTest::newRow("plus") << "145.6" << 2 << "00.60000"
                              << "145.60000";
        QTest::newRow("equal") << "145" << 0 << "00.00000"
                               << "145.00000";
        // The typed value is clamped first and the offset taken afterwards: 300 becomes 173.995,
        // and 173.995 - 145 is 28.995.
        QTest::newRow("clamped high") << "300" << 2 << "28.99500"
                                      << "173.99500";
    }
    void transmitFrequencyGivesDirectionAndOffset() {
        QFETCH(QString, typed);
        QFETCH(int, direction);
        QFETCH(QString, offset);
        QFETCH(QString, shown);
        Program145(8);
        EnterFrequency(8, Col::kTxFreq, typed);
        QTRY_COMPARE(Doc().Image().GetShift(8), direction);
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(8, false)), offset);
        // Editing the transmit cell must leave the stored receive frequency alone, as both cells
        // depend on it.
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(8, true)),
                 QStringLiteral("145.00000"));
        QCOMPARE(CellText(8, Col::kTxFreq), shown);
        // Only the offset changed, yet it is an edit to be saved.
        QCOMPARE(Doc().IsModified(), typed != QStringLiteral("145"));
    }

    void clearingTransmitMakesReceiveOnly() {
        Program145(9);
        // RawEdit writes into the record without going through an editor and leaves the modified
        // flag as it is. RefreshViews must follow, so that the grid shows the new bytes.
        tavrik::RawEdit(Doc())->SetToneCode(9, false, 12);
        Doc().RefreshViews();
        QCOMPARE(CellText(9, Col::kTxTone), QStringLiteral("97.4"));
        EnterFrequency(9, Col::kTxFreq, QString());
        QTRY_VERIFY(Doc().Image().IsTxBlank(9));
        // The transmit tone goes together with the frequency. Its cell can no longer be edited, so
        // a tone left behind would be out of the user's reach.
        QCOMPARE(Doc().Image().GetToneCode(9, false), 0);
        QVERIFY(CellText(9, Col::kTxFreq).isEmpty());
        QVERIFY(CellText(9, Col::kTxTone).isEmpty());
        QVERIFY(!CellEditable(9, Col::kTxTone));
        QVERIFY(Doc().IsModified());

        // A new receive frequency keeps the channel receive-only.
        EnterFrequency(9, Col::kRxFreq, QStringLiteral("146"));
        QTRY_COMPARE(QString::fromStdString(Doc().Image().GetFreqText(9, true)),
                     QStringLiteral("146.00000"));
        // An empty channel becomes simplex when it gets a receive frequency. This one is already
        // programmed, so its blank transmit side is a choice of the user that has to survive.
        QVERIFY(Doc().Image().IsTxBlank(9));
    }

    void receiveChangeKeepsTransmitFrequency() {
        Program145(10);
        EnterFrequency(10, Col::kTxFreq, QStringLiteral("144.4"));
        QTRY_COMPARE(Doc().Image().GetShift(10), 1);
        EnterFrequency(10, Col::kRxFreq, QStringLiteral("146"));
        QTRY_COMPARE(QString::fromStdString(Doc().Image().GetFreqText(10, true)),
                     QStringLiteral("146.00000"));
        // Keeping the transmit frequency means working out the offset again: from 146 down to
        // 144.4 is 1.6, where it was 0.6 from 145. With the old offset kept, the channel would now
        // transmit on 145.4.
        QCOMPARE(Doc().Image().GetShift(10), 1);
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(10, false)),
                 QStringLiteral("01.60000"));
        QCOMPARE(CellText(10, Col::kTxFreq), QStringLiteral("144.40000"));
    }

    void clearingReceiveEmptiesChannel() {
        Program145(11);
        // The tones, bandwidth and name are given values that differ from a cleared record, so the
        // checks below can tell a field that was reset from one that was never touched.
        tavrik::RawEdit(Doc())->SetToneCode(11, true, 200);
        tavrik::RawEdit(Doc())->SetToneCode(11, false, 3);
        tavrik::RawEdit(Doc())->SetWide(11, 0);
        tavrik::RawEdit(Doc())->SetName(11, NameBytes{0x0C, 0x0D, 0xFF, 0xFF});
        Doc().RefreshViews();
        EnterFrequency(11, Col::kRxFreq, QString());
        QTRY_VERIFY(Doc().Image().IsRxEmpty(11));
        QVERIFY(Doc().Image().IsOffsetEmpty(11));
        QCOMPARE(Byte(11, 4), uint8_t{0});
        QCOMPARE(Byte(11, 9), uint8_t{0});
        // In this byte the low two bits are the direction, 0x10 marks a name and 0x20 an inverted
        // transmit tone. 0xC0 has all of these clear.
        QCOMPARE(Byte(11, 10), uint8_t{0xC0});
        QCOMPARE(Doc().Image().GetName(11), (NameBytes{0xFF, 0xFF, 0xFF, 0xFF}));
        for (int c = Col::kRxTone; c <= Col::kName; ++c) {
            QVERIFY(CellText(11, c).isEmpty());
            QVERIFY(!CellEditable(11, c));
        }
        QVERIFY(Doc().IsModified());
    }

    void frequencyEditorRefusesWrongCharacters_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("second point dropped") << "145.1.25"
                                              << "145.125";
        // Nine characters are what a full frequency such as 145.00000 takes, so the tenth is not
        // accepted.
        QTest::newRow("tenth character refused") << "1234567890"
                                                 << "123456789";
        QTest::newRow("letters dropped") << "14a5x.5"
                                         << "145.5";
        QTest::newRow("comma is the point") << "146,525"
                                            << "146.525";
        // A comma counts as a point, so after a first point it is dropped like a second one would
        // be.
        QTest::newRow("comma after the point dropped") << "145.1,25"
                                                       << "145.125";
    }
    void frequencyEditorRefusesWrongCharacters() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QWidget* editor = StartEdit(3, Col::kRxFreq);
        QVERIFY(qobject_cast<CFreqEdit*>(editor) != nullptr);
        // Channel 3 is empty and its editor opens without text, so the field holds what the filter
        // let through and nothing else.
        QTest::keyClicks(editor, keys);
        QCOMPARE(static_cast<QLineEdit*>(editor)->text(), text);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!Table()->IsEditing());
    }

    void escapeRestoresAndStoresNothing() {
        // This is a copy of the whole image, so the comparison at the end covers the other
        // channels as well as the edited one.
        const ImageBytes before = Doc().Image();
        auto* editor = qobject_cast<CFreqEdit*>(StartEdit(1, Col::kRxFreq));
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->SavedText(), QStringLiteral("136.00000"));
        // The text is fully selected on opening, so the first key replaces it. Otherwise typing
        // 150 would add to the old frequency instead of giving 150.
        QCOMPARE(editor->selectedText(), QStringLiteral("136.00000"));
        QTest::keyClicks(editor, QStringLiteral("150"));
        QCOMPARE(editor->text(), QStringLiteral("150"));
        // Escape may delete the editor at once or a little later. The guarded pointer turns null
        // in the first case, and the restored text is checked in the second.
        QPointer<CFreqEdit> alive(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        if (alive) {
            QCOMPARE(alive->text(), QStringLiteral("136.00000"));
        }
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(CellText(1, Col::kRxFreq), QStringLiteral("136.00000"));
        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().IsModified());
    }

    void standaloneEscapeRestoresAndHandsFocusOn() {
        QWidget host;
        // Both fields are children of the host on the stack and are deleted with it.
        auto* owner = new QLineEdit(&host);
        auto* edit = new CFreqEdit(&host);
        // Outside the grid the editor is told which widget gets the focus back when it closes.
        // Escape must restore the text passed to ShowOverCell and then hand the focus to this
        // owner.
        edit->SetOwner(owner);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        edit->ShowOverCell(QRect(0, 30, 80, 20), QStringLiteral("145.00000"));
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("145.00000"));
        QTRY_VERIFY(owner->hasFocus());
        m_window->activateWindow();
    }

    void nameIsEncodedAndShownUpperCase_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // Lower case input is stored with the codes of the capitals: a is 0x0C and b is 0x0D, as
        // for A and B in the next row. Positions after the end of a shorter name hold 0xFF.
        QTest::newRow("ab-1") << "ab-1" << QByteArray("\x0C\x0D\x0A\x01", 4) << "AB-1";
        QTest::newRow("AB") << "AB" << QByteArray("\x0C\x0D\xFF\xFF", 4) << "AB";
        QTest::newRow("refused characters") << "a?b!" << QByteArray("\x0C\x0D\xFF\xFF", 4) << "AB";
        // A name has four places. The fifth key is ignored and does not push out an earlier
        // letter.
        QTest::newRow("fifth refused") << "abcde" << QByteArray("\x0C\x0D\x0E\x0F", 4) << "ABCD";
    }
    void nameIsEncodedAndShownUpperCase() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QVERIFY(StartEdit(1, Col::kName) != nullptr);
        // The focused widget must be the name editor before any key is sent, because TypeAndCommit
        // types into whatever line edit has the focus.
        QVERIFY(qobject_cast<CNameEdit*>(QApplication::focusWidget()) != nullptr);
        TypeAndCommit(keys);
        const NameBytes name = Doc().Image().GetName(1);
        QTRY_COMPARE(QByteArray(reinterpret_cast<const char*>(name.data()), 4), bytes);
        QCOMPARE(CellText(1, Col::kName), shown);
        QVERIFY(Byte(1, 10) & 0x10);  // name present
        QVERIFY(Doc().IsModified());
    }

    void emptyNameClearsNamePresent() {
        tavrik::RawEdit(Doc())->SetName(1, NameBytes{0x0C, 0xFF, 0xFF, 0xFF});
        Doc().RefreshViews();
        // The bit has to be set at this point, so that finding it clear later is the work of the
        // edit.
        QVERIFY(Byte(1, 10) & 0x10);
        QVERIFY(StartEdit(1, Col::kName) != nullptr);
        TypeAndCommit(QString());
        QTRY_COMPARE(Doc().Image().GetName(1), (NameBytes{0xFF, 0xFF, 0xFF, 0xFF}));
        QVERIFY(!(Byte(1, 10) & 0x10));
    }

    void fillingNameCellTracksNamePresentWithoutModifying() {
        tavrik::RawEdit(Doc())->SetName(1, NameBytes{0x0C, 0x0A, 0x01, 0xFF});
        // The name bytes stay while the bit that announces them is cleared, so the two disagree.
        // Showing the cell brings the bit into line with the bytes, and since the user has edited
        // nothing, the document must not count as modified.
        tavrik::RawEdit(Doc())->SetNamePresent(1, 0);
        Doc().RefreshViews();
        QCOMPARE(CellText(1, Col::kName), QStringLiteral("A-1"));
        QVERIFY(Byte(1, 10) & 0x10);
        QVERIFY(!Doc().IsModified());
    }

    void nameColumnSwitchedOff() {
        tavrik::RawEdit(Doc())->SetName(1, NameBytes{0x0C, 0xFF, 0xFF, 0xFF});
        m_folder->SetSetup("name", "0");
        Doc().RefreshViews();
        // A named channel, an empty one and the last one: the switch applies to the column
        // whatever the record holds. Channel 1 would otherwise show its name and accept an edit.
        for (int channel : {1, 2, 99}) {
            QVERIFY(CellText(channel, Col::kName).isEmpty());
            QVERIFY(!CellEditable(channel, Col::kName));
            QVERIFY(Model()->index(channel - 1, Col::kName).data(Qt::BackgroundRole).isValid());
        }
        QVERIFY(StartEdit(1, Col::kName) == nullptr);
    }

    // The grid draws its cells itself for speed; they must look exactly as the style's own
    // drawing of the same cells, whatever is selected or current, and a text too wide for
    // its cell is elided as the style elides it.
    void cellsLookAsTheStyleDrawsThem_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("plain") << "plain";
        QTest::newRow("current cell") << "current";
        QTest::newRow("rows selected") << "rows";
        QTest::newRow("name column off") << "names off";
        QTest::newRow("narrow columns") << "narrow";
        // Rows one pixel taller: in these or in the plain ones, whatever the font, the room
        // left above and below a text is odd, which has no middle pixel to centre it on.
        QTest::newRow("taller rows") << "taller";
    }
    void cellsLookAsTheStyleDrawsThem() {
        QFETCH(QString, state);
        if (std::strcmp(Table()->style()->metaObject()->className(), "QFusionStyle") != 0) {
            QSKIP("the grid draws its own cells only in the Fusion style");
        }
        {
            // The block ends the RawEdit before the views are refreshed.
            tavrik::RawEdit edit(Doc());
            const char* names[] = {"RPT1", "CALL", "SIMPLX", "W"};
            // The remainders by 2, 3, 4 and 100 run out of step, so tones, directions, bandwidths,
            // powers and names come in many combinations. The frequencies go from 137.01250 for
            // channel 1 to 166.37500 for channel 30.
            for (int ch = 1; ch <= 30; ++ch) {
                char text[16];
                std::snprintf(text, sizeof text, "%03d.%05d", 136 + ch, ch * 1250 % 100000);
                edit->SetFreqText(ch, true, text);
                edit->SetFreqText(ch, false, ch % 3 == 0 ? "000.60000" : "005.00000");
                edit->SetShift(ch, ch % 3);
                edit->SetToneCode(ch, true, ch * 7 % 100);
                edit->SetToneCode(ch, false, ch * 11 % 200);
                edit->SetWide(ch, ch % 2);
                edit->SetHighPower(ch, ch % 4 != 0);
                edit->SetName(ch, EncodeName(names[ch % 4]));
            }
        }
        if (state == QLatin1String("names off")) {
            m_folder->SetSetup("name", "0");
        }
        Doc().RefreshViews();
        if (state == QLatin1String("current")) {
            Table()->setFocus();
            Table()->setCurrentIndex(Model()->index(ChannelModel::RowOfChannel(3), Col::kRxFreq));
        } else if (state == QLatin1String("rows")) {
            Table()->setFocus();
            Table()->selectRow(ChannelModel::RowOfChannel(4));
            // Select adds to the selection instead of replacing it, so channel 4 stays selected
            // beside 6 to 8. Channel 5 between them stays plain, which gives borders between
            // selected and unselected rows.
            Table()->selectionModel()->select(
                QItemSelection(Model()->index(ChannelModel::RowOfChannel(6), 0),
                               Model()->index(ChannelModel::RowOfChannel(8), Col::kName)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if (state == QLatin1String("narrow")) {
            for (int column = Col::kRxFreq; column <= Col::kName; ++column) {
                // At 34 pixels the frequencies no longer fit, which forces the elided drawing.
                Table()->setColumnWidth(column, 34);
            }
        } else if (state == QLatin1String("taller")) {
            for (int row = 0; row < Model()->rowCount(); ++row) {
                Table()->setRowHeight(row, Table()->rowHeight(row) + 1);
            }
        }
        // Pending layout and repaint work is finished before the first picture, so that the two
        // pictures differ in the delegate and in nothing else.
        QCoreApplication::processEvents();
        const QImage own = Table()->viewport()->grab().toImage();
        // The view does not own its delegate, so the grid's own one stays alive while it is
        // replaced and can be put back.
        QAbstractItemDelegate* grids = Table()->itemDelegate();
        StyleWithMark styles;
        Table()->setItemDelegate(&styles);
        const QImage drawnByStyle = Table()->viewport()->grab().toImage();
        // Put back before the comparisons: a failed one leaves the test at once, and the
        // replacement lives on this function's stack.
        Table()->setItemDelegate(grids);
        QCOMPARE(own.size(), drawnByStyle.size());
        QVERIFY(own == drawnByStyle);
    }

    void everyValueIsWholeAtALargeFont() {
        {
            tavrik::RawEdit edit(Doc());
            edit->SetFreqText(1, true, "438.88750");
            edit->SetToneCode(1, true, 258);  // the longest tone texts are the last
            edit->SetToneCode(1, false, 154);
            edit->SetWide(1, 1);
            edit->SetHighPower(1, 0);
            edit->SetName(1, EncodeName("WWWW"));
        }
        Doc().RefreshViews();
        QFont large = Table()->font();
        // The grid is expected to refit its columns and rows to the new font by itself. Events are
        // processed first, so that the sizes are measured after that has happened.
        large.setPointSize(16);
        Table()->setFont(large);
        QCoreApplication::processEvents();
        const QFontMetrics metrics(Table()->font());
        QVERIFY(Table()->rowHeight(0) >= metrics.height());
        QStringList cut;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            for (int c = 0; c < Model()->columnCount(); ++c) {
                const QString text = Model()->index(row, c).data().toString();
                // The four extra pixels leave the text some room at the cell's edges. Cells that
                // are too narrow are collected as row, column and text, so one failing run reports
                // them all.
                if (metrics.horizontalAdvance(text) + 4 > Table()->columnWidth(c)) {
                    cut << QStringLiteral("%1,%2 \"%3\"").arg(row).arg(c).arg(text);
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        // A column the user widens keeps its width, also in the next window.
        Table()->horizontalHeader()->resizeSection(Col::kName, 250);
        // The old window must be gone before the new one is built. A plain assignment would create
        // the new one first, and it would start before the old one had finished closing.
        m_window.reset();
        m_window = std::make_unique<test::AppWindow>();
        QCOMPARE(Table()->columnWidth(Col::kName), 250);
        QVERIFY(Table()->width() > 250 + Table()->columnWidth(Col::kRxFreq));
        // Back to the width gridHasTheFixedGeometry expects, as the settings directory is shared
        // with the tests that follow.
        Table()->horizontalHeader()->resizeSection(Col::kName, 70);
    }

    void measuringAheadChangesNoSize_data() {
        QTest::addColumn<int>("pointSize");
        // 0 leaves the font alone. 16 changes it after the measuring, so sizes kept for the old
        // font must not be used for the new one.
        QTest::newRow("same font") << 0;
        QTest::newRow("font changed after") << 16;
    }

    void measuringAheadChangesNoSize() {
        // What is measured ahead is only kept: no size changes, a text no cell shows widens
        // nothing, and a later fit, in this font or another, sizes as a fresh grid does.
        QFETCH(int, pointSize);
        // Run once per window, because the second window starts with a document of its own and
        // needs the same texts in its cells.
        const auto program = [this] {
            tavrik::RawEdit edit(Doc());
            edit->SetFreqText(1, true, "438.88750");
            edit->SetToneCode(1, true, 258);
            edit->SetName(1, EncodeName("MMMM"));
        };
        const auto widths = [this] {
            std::vector<int> w;
            for (int c = 0; c < Model()->columnCount(); ++c) {
                w.push_back(Table()->columnWidth(c));
            }
            return w;
        };
        // Both runs take the same steps except for MeasureAhead, so any difference in the returned
        // widths comes from it.
        const auto fit = [&](bool ahead) {
            program();
            Doc().RefreshViews();
            const std::vector<int> before = widths();
            const int rowHeight = Table()->rowHeight(0);
            if (ahead) {
                // Twenty-four wide letters need more room than a column has. If this text were
                // taken for a cell's content, a width would grow and show it.
                Table()->MeasureAhead({QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW")});
                // QCOMPARE leaves its function with a plain return, which does not compile in a
                // lambda that returns a vector. The inner lambda returns nothing and so gives it a
                // place to stand.
                [&] {
                    QCOMPARE(widths(), before);
                    QCOMPARE(Table()->rowHeight(0), rowHeight);
                }();
            }
            if (pointSize > 0) {
                QFont font = Table()->font();
                font.setPointSize(pointSize);
                Table()->setFont(font);
            }
            Table()->FitToFont();
            return widths();
        };
        const std::vector<int> measuredAhead = fit(true);
        // The second run needs a window that has never measured ahead, and the first one must be
        // closed before it is created.
        m_window.reset();
        m_window = std::make_unique<test::AppWindow>();
        QCOMPARE(measuredAhead, fit(false));
    }

    void currentCellStandsOut_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("selected");
        QTest::newRow("default") << QPalette() << false;
        QTest::newRow("default, selected") << QPalette() << true;
        QTest::newRow("dark") << DarkPalette() << false;
        QTest::newRow("dark, selected") << DarkPalette() << true;
        QTest::newRow("high contrast") << HighContrastPalette() << false;
        QTest::newRow("high contrast, selected") << HighContrastPalette() << true;
    }
    void currentCellStandsOut() {
        QFETCH(QPalette, palette);
        QFETCH(bool, selected);
        Table()->setPalette(palette);
        Table()->setFocus();
        const QModelIndex cell = Model()->index(ChannelModel::RowOfChannel(5), Col::kRxTone);
        Table()->setCurrentIndex(cell);
        // Making a cell current also selects it. Clearing the selection leaves it current, which
        // gives the case of a frame on an unselected cell.
        if (!selected) {
            Table()->selectionModel()->clearSelection();
        }
        // The frame belongs to a current cell with the focus, so the picture must wait until the
        // table has it.
        QTRY_VERIFY(Table()->hasFocus());
        const QImage image = Table()->viewport()->grab().toImage();
        const QRect rect = Table()->visualRect(cell);
        // The frame's edge against the inside of the cell, away from its text.
        const QColor mark = image.pixelColor(rect.left() + 1, rect.center().y());
        const QColor inside = image.pixelColor(rect.left() + 4, rect.top() + 4);
        QVERIFY2(ContrastRatio(mark, inside) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3")
                                .arg(mark.name(), inside.name())
                                .arg(ContrastRatio(mark, inside))));
        // The channel number column is drawn in the palette's header colours.
        const QRect number = Table()->visualRect(cell.siblingAtColumn(Col::kNumber));
        QCOMPARE(image.pixelColor(number.left() + 2, number.top() + 2),
                 palette.color(QPalette::Active, QPalette::Button));
    }

    void keyboardOpensTheContextMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void keyboardOpensTheContextMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Table()->setFocus();
        Table()->setCurrentIndex(Model()->index(ChannelModel::RowOfChannel(2), Col::kRxFreq));
        QString seen;
        // Queued before the key is sent. If the menu runs an event loop of its own, keyClick
        // returns only after the menu has closed, and it is this callback, called from inside that
        // loop, that closes it.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            seen = menu->objectName();
            menu->close();
        });
        QTest::keyClick(Table(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(seen, QStringLiteral("tavrikGridMenu"));
    }

    void committedValueIsAnnounced() {
        // The update handler is a plain function pointer, so its lambda cannot capture anything.
        // The static pointer is its way to the list of this run.
        static QList<QPair<int, QString>>* events = nullptr;
        QList<QPair<int, QString>> seen;
        events = &seen;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (events != nullptr && event->type() == QAccessible::NameChanged &&
                event->accessibleInterface() != nullptr) {
                // Each event is kept as row and announced name. Objects that are not table cells
                // get row -1, so they cannot pass for a channel.
                events->append({event->accessibleInterface()->tableCellInterface()
                                    ? event->accessibleInterface()->tableCellInterface()->rowIndex()
                                    : -1,
                                event->accessibleInterface()->text(QAccessible::Name)});
            }
        });
        QAccessible::setActive(true);
        if (!QAccessible::isActive()) {
            QSKIP("this platform plugin carries no accessibility events");
        }
        // The guard also runs when a check below fails and leaves the test early. The pointer must
        // be cleared because the list it points to ends with this function.
        auto restore = qScopeGuard([] {
            QAccessible::setActive(false);
            QAccessible::installUpdateHandler(nullptr);
            events = nullptr;
        });
        QCOMPARE(Table()->accessibleName(), QStringLiteral("Channels"));
        EnterFrequency(6, Col::kRxFreq, QStringLiteral("146.52"));
        QVERIFY(!seen.isEmpty());
        // The cell is announced by its zero-based row, so channel 6 is row 5.
        QCOMPARE(seen.last().first, ChannelModel::RowOfChannel(6));
        // The name may hold more than the value, so the value is only searched for. It is the
        // stored form, 146.52000, and not the typed 146.52.
        QVERIFY2(seen.last().second.contains(QStringLiteral("146.52000")),
                 qPrintable(seen.last().second));
        // A cell left as it was says nothing.
        seen.clear();
        QVERIFY(StartEdit(6, Col::kRxFreq) != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QVERIFY(seen.isEmpty());
    }

    void toneChoiceCommitsAtOnce() {
        auto* combo = qobject_cast<CCellCombo*>(StartEdit(1, Col::kRxTone));
        QVERIFY(combo != nullptr);
        // The items stand for tone codes 0 to 258, which makes 259, and an item's position is its
        // code. Item 0 is Off.
        QCOMPARE(combo->count(), 259);
        QCOMPARE(combo->currentIndex(), 0);
        // One key is enough: the choice is stored and the editor closes without a Return.
        QTest::keyClick(combo, Qt::Key_Down);
        QTRY_COMPARE(Doc().Image().GetToneCode(1, true), 1);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(CellText(1, Col::kRxTone), QStringLiteral("67.0"));
        QVERIFY(Doc().IsModified());

        // The last item is the last inverted DCS code: tone byte and polarity bit.
        combo = qobject_cast<CCellCombo*>(StartEdit(1, Col::kTxTone));
        QVERIFY(combo != nullptr);
        QTest::keyClick(combo, Qt::Key_End);
        QTRY_COMPARE(Doc().Image().GetToneCode(1, false), 258);
        // Code 258 does not fit into a byte, whose highest value is 255. It is stored as 154 with
        // bit 0x20 of the flag byte set, so checking one of the two would not be enough.
        QCOMPARE(Byte(1, 9), uint8_t{154});
        QVERIFY(Byte(1, 10) & 0x20);
        QCOMPARE(CellText(1, Col::kTxTone), QStringLiteral("D754I"));
    }

    void bandwidthAndPowerChoices() {
        auto* combo = qobject_cast<CCellCombo*>(StartEdit(1, Col::kBandwidth));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Narrow"));
        // The position is the stored value, 0 for narrow and 1 for wide. A new document has
        // channel 1 on wide, so Up moves to 0.
        QCOMPARE(combo->currentIndex(), 1);
        QTest::keyClick(combo, Qt::Key_Up);
        QTRY_COMPARE(Doc().Image().GetWide(1), 0);
        QCOMPARE(CellText(1, Col::kBandwidth), QStringLiteral("Narrow"));
        QVERIFY(Doc().IsModified());

        // Cleared between the two halves, so that the last check speaks for the power edit alone.
        Doc().SetModifiedFlag(false);
        combo = qobject_cast<CCellCombo*>(StartEdit(1, Col::kPower));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->itemText(1), QStringLiteral("High"));
        QTest::keyClick(combo, Qt::Key_Up);
        QTRY_COMPARE(Doc().Image().GetHighPower(1), 0);
        QCOMPARE(CellText(1, Col::kPower), QStringLiteral("Low"));
        QVERIFY(Doc().IsModified());
    }

    void readOnlyCellsRefuseEdits() {
        // Empty channel: only the receive frequency.
        for (int c = Col::kRxTone; c <= Col::kName; ++c) {
            QVERIFY2(StartEdit(4, c) == nullptr, qPrintable(QString::number(c)));
        }
        QVERIFY(StartEdit(4, Col::kNumber) == nullptr);
        // Enter on a read-only cell starts nothing either.
        Table()->setCurrentIndex(Model()->index(3, Col::kPower));
        QTest::keyClick(Table(), Qt::Key_Return);
        QVERIFY(!Table()->IsEditing());
        // Receive-only channel: no transmit tone.
        Program145(6);
        // Committing an empty transmit field makes the channel receive-only, and its transmit tone
        // must then refuse a click.
        EnterFrequency(6, Col::kTxFreq, QString());
        QTRY_VERIFY(Doc().Image().IsTxBlank(6));
        QVERIFY(StartEdit(6, Col::kTxTone) == nullptr);
    }

    void enterStartsEditOnCurrentCell() {
        Table()->setFocus();
        Table()->setCurrentIndex(Model()->index(ChannelModel::RowOfChannel(12), Col::kRxFreq));
        QTest::keyClick(Table(), Qt::Key_Return);
        QVERIFY(Table()->IsEditing());
        // The editor counts as open before the focus has reached it, and TypeAndCommit types into
        // the focused widget, so the focus is waited for.
        QTRY_VERIFY(qobject_cast<CFreqEdit*>(QApplication::focusWidget()) != nullptr);
        TypeAndCommit(QStringLiteral("146.5"));
        QTRY_COMPARE(QString::fromStdString(Doc().Image().GetFreqText(12, true)),
                     QStringLiteral("146.50000"));
    }

    void clickingElsewhereCommits() {
        QWidget* editor = StartEdit(13, Col::kRxFreq);
        QVERIFY(editor != nullptr);
        // No Return is sent, so the click on another cell is the only thing that can store the
        // value.
        QTest::keyClicks(editor, QStringLiteral("147"));
        // Channel 20 is empty, but its receive cell can be edited, so this click has two effects:
        // it commits channel 13 and opens an editor here.
        Click(20, Col::kRxFreq);
        QTRY_COMPARE(QString::fromStdString(Doc().Image().GetFreqText(13, true)),
                     QStringLiteral("147.00000"));
        // The same click starts the edit of the cell clicked.
        QTRY_VERIFY(Table()->IsEditing());
        QCOMPARE(Table()->currentIndex(),
                 Model()->index(ChannelModel::RowOfChannel(20), Col::kRxFreq));
        QTRY_VERIFY(qobject_cast<CFreqEdit*>(QApplication::focusWidget()) != nullptr);
    }

    void editRepaintsOneRowAndRefreshRepaintsAllOnce() {
        QSignalSpy changed(Model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(Model(), &QAbstractItemModel::modelReset);
        EnterFrequency(14, Col::kRxFreq, QStringLiteral("145.5"));
        QTRY_VERIFY(!changed.isEmpty());
        // One edit may send several change signals, but each must stay within the row of channel
        // 14. A wider range would repaint rows that did not change.
        for (const QList<QVariant>& args : changed) {
            const auto from = args[0].value<QModelIndex>();
            const auto to = args[1].value<QModelIndex>();
            QCOMPARE(from.row(), ChannelModel::RowOfChannel(14));
            QCOMPARE(to.row(), ChannelModel::RowOfChannel(14));
        }
        changed.clear();
        Doc().RefreshViews();
        // A refresh reports the whole grid as one range, from the first cell to row 98, column 7,
        // instead of one signal per row or cell.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>(), Model()->index(0, 0));
        QCOMPARE(changed[0][1].value<QModelIndex>(), Model()->index(98, 7));
        // A model reset would make the view drop its current cell and selection, so a refresh must
        // do without one.
        QCOMPARE(reset.size(), 0);
    }

    // Each cell's step names its field, and the name reads in the window's language.
    void eachCellsStepNamesItsField() {
        // Channel 3 starts empty. It gets a receive frequency and a zero offset first, because the
        // other fields belong to a programmed channel.
        tavrik::RawEdit(Doc())->SetFreqText(3, true, "145.50000");
        tavrik::RawEdit(Doc())->SetFreqText(3, false, "000.00000");
        const struct {
            std::function<void()> edit;
            const char* english;
            const char* chinese;
        } cases[] = {
            {[&] { Model()->CommitTone(3, true, 5); }, "Edit of channel 3 receive tone",
             "编辑信道 3 接收亚音"},
            {[&] { Model()->CommitTone(3, false, 7); }, "Edit of channel 3 transmit tone",
             "编辑信道 3 发射亚音"},
            // Both choices in turn: one of them is a change, whatever the record held.
            {[&] {
                 Model()->CommitChoice(3, Col::kBandwidth, 0);
                 Model()->CommitChoice(3, Col::kBandwidth, 1);
             },
             "Edit of channel 3 bandwidth", "编辑信道 3 带宽"},
            {[&] {
                 Model()->CommitChoice(3, Col::kPower, 0);
                 Model()->CommitChoice(3, Col::kPower, 1);
             },
             "Edit of channel 3 power", "编辑信道 3 功率"},
            {[&] { Model()->CommitName(3, QStringLiteral("AB")); }, "Edit of channel 3 name",
             "编辑信道 3 名称"},
            {[&] { Model()->CommitFrequency(3, false, QStringLiteral("146.1")); },
             "Edit of channel 3 transmit frequency", "编辑信道 3 发射频率"},
        };
        const std::string english = LanguagePath();
        // The language path is shared by the whole program. The guard sets it back even if a
        // comparison fails while Chinese is chosen, so later tests still read English.
        const auto restore = qScopeGuard([&] { SetLanguagePath(english); });
        for (const auto& c : cases) {
            c.edit();
            // The edit just made is the newest step, so its name is the one returned. The same
            // step is then read under the Chinese file, which shows that the wording is chosen on
            // reading and not fixed when the edit is made.
            QCOMPARE(QString::fromStdString(Doc().UndoName()), QString::fromUtf8(c.english));
            SetLanguagePath(TAVRIK_SOURCE_DIR "/res/chinese.lang");
            QCOMPARE(StepNameText(Doc().UndoStep()), QString::fromUtf8(c.chinese));
            SetLanguagePath(english);
        }
    }

    void editIsOneUndoStep() {
        const ImageBytes before = Doc().Image();
        EnterFrequency(15, Col::kRxFreq, QStringLiteral("145.5"));
        QTRY_VERIFY(!Doc().Image().IsRxEmpty(15));
        QVERIFY(Doc().CanUndo());
        QCOMPARE(QString::fromStdString(Doc().UndoName()),
                 QStringLiteral("Edit of channel 15 receive frequency"));
        // Programming an empty channel writes several fields of its record. A single Undo must
        // take them all back, down to the last byte of the image.
        Doc().Undo();
        QVERIFY(Doc().Image() == before);
        QVERIFY(CellText(15, Col::kRxFreq).isEmpty());
    }

    // Typing on the table without an open editor opens the current cell with what is typed.
    // The view's type-ahead search would make channel 14 (147.50000) current for "147.6",
    // and the frequency meant for channel 15 would land on it.
    void typingWithoutEditorLeavesCellAndImage() {
        // This is the neighbour a type-ahead search would jump to, as its text begins with the
        // same characters that are typed for channel 15.
        EnterFrequency(14, Col::kRxFreq, QStringLiteral("147.5"));
        Doc().SetModifiedFlag(false);
        const QModelIndex start = Model()->index(ChannelModel::RowOfChannel(15), Col::kRxFreq);
        Table()->setFocus();
        Table()->setCurrentIndex(start);
        const ImageBytes before = Doc().Image();

        QTest::keyClick(Table(), Qt::Key_1);
        // The first key goes to the table and opens the editor. The rest must wait for the focus,
        // or they would reach the table as well.
        QTRY_VERIFY(qobject_cast<CFreqEdit*>(QApplication::focusWidget()) != nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("47.6"));

        QCOMPARE(Table()->currentIndex(), start);
        // The key that opened the editor has to be part of the text. If it were lost, the field
        // would read 47.6.
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(),
                 QStringLiteral("147.6"));
        QVERIFY(Doc().Image() == before);  // nothing stored before the commit
        QVERIFY(!Doc().IsModified());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(15, true)),
                 QStringLiteral("147.60000"));
        QCOMPARE(Byte(15, 10) & 0x03, 0);  // simplex
        QCOMPARE(QString::fromStdString(Doc().Image().GetFreqText(14, true)),
                 QStringLiteral("147.50000"));
        QCOMPARE(CellText(14, Col::kTxFreq), QStringLiteral("147.50000"));
    }

    // A paste keeps what the field can hold and drops the rest; one that holds nothing
    // usable leaves the field as it was.
    void pasteKeepsTheValidCharacters_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("cell");
        // A blank is a valid character in a name and stays; the question mark is dropped.
        QTest::newRow("name with a question mark") << int(Col::kName) << "A B?"
                                                   << "A B";
        QTest::newRow("name longer than 4") << int(Col::kName) << "ab-12x"
                                            << "AB-1";
        QTest::newRow("frequency with a trailing blank") << int(Col::kRxFreq) << "146.5 "
                                                         << "146.50000";
        // Blanks and letters are removed before the length is applied. Cutting to nine characters
        // first would keep the two leading blanks and lose the last digits.
        QTest::newRow("padded frequency longer than the field")
            << int(Col::kRxFreq) << "  146.52500 MHz"
            << "146.52500";
        // The second point is dropped and the digits close up: 146.5.2 becomes 146.52.
        QTest::newRow("frequency with a second point") << int(Col::kRxFreq) << "146.5.2"
                                                       << "146.52000";
        QTest::newRow("frequency with a decimal comma") << int(Col::kRxFreq) << "146,525"
                                                        << "146.52500";
        QTest::newRow("nothing usable keeps the text") << int(Col::kRxFreq) << "abc"
                                                       << "145.00000";
    }
    void pasteKeepsTheValidCharacters() {
        QFETCH(int, column);
        QFETCH(QString, clipboard);
        QFETCH(QString, cell);
        // The channel is programmed first so that its name cell can be edited, and so that the
        // last row has a text to keep.
        Program145(2);
        QWidget* editor = StartEdit(2, column);
        QVERIFY(editor != nullptr);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);  // over the selected text
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!Table()->IsEditing());
        QCOMPARE(CellText(2, column), cell);
    }

    // A cell opened and left without a change stores nothing, also where its bytes are off
    // the raster the editors would snap to (a channel read from a radio).
    void cellLeftUnchangedStoresNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("leave");  // 0 Enter, 1 Tab, 2 click elsewhere
        QTest::newRow("receive 145.00300, Enter") << int(Col::kRxFreq) << 0;
        QTest::newRow("receive 145.00300, Tab") << int(Col::kRxFreq) << 1;
        QTest::newRow("transmit 138.99750, Enter") << int(Col::kTxFreq) << 0;
        QTest::newRow("transmit 138.99750, click") << int(Col::kTxFreq) << 2;
        QTest::newRow("name, Enter") << int(Col::kName) << 0;
    }
    void cellLeftUnchangedStoresNothing() {
        QFETCH(int, column);
        QFETCH(int, leave);
        // Receive 145.00300, offset 6.00550 minus: transmit 138.99750, name "AB".
        ImageBytes image = Doc().Image();
        const uint8_t record[16] = {0x00, 0x03, 0x50, 0x14, 0x00, 0x50, 0x05, 0x60,
                                    0x00, 0x00, 0xD1, 0x00, 0x0C, 0x0D, 0xFF, 0xFF};
        // The record goes straight into a copy of the image, at byte 80 for channel 5. Typing the
        // frequency could not produce it: 145.003 entered in an editor is stored as 145.00500.
        std::copy(std::begin(record), std::end(record), image.begin() + 16 * 5);
        Doc().ReplaceImage(image);
        Doc().RefreshViews();
        QCOMPARE(CellText(5, Col::kRxFreq), QStringLiteral("145.00300"));
        QCOMPARE(CellText(5, Col::kTxFreq), QStringLiteral("138.99750"));
        // Taken after the grid has shown the record, so that the comparison covers the visit to
        // the cell and not the loading.
        const ImageBytes before = Doc().Image();

        QPointer<QWidget> editor = StartEdit(5, column);
        QVERIFY(editor != nullptr);
        if (leave == 0) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (leave == 1) {
            // Tab opens the next editor, so IsEditing stays true. That is why the wait below looks
            // at the first editor's own end.
            QTest::keyClick(editor, Qt::Key_Tab);  // goes on to edit the next cell
        } else {
            // The number column cannot be edited, so this click closes the editor without opening
            // another.
            Click(30, Col::kNumber);
        }
        QTRY_VERIFY(editor.isNull());
        // Ends the edit that Tab may have opened in the next cell, before the document is
        // examined.
        Table()->CancelPendingEdit();

        QVERIFY(Doc().Image() == before);
        QVERIFY(!Doc().IsModified());
        // An unchanged cell must not leave an empty step either, or the user's next Undo would
        // appear to do nothing.
        QVERIFY(!Doc().CanUndo());
    }
};

// Supplies main with a QApplication and runs the slots of the class. As the class is declared in a
// source file and not in a header, its generated moc code is included right after.
QTEST_MAIN(ChannelTableTest)
#include "channel_table_test.moc"
