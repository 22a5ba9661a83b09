// SPDX-License-Identifier: GPL-3.0-or-later
// Every window and dialog as a screen reader and a keyboard user meet it, in both shipped
// languages: each control that takes the focus is named (and not by its value), the
// mnemonics of a window are unique, Tab reaches every control of a dialog, the find bar
// says what it found, the FM presets grid lets Tab out and draws in the palette's colours,
// and every button of a dialog takes its text from the language file.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "common/announce.h"
#include "common/chinese_font.h"
#include "common/contrast.h"
#include "common/translate.h"
#include "dialogs/about_help.h"
#include "dialogs/backup_dialog.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/dialogs.h"
#include "dialogs/fill_dialog.h"
#include "dialogs/fleet_dialog.h"
#include "dialogs/import_placement.h"
#include "dialogs/language_dialog.h"
#include "dialogs/port_dialog.h"
#include "dialogs/report_dialog.h"
#include "dialogs/stock_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/write_questions.h"
#include "editor/channel_table.h"
#include "editor/find_bar.h"
#include "exchange/channel_csv.h"
#include "exchange/stock_lists.h"
#include "i18n/app_paths.h"
#include "image/image_diff.h"
#include "image/tavrik_doc.h"
#include "mainwin_test_support.h"
#include "settings/fm_preset_dialog.h"

using tavrik::gui::CtrlId;
using tavrik::gui::test::AppWindow;
using tavrik::gui::test::ProgramFolder;
namespace gui = tavrik::gui;

namespace {

// Controls that other parts of the program have still to name: each is reported as a
// remaining gap rather than failing the test, and each is to leave this list when its
// owner names it. Identified as "<window>: <control>", the way the test prints them.
const QSet<QString> kNamesStillMissing = {
    // Qt's own page set-up dialog: its lists are Qt's, named by their values.
    QStringLiteral("print set-up: QComboBox#pageSizeCombo"),
    QStringLiteral("print set-up: QComboBox#unitCombo"),
    QStringLiteral("print set-up: QComboBox#pagesPerSheetCombo"),
    QStringLiteral("print set-up: QComboBox#pagesPerSheetLayoutCombo"),
};

// Mnemonics shared on purpose: the VFO B panel's labels repeat VFO A's (the alphabet has
// too few letters for both panels, the options and the menus), and a second Alt+letter
// goes on from VFO A's field to VFO B's.
const QSet<QString> kMnemonicsStillShared = {
    QStringLiteral("main window: QLabel 1103"), QStringLiteral("main window: QLabel 1107"),
    QStringLiteral("main window: QLabel 1111"), QStringLiteral("main window: QLabel 1113"),
    QStringLiteral("main window: QLabel 1115"), QStringLiteral("main window: QLabel 1117"),
    QStringLiteral("main window: QLabel 1119"),
};

// "<class>#<objectName>", "<class> <ctrlId>", or the class with its nearest named ancestor.
QString Describe(const QWidget* w) {
    const QString cls = QString::fromLatin1(w->metaObject()->className()).remove("tavrik::gui::");
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
        return cls + QLatin1Char('#') + w->objectName();
    }
    if (CtrlId(w) != 0) {
        return cls + QLatin1Char(' ') + QString::number(CtrlId(w));
    }
    for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow();
         p = p->parentWidget()) {
        if (CtrlId(p) != 0 || !p->objectName().isEmpty()) {
            return cls + QStringLiteral(" in ") + Describe(p);
        }
    }
    return cls;
}

// The controls a keyboard user can land on: visible, taking the focus by Tab, not standing
// in for another (a combo box's line edit is the combo box).
QList<QWidget*> FocusableControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->focusProxy() != nullptr ||
            !(w->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (qobject_cast<QComboBox*>(w->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr) {
            continue;  // the line edit of an editable list or a spin box
        }
        controls << w;
    }
    return controls;
}

QString ValueOf(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        return c->currentText();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->text();
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        return s->text();
    }
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        iface != nullptr && iface->valueInterface() != nullptr) {
        return iface->valueInterface()->currentValue().toString();
    }
    return {};
}

// What a screen reader says the control is: its accessible name, or, where that is only its
// value (a list on this platform names itself by its current text), the label that leads
// to it. A group box around a field does not count: it names a group, not the field.
QString NameOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface == nullptr) {
        return {};
    }
    const QString name = iface->text(QAccessible::Name);
    if (!name.isEmpty() && name != ValueOf(w)) {
        return name;
    }
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
        auto* label = qobject_cast<QLabel*>(other->object());
        if (label != nullptr && label->buddy() == w && !other->text(QAccessible::Name).isEmpty()) {
            return other->text(QAccessible::Name);
        }
    }
    return name;
}

