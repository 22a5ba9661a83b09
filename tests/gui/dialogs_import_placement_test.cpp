// SPDX-License-Identifier: GPL-3.0-or-later
// The import placement dialog: each choice reached and made from the keyboard, the channel
// offered first, its controls named for a screen reader, and its texts in Chinese.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "dialogs/import_placement.h"
#include "i18n/app_paths.h"
#include "image/radio_image.h"

using namespace tavrik;
using namespace tavrik::gui;

// Lets the enum travel through a QVariant, which addColumn() and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(tavrik::ImportPlacement::Kind)

namespace {

// Channels 1 to 3 and 5 programmed: 4 is the first empty one, 95 are empty.
RadioImage PartlyProgrammed() {
    ImageBytes bytes;
    // A channel whose bytes are left at 0xFF counts as empty. Four of the 99 are then given a
    // frequency, which leaves the 95 that the dialog has to report.
    bytes.fill(0xFF);
    RadioImage image(bytes);
    for (int n : {1, 2, 3, 5}) {
        image.SetFreqText(n, true, "146.52000");
    }
    return image;
}

// Gives null for a letter that belongs to no radio button, such as the c of the number field, so
// the caller knows that there is no choice to wait for.
QRadioButton* ChoiceOf(const ImportPlacementDialog& dialog, char mnemonic) {
    switch (mnemonic) {
        case 'a':
            return dialog.AtLocationsChoice();
        case 'e':
            return dialog.FirstEmptyChoice();
        case 's':
            return dialog.StartingAtChoice();
        default:
            return nullptr;
    }
}

// Finds the dialog that AskImportPlacement() makes for itself and hands to nobody. Null means that
// none is on the screen.
ImportPlacementDialog* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ImportPlacementDialog*>(w); dialog && w->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace

class ImportPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each data row too. The mnemonics below are those of the English texts, and the
    // Chinese row of another test leaves its own path behind.
    void init() { SetLanguagePath(std::string(TAVRIK_BIN_DIR) + "/english.lang"); }

