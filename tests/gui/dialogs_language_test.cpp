// SPDX-License-Identifier: GPL-3.0-or-later
// The language dialog and the next-language command over a folder of language files.
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "common/chinese_font.h"
#include "dialogs/dialogs.h"
#include "dialogs/language_dialog.h"
#include "dialogs_test_support.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

// Each test and data row gets its own folder and shell. The chosen language is checked in three
// places: the path in use, the name stored in setting.ini and the number of times the shell
// applied the texts.
class LanguageDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<TestShell> m_shell;

    // Language paths are std::string while the fixture gives QString, so the conversion is kept in
    // one place.
    std::string Lang(const char* name) const { return m_folder->File(name).toStdString(); }
    // Texts in the order of the list, so that one comparison covers the names, their order and
    // their number.
    static QStringList Entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts.append(list->itemText(i));
        }
        return texts;
    }
    std::string StoredLanguage() const {
        return profile::ReadString("setup", "language", "<none>", 260, SettingsPath());
    }

    // Folder order a .. f; display names sorted: "-----", "alpha", "English" twice, "Zulu".
    void WriteMixedFolder() {
        // Sorting ignores case, which puts alpha before English. The indexes used by the tests
        // follow from it: 0 is "-----", 1 alpha, 2 and 3 English, 4 Zulu.
        m_folder->Write("a.lang", "[Face]\ndisp=Zulu\n");
        m_folder->Write("b.lang", "[Face]\nother=1\n");  // no disp: "-----"
        m_folder->Write("c.lang", "[Face]\ndisp=\n");    // explicitly empty: not offered
        m_folder->Write("d.lang", "[Face]\ndisp=English\n");
        m_folder->Write("e.lang", "[Face]\ndisp=English\n");
        m_folder->Write("f.lang", "[Face]\ndisp=alpha\n");
        m_folder->Write("notes.txt", "[Face]\ndisp=Text\n");
        QVERIFY(QDir(m_folder->Path()).mkdir("g.lang"));  // a folder is no language file
    }

  private slots:
    void init() {
        m_folder = std::make_unique<ProgramFolderFixture>();
        // The stored "old" is the name of no file here, so it shows whether anything was written.
        m_folder->Write("setting.ini", "[setup]\nlanguage=old\n");
        m_shell = std::make_unique<TestShell>();
    }
    void cleanup() {
        m_shell.reset();
        m_folder.reset();
    }

    void listsDisplayNamesSortedWithTheCurrentOneSelected_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("selected");
        QTest::newRow("listed") << "d.lang" << 2;
        // The entry is selected by display name and not by file. e.lang is called English like
        // d.lang, so the first of the two is selected, 2 and not 3.
        QTest::newRow("second of equal names") << "e.lang" << 2;
        QTest::newRow("no display name") << "b.lang" << 0;
        // A.LANG is matched with a.lang whatever the case, and a.lang shows as Zulu, entry 4.
        QTest::newRow("path in other case") << "A.LANG" << 4;
        // c.lang exists but has no entry in the list, so nothing is selected, just as for a file
        // that is not there.
        QTest::newRow("empty display name") << "c.lang" << -1;
        QTest::newRow("not in the folder") << "x.lang" << -1;
    }
    void listsDisplayNamesSortedWithTheCurrentOneSelected() {
        QFETCH(QString, current);
        QFETCH(int, selected);
        WriteMixedFolder();
        SetLanguagePath(m_folder->File(current).toStdString());
        LanguageDialog dialog(*m_shell);
        QCOMPARE(Entries(dialog.List()),
                 QStringList({"-----", "alpha", "English", "English", "Zulu"}));
        QCOMPARE(dialog.List()->currentIndex(), selected);
    }

    void okTakesTheFirstFileInFolderOrderWithTheChosenName_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("expected");  // empty: nothing changes
        // Entry 3 stands for e.lang, but OK goes by the name English and takes d.lang, the first
        // file that has it. Accepting the dialog unchanged can therefore switch files.
        QTest::newRow("equal names give the first") << "e.lang" << 3 << "d.lang";
        QTest::newRow("another language") << "d.lang" << 4 << "a.lang";
        // The placeholder works as a name too: "-----" leads back to b.lang, the file without
        // disp.
        QTest::newRow("default name") << "d.lang" << 0 << "b.lang";
        QTest::newRow("the current one again") << "f.lang" << 1 << "f.lang";
        // With c.lang in use the list opens with nothing selected, and OK has to cope with the
        // index -1.
        QTest::newRow("nothing chosen") << "c.lang" << -1 << "";
    }
    void okTakesTheFirstFileInFolderOrderWithTheChosenName() {
        QFETCH(QString, current);
        QFETCH(int, choose);
        QFETCH(QString, expected);
        WriteMixedFolder();
        SetLanguagePath(Lang(qPrintable(current)));
        LanguageDialog dialog(*m_shell);
        dialog.show();
        dialog.List()->setCurrentIndex(choose);
        // Buttons are found by number: 1 is OK and 2 is Cancel.
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The texts are applied again in every case.
        QCOMPARE(m_shell->applied, 1);
        if (expected.isEmpty()) {
            QCOMPARE(LanguagePath(), Lang(qPrintable(current)));
            // With nothing chosen the settings are not written at all, so the old value survives.
            QCOMPARE(StoredLanguage(), std::string("old"));
        } else {
            QCOMPARE(LanguagePath(), Lang(qPrintable(expected)));
            // Only the base name is stored, without folder and suffix: a.lang is kept as "a".
            QCOMPARE(StoredLanguage(), QFileInfo(expected).completeBaseName().toStdString());
        }
    }

    void cancelChangesNothing() {
        WriteMixedFolder();
        SetLanguagePath(Lang("d.lang"));
        LanguageDialog dialog(*m_shell);
        dialog.show();
        // Another entry is selected first, so that Cancel has a choice to discard.
        dialog.List()->setCurrentIndex(4);
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 2), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(LanguagePath(), Lang("d.lang"));
        QCOMPARE(StoredLanguage(), std::string("old"));
        // Unlike OK, Cancel does not even apply the texts again.
        QCOMPARE(m_shell->applied, 0);
    }

    void emptyFolderOffersNothing() {
        LanguageDialog dialog(*m_shell);
        QCOMPARE(dialog.List()->count(), 0);
        dialog.show();
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
        QCOMPARE(StoredLanguage(), std::string("old"));
        // OK counts as accepted even with an empty list: nothing is stored, but the texts are
        // applied once.
        QCOMPARE(m_shell->applied, 1);
    }

    void translatedByNumber131() {
        // The numbers are the keys in [Resource]: 131 for the title, 1013 for the label and 2 for
        // Cancel.
        m_folder->Write("english.lang",
                        "[Face]\ndisp=English\n[Resource]\n131=Language\n1013=Choose\n2=Back\n");
        LanguageDialog dialog(*m_shell);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Language"));
        QCOMPARE(FindCtrl<QLabel>(&dialog, 1013)->text(), QStringLiteral("Choose"));
        QCOMPARE(FindCtrl<QPushButton>(&dialog, 2)->text(), QStringLiteral("Back"));
        QCOMPARE(dialog.List()->currentText(), QStringLiteral("English"));
    }

    // Chinese chosen on a desktop without a Chinese font: the dialog says, in English, which
    // package to install, while that entry is chosen; the start-up says it once a run.
    void chineseWithoutAFontIsToldInEnglish_data() {
        QTest::addColumn<bool>("fontInstalled");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("noteShown");
        QTest::newRow("no font, Chinese") << false << "zh.lang" << true;
        QTest::newRow("no font, English") << false << "en.lang" << false;
        QTest::newRow("font, Chinese") << true << "zh.lang" << false;
    }
    void chineseWithoutAFontIsToldInEnglish() {
        QFETCH(bool, fontInstalled);
        QFETCH(QString, current);
        QFETCH(bool, noteShown);
        m_folder->Write("en.lang", "[Face]\ndisp=English\n[Resource]\n1=OK\n");
        m_folder->Write("zh.lang",
                        QString::fromUtf8("[Face]\ndisp=简体中文\n[Resource]\n1=确定\n").toUtf8());
        // The plus turns each lambda into a plain function pointer. Without it the two branches
        // would have different types and the conditional would not compile.
        SetChineseFontCheck(fontInstalled ? +[] { return true; } : +[] { return false; });
        // That the note was already given is remembered outside the dialog, so each row has to
        // start afresh.
        ResetChineseFontWarning();
        // A failed QVERIFY returns at once. The guard still puts the real font check back, so the
        // tests that follow do not run with a made-up one.
        auto restore = qScopeGuard([] {
            SetChineseFontCheck(nullptr);
            ResetChineseFontWarning();
        });
        SetLanguagePath(Lang(current.toUtf8().constData()));

        LanguageDialog dialog(*m_shell);
        dialog.show();
        // A child widget counts as visible only when its window is shown, so show() has to come
        // before this.
        QCOMPARE(dialog.FontNote()->isVisible(), noteShown);
        if (noteShown) {
            QVERIFY(dialog.FontNote()->text().contains("fonts-wqy-microhei"));
            // Han characters in the note could not be read on the very desktop it is meant for.
            QVERIFY(!HasHanText(dialog.FontNote()->text()));
            // Selecting another entry is enough; the note follows the list before OK is pressed.
            dialog.List()->setCurrentIndex(dialog.List()->findText("English"));
            QVERIFY(!dialog.FontNote()->isVisible());
        }

        const QString first = ChineseFontNoteOnce(LanguagePath());
        // The start-up note goes by the same condition as the one in the dialog; where it does not
        // apply, the text is empty.
        QCOMPARE(first, noteShown ? MissingChineseFontNote() : QString());
        QCOMPARE(ChineseFontNoteOnce(LanguagePath()), QString());  // once a run
    }

    // The check itself: a family covers Han text only with a glyph of its own for each
    // character; no family, or only Latin ones, covers nothing.
    void fontCoverageOfHanText() {
        // No family at all must give false. A plain check that each family in the list covers the
        // text would be true for an empty list.
        QVERIFY(!FamiliesCoverHan({}));
        const QStringList han = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        QString latinOnly;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
            // Looks for an installed family that claims Latin but not Chinese. Private families
            // are left out, as they are reserved for the system's own use.
            if (!han.contains(family) && !QFontDatabase::isPrivateFamily(family)) {
                latinOnly = family;
                break;
            }
        }
        // A desktop may have no such family; then there is nothing to check and the test goes on.
        if (!latinOnly.isEmpty()) {
            QVERIFY2(!FamiliesCoverHan({latinOnly}), qPrintable(latinOnly));
        }
        // QSKIP ends the function, so the checks that need no Chinese font stand above it where
        // they can.
        if (han.isEmpty()) {
            QSKIP("no Chinese font installed here");
        }
        QVERIFY(FamiliesCoverHan(han));
        QVERIFY(HasHanText(QString::fromUtf8("信道 1")));
        // The dash and the fraction lie outside ASCII but are not Han characters, so a test for
        // ASCII alone would fail here.
        QVERIFY(!HasHanText(QStringLiteral("Channel 1 – ½")));
    }

    void nextLanguageCyclesInFolderOrder() {
        // Created out of order: folder order is the order of the file names.
        m_folder->Write("c.lang", "[Face]\ndisp=\n");
        m_folder->Write("a.lang", "[Face]\ndisp=A\n");
        // The cycle goes by files and not by display names. The empty b.lang takes part, and so
        // does c.lang, which the dialog does not offer.
        m_folder->Write("b.lang", "");
        QVERIFY(QDir(m_folder->Path()).mkdir("d.lang"));
        SetLanguagePath(Lang("b.lang"));
        // Starting from b.lang the steps are c, then round to a, then b and c again. The folder
        // d.lang is passed over, or it would come after c.
        const char* expected[] = {"c", "a", "b", "c"};
        for (const char* name : expected) {
            NextLanguage(*m_shell);
            QCOMPARE(LanguagePath(), Lang(qPrintable(QString(name) + ".lang")));
            QCOMPARE(StoredLanguage(), std::string(name));
        }
        // One for each of the four calls: a step applies the texts once.
        QCOMPARE(m_shell->applied, 4);

        SetLanguagePath(Lang("gone.lang"));  // a current file not found leads to the first
        NextLanguage(*m_shell);
        QCOMPARE(LanguagePath(), Lang("a.lang"));
    }

    // Files in the user's own language folder are offered too; one named like a shipped
    // file stands in for it, and the choice is found again at the next start.
    void usersOwnFilesAreOfferedBesideTheShippedOnes() {
        WriteMixedFolder();
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("tavrik")));
        // Points the user's data folder at a temporary one, so the files of whoever runs the test
        // play no part.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString own = data.filePath(QStringLiteral("tavrik/klingon.lang"));
        QFile klingon(own);
        QVERIFY(klingon.open(QIODevice::WriteOnly));
        klingon.write("[Face]\ndisp=tlhIngan\n");
        // Closed before the dialog is built, so that the text is on the disk when the folder is
        // read.
        klingon.close();
        QFile mine(data.filePath(QStringLiteral("tavrik/d.lang")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        // Has the file name of a shipped language but another display name, which makes the
        // replacement visible in the list.
        mine.write("[Face]\ndisp=My English\n");
        mine.close();

        SetLanguagePath(Lang("a.lang"));
        LanguageDialog dialog(*m_shell);
        // Of the two files called English, d.lang now shows as My English and e.lang keeps its
        // name. With klingon.lang that makes six entries, sorted together whichever folder they
        // come from.
        QCOMPARE(Entries(dialog.List()),
                 QStringList({"-----", "alpha", "English", "My English", "tlhIngan", "Zulu"}));
        dialog.show();
        dialog.List()->setCurrentIndex(4);
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
        // The path in use points into the user's folder, while the settings hold only "klingon",
        // with no hint of where the file lies.
        QCOMPARE(LanguagePath(), QFile::encodeName(own).toStdString());
        QCOMPARE(StoredLanguage(), std::string("klingon"));
        // Moved away from the choice on purpose: the start-up has only the stored name and must
        // find the file in the user's folder again.
        SetLanguagePath(Lang("a.lang"));
        ChooseLanguageAtStartup();
        QCOMPARE(LanguagePath(), QFile::encodeName(own).toStdString());
        // The environment belongs to the whole process, so later tests would otherwise look into a
        // folder that is gone.
        qunsetenv("XDG_DATA_HOME");
    }

    // A choice that cannot be stored still takes effect, and the user is told that it lasts
    // only until the program ends.
    void failedWriteIsShown() {
        WriteMixedFolder();
        QVERIFY(QFile::remove(m_folder->File("setting.ini")));
        // A folder in place of the settings file makes the write fail for any user, even for root,
        // whom file permissions would not stop.
        QVERIFY(QDir(m_folder->Path()).mkdir(QStringLiteral("setting.ini")));
        // Keeps the display name alpha, so the entry is still number 1, and adds the text expected
        // as the caption of the box.
        m_folder->Write("f.lang", "[Face]\ndisp=alpha\n[String]\nIDS_ERROR=Error\n");
        SetLanguagePath(Lang("a.lang"));
        BoxCatcher boxes;
        LanguageDialog dialog(*m_shell);
        dialog.show();
        dialog.List()->setCurrentIndex(1);  // alpha
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
        // The language is switched and applied although the write failed; the box is the one
        // difference the user sees.
        QCOMPARE(LanguagePath(), Lang("f.lang"));
        QCOMPARE(m_shell->applied, 1);
        QCOMPARE(boxes.texts.size(), 1);
        // The message names the settings file, so the user knows where to look for the cause.
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("could not be saved")) &&
                     boxes.texts.first().contains(m_folder->File("setting.ini")),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(boxes.captions.first(), QStringLiteral("Error"));
    }

    // The test folder holds no language file, so there is no first one to go to. The path and the
    // stored name stay as they are, and the texts are applied once all the same.
    void nextLanguageWithoutFilesOnlyReapplies() {
        SetLanguagePath(Lang("english.lang"));
        NextLanguage(*m_shell);
        QCOMPARE(LanguagePath(), Lang("english.lang"));
        QCOMPARE(StoredLanguage(), std::string("old"));
        QCOMPARE(m_shell->applied, 1);
    }
};

QTEST_MAIN(LanguageDialogTest)
#include "dialogs_language_test.moc"