// The mnemonic letter of a text ("F&ind" is i, "查找(&I)" is i), or 0.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    return {};
}

// Every mnemonic of the window: the letter, and the control that carries it with its text.
// The menu bar's titles, buttons, checkable group boxes and labels that lead to a field.
QMultiMap<QChar, std::pair<QString, QString>> Mnemonics(QWidget* window) {
    QMultiMap<QChar, std::pair<QString, QString>> found;
    auto add = [&](const QString& text, const QString& what) {
        if (const QChar m = Mnemonic(text); !m.isNull()) {
            found.insert(m, {what, text});
        }
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window)) {
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(b->text(), Describe(w));
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g != nullptr && g->isCheckable()) {
            add(g->title(), Describe(w));
        } else if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->buddy() != nullptr) {
            add(l->text(), Describe(w));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                add(a->text(), QStringLiteral("menu"));
            }
        }
    }
    return found;
}

// Every value of a language file, as its lines give them.
QSet<QString> LanguageValues(const QString& path) {
    QFile file(path);
    QSet<QString> values;
    if (!file.open(QIODevice::ReadOnly)) {
        return values;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char(';'))) {
            values.insert(line.mid(eq + 1).trimmed());
        }
    }
    return values;
}

// Runs open, which shows a modal window; inspect gets it once it is up, then it is closed.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (seen || modal == nullptr || !modal->isVisible()) {
            return;
        }
        seen = true;
        inspect(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    poll.start(10);
    open();
    QVERIFY2(seen, "the modal window did not come up");
}