    void eachChoiceIsMadeFromTheKeyboard_data() {
        QTest::addColumn<QString>("keys");  // mnemonics pressed with Alt, then text typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<tavrik::ImportPlacement::Kind>("kind");
        QTest::addColumn<int>("first");
        using Kind = tavrik::ImportPlacement::Kind;
        // The last column counts only for StartingAt; in the other rows the 1 is a filler that is
        // not compared.
        QTest::newRow("as it opens") << ""
                                     << "" << Kind::AtLocations << 1;
        QTest::newRow("first empty") << "e"
                                     << "" << Kind::FirstEmpty << 1;
        QTest::newRow("back to the Locations") << "ea"
                                               << "" << Kind::AtLocations << 1;
        // The first empty channel is offered; Alt+C goes to the number, typed over.
        QTest::newRow("starting at the first empty") << "s"
                                                     << "" << Kind::StartingAt << 4;
        QTest::newRow("starting at 40") << "sc"
                                        << "40" << Kind::StartingAt << 40;
        // The number is limited while it is typed: 1 and 15 are accepted, the 0 would make 150 and
        // is refused, so 15 remains. It is not cut down to the last channel.
        QTest::newRow("beyond the last channel") << "sc"
                                                 << "150" << Kind::StartingAt << 15;
    }
    void eachChoiceIsMadeFromTheKeyboard() {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(tavrik::ImportPlacement::Kind, kind);
        QFETCH(int, first);
        const RadioImage image = PartlyProgrammed();
        ImportPlacementDialog dialog(image);
        dialog.show();
        // Mnemonics and the focus widget depend on an active window, so no key is sent before
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.AtLocationsChoice());
        for (const QChar key : keys) {
            QTest::keyClick(&dialog, key.toLatin1(), Qt::AltModifier);
            // A mnemonic clicks its button as an animation, a moment later.
            if (QRadioButton* chosen = ChoiceOf(dialog, key.toLatin1())) {
                // The next key has to wait for this choice. In "sc" the Alt+C would otherwise come
                // while the number field is still disabled.
                QTRY_VERIFY(chosen->isChecked());
            }
        }
        if (!typed.isEmpty()) {
            // The offered 4 has to be selected as well as focused, or typing 40 would add to it
            // instead of replacing it.
            QCOMPARE(QApplication::focusWidget(), dialog.FirstChannel());
            QTest::keyClicks(QApplication::focusWidget(), typed);
        }
        // The number can be edited only while the choice that uses it is made.
        QCOMPARE(dialog.FirstChannel()->isEnabled(), kind == ImportPlacement::Kind::StartingAt);
        // Sent to whatever has the focus, a radio button or the number field, so Enter must accept
        // the dialog from either.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const ImportPlacement placement = dialog.Placement();
        QCOMPARE(placement.kind, kind);
        if (kind == ImportPlacement::Kind::StartingAt) {
            QCOMPARE(placement.first, first);
        }
    }

    void escapeCancels() {
        const RadioImage image = PartlyProgrammed();
        bool chosen = false;
        // AskImportPlacement() does not return until its dialog is closed. The timer is therefore
        // set first and fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&chosen] {
            ImportPlacementDialog* dialog = OpenDialog();
            // In a lambda QVERIFY leaves only the lambda and not the test. That is why the result
            // is carried out in chosen and checked at the end.
            QVERIFY(dialog != nullptr);
            // A choice made, then cancelled: nothing is placed.
            dialog->FirstEmptyChoice()->click();
            chosen = dialog->Placement().kind == ImportPlacement::Kind::FirstEmpty;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // An empty optional stands for cancelled, which keeps it apart from each of the three
        // placements.
        QVERIFY(!AskImportPlacement(nullptr, image).has_value());
        QVERIFY(chosen);
    }

    void everyControlIsNamedAndEveryLabelHasItsField_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english";
        QTest::newRow("chinese") << "chinese";
    }
    void everyControlIsNamedAndEveryLabelHasItsField() {
        QFETCH(QString, language);
        SetLanguagePath(std::string(TAVRIK_BIN_DIR) + "/" + language.toStdString() + ".lang");
        const RadioImage image = PartlyProgrammed();
        ImportPlacementDialog dialog(image);
        // Going through the children, and not a list of names, also takes in the buttons of the
        // button box and controls added later.
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QSpinBox*>(control)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
                // The ampersand marks the mnemonic in the visible text; in the accessible name it
                // would be one stray character to read out.
                QVERIFY2(!control->accessibleName().contains(QLatin1Char('&')),
                         qPrintable(control->accessibleName()));
            }
        }
        const QLabel* label = nullptr;
        // Labels without a buddy are plain text and are passed over. The one that is left must
        // lead to the number field.
        for (const QLabel* l : dialog.findChildren<QLabel*>()) {
            if (l->buddy() != nullptr) {
                label = l;
            }
        }
        QVERIFY(label != nullptr);
        QCOMPARE(label->buddy(), dialog.FirstChannel());
        // The number of empty channels, 99 less the 4 programmed, has to survive translation as
        // well.
        QVERIFY(dialog.FirstEmptyChoice()->text().contains(QStringLiteral("95")));
        if (language == QLatin1String("chinese")) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("导入信道列表"));
            QCOMPARE(label->text(), QStringLiteral("起始信道(&C)："));
            QCOMPARE(dialog.FirstChannel()->accessibleName(), QStringLiteral("起始信道："));
            // An English remnant on a button shows that its text was not taken from the Chinese
            // file.
            for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
                QVERIFY2(!b->text().contains(QStringLiteral("Cancel")) &&
                             !b->text().contains(QStringLiteral("the list")),
                         qPrintable(b->text()));
            }
        }
    }
};

QTEST_MAIN(ImportPlacementTest)
#include "dialogs_import_placement_test.moc"