// The Tab key pressed over and over from the window's first control: the controls it lands on.
QSet<QWidget*> TabStops(QWidget* window, int presses) {
    QSet<QWidget*> reached;
    window->activateWindow();
    for (int i = 0; i < presses; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != window) {
            break;
        }
        reached << (focus->focusProxy() ? focus->focusProxy() : focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<AppWindow> m_window;

    using Inspect = std::function<void(const QString& window, QWidget*)>;

    // Opens each window and dialog of the program in turn and hands it to inspect.
    void EveryWindow(const Inspect& inspect, bool dialogsOnly = false) {
        AppWindow& main = *m_window;
        if (!dialogsOnly) {
            main.findChild<gui::FindBar*>()->Activate();
            inspect(QStringLiteral("main window"), &main);
            main.findChild<gui::FindBar*>()->hide();
        }
        auto shown = [&](const QString& name, QDialog& dialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            inspect(name, &dialog);
            dialog.close();
        };
        {
            gui::PortDialog dialog(main, &main);
            shown(QStringLiteral("port"), dialog);
        }
        {
            gui::LanguageDialog dialog(main, &main);
            shown(QStringLiteral("language"), dialog);
        }
        {
            gui::CFmPresetDlg dialog(main, &main);
            shown(QStringLiteral("FM presets"), dialog);
        }
        {
            gui::FillDialog dialog(main.Document().Image(), {1, 2, 3}, &main);
            shown(QStringLiteral("fill"), dialog);
        }
        {
            gui::StockListDialog dialog(tavrik::StockFolder(TAVRIK_SOURCE_DIR "/res"),
                                        main.Document().Image(), &main);
            shown(QStringLiteral("stock"), dialog);
        }
        {
            gui::BackupDialog dialog(m_folder->Folder().toStdString(), &main);
            shown(QStringLiteral("backup"), dialog);
        }
        {
            tavrik::Difference d;
            d.area = tavrik::Difference::Area::Channel;
            d.index = 1;
            d.field = "rx_freq";
            d.before = "146.52000";
            d.after = "145.50000";
            gui::CompareDialog dialog(QStringLiteral("Compare"), QStringLiteral("Old, new"), {d},
                                      &main);
            shown(QStringLiteral("compare"), dialog);
        }
        {
            tavrik::ImportReport report;
            report.imported = 1;
            report.skipped = 1;
            report.Add({3, tavrik::Error(tavrik::ErrorCode::BadContent, "IDS_X", "bad row"), true,
                        true, false});
            gui::ReportDialog dialog(report, QStringLiteral("Import"), &main);
            shown(QStringLiteral("report"), dialog);
        }
        {
            gui::ImportPlacementDialog dialog(main.Document().Image(), &main);
            shown(QStringLiteral("import placement"), dialog);
        }
        {
            gui::AboutDialog dialog(&main);
            shown(QStringLiteral("about"), dialog);
        }
        {
            gui::TransferDialog dialog(main, true, &main);
            shown(QStringLiteral("transfer"), dialog);
        }
        {
            gui::FleetDialog dialog(main, &main);
            shown(QStringLiteral("fleet"), dialog);
        }
        gui::OpenHelp(main);
        if (QWidget* help = gui::HelpWindow()) {
            QVERIFY(QTest::qWaitForWindowExposed(help));
            inspect(QStringLiteral("help"), help);
            help->close();
        } else {
            QFAIL("the help window did not open");
        }
        WithModal(
            [&] {
                tavrik::Difference d;
                d.area = tavrik::Difference::Area::Option;
                d.field = "squelch";
                d.before = "3";
                d.after = "5";
                gui::ShowWritePreview(&main, {d});
            },
            [&](QWidget* w) { inspect(QStringLiteral("write preview"), w); });
        WithModal([&] { gui::PrintSetup(main); },
                  [&](QWidget* w) { inspect(QStringLiteral("print set-up"), w); });
        WithModal([&] { main.Action(gui::kCmdViewGoto)->trigger(); },
                  [&](QWidget* w) { inspect(QStringLiteral("Go to channel"), w); });
    }

    void UseLanguage(const QString& language) {
        m_folder->UseLanguage(language);
        m_window->ApplyLanguage();
    }

  private slots:
    void init() {
        m_folder = std::make_unique<ProgramFolder>();
        QFile::copy(TAVRIK_SOURCE_DIR "/res/english.html", m_folder->Path("english.html"));
        QFile::copy(TAVRIK_SOURCE_DIR "/res/chinese.html", m_folder->Path("chinese.html"));
        m_window = std::make_unique<AppWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() {
        if (QWidget* help = gui::HelpWindow()) {
            help->close();
        }
        m_window.reset();
        m_folder.reset();
    }

    void everyControlIsNamedNotByItsValue_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("english");
        QTest::newRow("Chinese") << QStringLiteral("chinese");
    }
    void everyControlIsNamedNotByItsValue() {
        QFETCH(QString, language);
        UseLanguage(language);
        QStringList faults;
        QStringList gaps;
        int checked = 0;
        EveryWindow([&](const QString& window, QWidget* top) {
            for (QWidget* w : FocusableControls(top)) {
                ++checked;
                const QString name = NameOf(w);
                const QString value = ValueOf(w);
                QString fault;
                if (name.trimmed().isEmpty()) {
                    fault = QStringLiteral("no name");
                } else if (!value.isEmpty() && name == value) {
                    fault = QStringLiteral("named by its value \"%1\"").arg(value);
                } else if (name.contains(QLatin1Char('\t'))) {
                    fault = QStringLiteral("a tab in its name \"%1\"").arg(name);
                }
                if (fault.isEmpty()) {
                    continue;
                }
                const QString id = window + QStringLiteral(": ") + Describe(w);
                (kNamesStillMissing.contains(id) ? gaps : faults)
                    << id + QStringLiteral(", ") + fault;
            }
        });
        QVERIFY(checked > 50);
        if (!gaps.isEmpty()) {
            qInfo("Still unnamed, owned elsewhere:\n  %s", qPrintable(gaps.join("\n  ")));
        }
        for (const QString& fault : faults) {
            qInfo("%s", qPrintable(fault));
        }
        QVERIFY2(faults.isEmpty(), "unnamed controls, listed above");
    }

    void mnemonicsAreUniquePerWindow_data() { everyControlIsNamedNotByItsValue_data(); }
    void mnemonicsAreUniquePerWindow() {
        QFETCH(QString, language);
        UseLanguage(language);
        QStringList clashes;
        QStringList shared;
        EveryWindow([&](const QString& window, QWidget* top) {
            const auto found = Mnemonics(top);
            for (const QChar key : found.uniqueKeys()) {
                const auto carriers = found.values(key);
                if (carriers.size() < 2) {
                    continue;
                }
                QStringList texts;
                int known = 0;
                for (const auto& [what, text] : carriers) {
                    texts << what + QStringLiteral(" \"") + text + QLatin1Char('"');
                    known += kMnemonicsStillShared.contains(window + QStringLiteral(": ") + what);
                }
                const QString clash = window + QStringLiteral(": Alt+") + key +
                                      QStringLiteral(" on ") + texts.join(QStringLiteral(", "));
                (carriers.size() - known <= 1 ? shared : clashes) << clash;
            }
        });
        if (!shared.isEmpty()) {
            qInfo("Shared on purpose:\n  %s", qPrintable(shared.join("\n  ")));
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // From the first control, Tab comes to every control of each dialog: none is out of
    // reach and none keeps the keyboard for itself.
    void tabReachesEveryControlOfADialog() {
        QStringList unreached;
        EveryWindow(
            [&](const QString& window, QWidget* top) {
                const QList<QWidget*> controls = FocusableControls(top);
                if (!controls.isEmpty()) {
                    controls.first()->setFocus(Qt::TabFocusReason);
                }
                const QSet<QWidget*> reached = TabStops(top, 3 * controls.size() + 3);
                // Tab comes to the chosen button of a group of radio buttons; the arrows
                // move the choice within it.
                auto groupReached = [&](QWidget* w) {
                    auto* radio = qobject_cast<QRadioButton*>(w);
                    if (radio == nullptr || !radio->autoExclusive()) {
                        return false;
                    }
                    for (QRadioButton* r : radio->parentWidget()->findChildren<QRadioButton*>(
                             Qt::FindDirectChildrenOnly)) {
                        if (reached.contains(r)) {
                            return true;
                        }
                    }
                    return false;
                };
                for (QWidget* w : controls) {
                    if (w->isEnabled() && !reached.contains(w) && !groupReached(w)) {
                        unreached << window + QStringLiteral(": ") + Describe(w);
                    }
                }
            },
            true);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(QLatin1Char('\n'))));
    }

    // Dialogs show OK, Cancel and their other buttons in the language of the file; message
    // boxes keep the English buttons they always had (as the report of an import does).
    void dialogButtonsComeFromTheLanguageFile_data() { everyControlIsNamedNotByItsValue_data(); }
    void dialogButtonsComeFromTheLanguageFile() {
        QFETCH(QString, language);
        UseLanguage(language);
        const QSet<QString> values = LanguageValues(m_folder->Path(language + ".lang"));
        QStringList foreign;
        int buttons = 0;
        EveryWindow(
            [&](const QString& window, QWidget* top) {
                if (qobject_cast<QMessageBox*>(top) != nullptr) {
                    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
                        if (b->isVisibleTo(top) && !b->text().isEmpty()) {
                            QCOMPARE(b->text(), QStringLiteral("OK"));
                        }
                    }
                    return;
                }
                // Qt's own dialog takes its texts from Qt's translation.
                if (qobject_cast<QPageSetupDialog*>(top) != nullptr) {
                    return;
                }
                for (QPushButton* b : top->findChildren<QPushButton*>()) {
                    if (!b->isVisibleTo(top) || b->text().isEmpty()) {
                        continue;
                    }
                    ++buttons;
                    if (!values.contains(b->text())) {
                        foreign << window + QStringLiteral(": ") + b->text();
                    }
                }
            },
            true);
        QVERIFY(buttons > 15);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    }

    // The port dialog's device lines are text to read, not disabled grey, and each tells
    // a screen reader about the port button beside it.
    void portDeviceTextIsReadableAndDescribesItsButton() {
        gui::PortDialog dialog(*m_window, m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int n = 1; n <= 8; ++n) {
            QLabel* line = dialog.PortLabel(n);
            QVERIFY(line != nullptr && !line->text().isEmpty());
            const QPalette::ColorGroup group =
                line->isEnabled() ? QPalette::Active : QPalette::Disabled;
            const double contrast =
                tavrik::gui::ContrastRatio(line->palette().color(group, QPalette::WindowText),
                                           line->palette().color(group, QPalette::Window));
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
            QCOMPARE(dialog.PortButton(n)->accessibleDescription(), line->text());
        }
    }

    // The find bar speaks where it is for when it opens, what it found, and "Not found" as
    // often as it happens, without the keyboard leaving the field.
    void findBarAnnouncesOpeningAndResults() {
        QStringList said;
        gui::SetAnnouncementObserver([&](QWidget* source, const QString& text) {
            QCOMPARE(source, static_cast<QWidget*>(m_window->findChild<gui::FindBar*>()->Field()));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
            // What a reader hears where Qt has no announcements: the field's description.
            QCOMPARE(source->accessibleDescription(), text);
#endif
            said << text;
        });
        auto restore = qScopeGuard([] { gui::SetAnnouncementObserver(nullptr); });
        tavrik::RadioImage image(m_window->Document().Image().Bytes());
        image.SetFreqText(5, true, "146.52000");
        m_window->Document().ReplaceImage(image.Bytes());
        m_window->Document().RefreshViews();
        auto* bar = m_window->findChild<gui::FindBar*>();
        bar->Activate();
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0].contains(QStringLiteral("type a name")));
        QTest::keyClicks(bar->Field(), "146.52");
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), bar->Field());
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[1].startsWith(QStringLiteral("Channel 5, 146.52000")), qPrintable(said[1]));
        bar->Field()->setText(QStringLiteral("XYZZY"));
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        QTest::keyClick(bar->Field(), Qt::Key_F3);
        QCOMPARE(said.mid(2), QStringList({"Not found", "Not found"}));
        // Typing again gives the field back its own description.
        QTest::keyClick(bar->Field(), Qt::Key_A);
        QVERIFY(bar->Field()->accessibleDescription().isEmpty());
        QCOMPARE(NameOf(bar->Field()), QStringLiteral("Find:"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
