// SPDX-License-Identifier: GPL-3.0-or-later
// Backups, comparison and the transfer log in the window: a read and a write leave a
// backup and a trace, the backup list opens one as an untitled document, and the compare
// dialog lists what differs from a file or from the radio in the current language.
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "app/main_window.h"
#include "dialogs/backup_dialog.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/dialogs.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/transfer_records.h"
#include "dialogs_test_support.h"
#include "exchange/backups.h"
#include "i18n/language.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

namespace {

// Drives the real dialogs against a simulated radio and checks what is left in files, in the
// document and on screen. Per test, init builds a temporary data folder, a program folder and a
// shell, and cleanup takes them down in reverse. A test that transfers first writes a radio image,
// starts the simulator on it and maps its device to port 3, and only then opens a dialog. Backups
// are found through the data folder set in the environment, while compare results come back
// through two globals that a hook fills.
constexpr int kTransferLimitMs = 20000;

// Filled by CaptureCompare and read by the compare tests after the command returns. init empties
// both, so results of an earlier test cannot satisfy a later one.
QStringList g_rows;
QString g_summary;

// Flattens each row to "field | file or radio | document": a squelch of 6 in the file and 2 in the
// document becomes "Option Rauschsperre | 6 | 2".
void CaptureCompare(CompareDialog& dialog) {
    // One test compares twice, so rows of the first run must not stay in front of those of the
    // second.
    g_rows.clear();
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = dialog.List()->topLevelItem(i);
        g_rows << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
    }
    g_summary = dialog.Summary()->text();
}

// The standard test language with more texts in its [String] section.
QByteArray LanguageWith(const QByteArray& strings) {
    QByteArray text = StandardLanguage();
    // The new lines go directly under the section header, so the last one must end in a newline or
    // it would run into the entry that follows.
    text.replace("[String]\n", "[String]\n" + strings);
    return text;
}

// Presses OK of the transfer dialog that a command opens.
void StartTransferWhenShown() {
    // Must be armed before the command that opens the dialog: the timer fires from the event loop
    // that runs while the command waits. Each shot looks once and arms another until a visible
    // TransferDialog is found.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<TransferDialog*>(w); d != nullptr && d->isVisible()) {
                FindCtrl<QPushButton>(d, 1)->click();
                return;
            }
        }
        StartTransferWhenShown();
    });
}

}  // namespace

class BackupCompareTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TestShell> m_shell;

    // Follows XDG_DATA_HOME as init sets it, so it is valid only between init and cleanup.
    QString BackupFolder() const { return m_data->filePath("tavrik/backups"); }
    // Replaces setting.ini as a whole. It needs a running simulator for the device path, and the
    // number 3 is what later appears as "COM3" in the backup entry.
    void WriteSettings(const QString& device) {
        m_folder->Write("setting.ini",
                        "[setup]\ncom=3\nsearchcom=0\n[ports]\n3=" + device.toLocal8Bit() + "\n");
    }
    // Each call builds the same image, so tests can call it again to get the expected value.
    // Setting the receive frequency of channel 4 gives it the same transmit frequency, which is
    // why clearing it shows up as two differences in the compare test.
    ImageBytes Programmed() {
        CTavrikDoc doc;
        doc.NewDocument();
        RawEdit(doc)->SetFreqText(4, true, "145.50000");
        RawEdit(doc)->SetSquelch(6);
        doc.UpdateImageIndexes();
        return doc.Image().Bytes();
    }
    void RunTransfer(bool isRead) {
        TransferDialog dialog(*m_shell, isRead);
        dialog.show();
        QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
        // The transfer goes on after the click returns, so this keeps the event loop running until
        // the dialog closes itself. The limit only ends a transfer that hangs.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
    }

  private slots:
    void init() {
        m_data = std::make_unique<QTemporaryDir>();
        // Set before any transfer, so backups land in the temporary folder and not in the data
        // folder of the user running the tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
        m_folder = std::make_unique<ProgramFolderFixture>();
        // Only these texts are German; those not given here, such as "receive frequency" or "No
        // differences.", still appear in English. A row can therefore mix both, which shows which
        // part came from the language file.
        m_folder->Write("english.lang", LanguageWith("IDS_DIFF_CHANNEL=Kanal\n"
                                                     "IDS_DIFF_OPTION=Option\n"
                                                     "IDS_DIFF_SQUELCH=Rauschsperre\n"
                                                     "IDS_DIFF_EMPTY=(leer)\n"
                                                     "IDS_COMPARE_COUNT=%1 Unterschiede\n"));
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
        SetCompareDialogHook(CaptureCompare);
        g_rows.clear();
        g_summary.clear();
    }
    void cleanup() {
        SetCompareDialogHook(nullptr);
        m_shell.reset();
        m_folder.reset();
        m_data.reset();
    }

    void readAndWriteLeaveABackupAndATrace() {
        const ImageBytes radio = Programmed();
        m_folder->Write("radio.8Q", DataFile(radio));
        Sim sim({"--load", m_folder->File("radio.8Q")});
        WriteSettings(sim.Device());

        RunTransfer(true);
        std::vector<backups::Entry> list = backups::List(BackupFolder().toStdString());
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0].direction, backups::Direction::Read);
        QCOMPARE(QString::fromStdString(list[0].port), QStringLiteral("COM3"));
        QCOMPARE(list[0].channels, 2);  // channel 1 of a new document, and channel 4
        QFile storedFile(QString::fromStdString(list[0].path));
        QVERIFY(storedFile.open(QIODevice::ReadOnly));
        const QByteArray stored = storedFile.readAll();
        // The stored file starts with a header that the radio does not supply, so only the radio's
        // part of the image is compared.
        QCOMPARE(stored.mid(kHeaderSize, kRadioBytes),
                 QByteArray(reinterpret_cast<const char*>(radio.data()), kRadioBytes));

        // The trace of the read, as --trace writes it: the wake-up out, the blocks in.
        const QString trace = QString::fromStdString(LastTransferTrace());
        // The multiline option lets ^ match at the start of any trace line, not just at the start
        // of the whole text.
        QVERIFY2(trace.contains(QRegularExpression("^ *\\d+\\.\\d{3} PC>  05 50 52 4F 47 52 41 4D",
                                                   QRegularExpression::MultilineOption)),
                 qPrintable(trace.left(400)));
        QVERIFY(trace.contains(QStringLiteral("RAD< 57 00 00 10")));
        QVERIFY(trace.contains(QStringLiteral(" --   close ")));

        // The read left squelch 6 in the document, so the image now written differs from the one
        // just read.
        RawEdit(m_shell->Document())->SetSquelch(1);
        // The plain write, whose trace is the write alone.
        SetBackupBeforeWriting(false);
        RunTransfer(false);
        list = backups::List(BackupFolder().toStdString());
        // One entry from the read and one from the write. With the backup before writing left on,
        // the write would add a read entry of its own, making three.
        QCOMPARE(list.size(), size_t(2));
        // Counted by direction, so the check does not depend on the order of the two entries.
        QCOMPARE(int(std::count_if(list.begin(), list.end(),
                                   [](const backups::Entry& e) {
                                       return e.direction == backups::Direction::Write;
                                   })),
                 1);
        // Only the last transfer is kept: the write's trace has no read requests.
        const QString writeTrace = QString::fromStdString(LastTransferTrace());
        // Both transfers carry these same four bytes; only the marker in front tells a block sent
        // by the radio from one sent by the program.
        QVERIFY(!writeTrace.contains(QStringLiteral("RAD< 57 00 00 10")));
        QVERIFY(writeTrace.contains(QStringLiteral("PC>  57 00 00 10")));

        const QString saved = m_folder->File("log.txt");
        SaveTransferLog(*m_shell, saved);
        QCOMPARE(QString::fromLatin1(m_folder->Read("log.txt")), writeTrace);
    }

    void aBackupThatCannotBeStoredDoesNotFailTheRead() {
        m_folder->Write("radio.8Q", DataFile(Programmed()));
        Sim sim({"--load", m_folder->File("radio.8Q")});
        WriteSettings(sim.Device());
        // A file where the data folder should be.
        const QString blocker = m_data->filePath("tavrik");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        RunTransfer(true);
        // Byte 3 of the record holds the leading digits 14 of 145.50000 as BCD, which shows that
        // the read still reached the document.
        QCOMPARE(m_shell->Document().Image()[RecordOffset(4) + 3], uint8_t(0x14));
    }

    void backupListIsNewestFirstAndOpensAsAnUntitledDocument() {
        const std::string folder = BackupFolder().toStdString();
        HeaderBytes header{};
        // The text is 31 characters long; its terminating zero is left out and the rest of the
        // header stays zero from the initializer.
        std::memcpy(header.data(), "VKL-8Q Radio Program data v1.11", 31);
        const std::time_t now = std::time(nullptr);
        ImageBytes older{};
        older.fill(0xFF);  // every channel empty
        QVERIFY(backups::Store(header, older, backups::Direction::Write, "COM2", now - 3600, folder)
                    .ok());
        const auto newer =
            backups::Store(header, Programmed(), backups::Direction::Read, "COM5", now, folder);
        QVERIFY(newer.ok());

        m_folder->Write("english.lang", LanguageWith("IDS_BACKUP_READ=gelesen\n"
                                                     "IDS_BACKUP_WRITTEN=geschrieben\n"));
        BackupDialog dialog(folder);
        QTreeWidget* list = dialog.List();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("gelesen"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("COM5"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("2"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("geschrieben"));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("0"));
        // No row has been clicked, so this also checks that the newest backup is chosen from the
        // start.
        QCOMPARE(dialog.ChosenPath(), QString::fromStdString(newer.value()));

        // Opened: the backup's image in an untitled, unmodified document; the backup file
        // itself is never the document's path, so a save cannot overwrite it.
        SetProgramFolder(TAVRIK_BIN_DIR);
        SetLanguagePath(TAVRIK_BIN_DIR "/english.lang");
        AppContext context;
        MainWindow window(context);
        RawEdit(window.Document())->SetSquelch(2);
        QVERIFY(window.OpenAsUntitled(dialog.ChosenPath()));
        QVERIFY(window.Document().PathName().empty());
        QVERIFY(!window.Document().IsModified());
        QVERIFY(window.Document().Image() == Programmed());
        QVERIFY(!window.Document().CanUndo());
    }

    // Backups older than a year go once the window is up, not while it is being made. A
    // window closed as soon as it is shown, the pruning perhaps still going on, goes without
    // a crash or a hang and the recent backup stays. A failing pruning that reports to a
    // window already gone is not covered: these tests run as root, for whom no unlink of a
    // backup in its folder can be made to fail.
    void oldBackupsGoOnceTheWindowIsUp() {
        const std::string folder = BackupFolder().toStdString();
        HeaderBytes header{};
        std::memcpy(header.data(), "VKL-8Q Radio Program data v1.11", 31);
        const std::time_t now = std::time(nullptr);
        const std::time_t day = 24 * 60 * 60;
        // 400 days lies beyond the one-year limit and 10 days well within it, so exactly one of
        // the two may go.
        const auto old = backups::Store(header, Programmed(), backups::Direction::Write, "COM1",
                                        now - 400 * day, folder);
        const auto recent = backups::Store(header, Programmed(), backups::Direction::Read, "COM1",
                                           now - 10 * day, folder);
        QVERIFY(old.ok() && recent.ok());
        SetProgramFolder(TAVRIK_BIN_DIR);
        SetLanguagePath(TAVRIK_BIN_DIR "/english.lang");
        AppContext context;
        {
            MainWindow window(context);
            // Gives work queued by the constructor a chance to run, so the next check would catch
            // pruning that starts before the window is shown.
            QCoreApplication::processEvents();
            QVERIFY(QFile::exists(QString::fromStdString(old.value())));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Pruning is not finished when the window appears, so the file is polled for instead
            // of checked once.
            QTRY_VERIFY(!QFile::exists(QString::fromStdString(old.value())));
            QVERIFY(QFile::exists(QString::fromStdString(recent.value())));
        }
        // Five more expired backups, 400 to 404 days old, give the next window something to prune
        // while it is being closed.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(backups::Store(header, Programmed(), backups::Direction::Write, "COM2",
                                   now - (400 + i) * day, folder)
                        .ok());
        }
        {
            MainWindow window(context);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Delivers events still queued after the window is destroyed, so a late one would do its
        // harm inside this test. Whether the expired files are gone is left open, as closing may
        // come first.
        QCoreApplication::processEvents();
        QVERIFY(QFile::exists(QString::fromStdString(recent.value())));
    }

    void compareWithAFileListsFieldsInTheCurrentLanguage() {
        ImageBytes other = Programmed();
        m_folder->Write("other.8Q", DataFile(other));
        RawEdit(m_shell->Document()).Bytes() = other;
        RunCompareWithFile(*m_shell, m_folder->File("other.8Q").toStdString());
        QCOMPARE(g_rows, QStringList());
        // The rows are empty after init as well, so it is this text that proves the dialog was
        // really shown.
        QCOMPARE(g_summary, QStringLiteral("No differences."));

        RawEdit(m_shell->Document())->SetSquelch(2);
        RawEdit(m_shell->Document())->SetFreqText(4, true, "");
        // This byte belongs to no named field, so it is listed by its address with hexadecimal
        // values, after the channels and options.
        RawEdit(m_shell->Document())[0x900] = 0x11;
        RunCompareWithFile(*m_shell, m_folder->File("other.8Q").toStdString());
        QCOMPARE(g_rows, (QStringList{"Kanal 4 receive frequency | 145.50000 | (leer)",
                                      "Kanal 4 transmit frequency | 145.50000 | (leer)",
                                      "Option Rauschsperre | 6 | 2", "byte 0x900 | 00 | 11"}));
        // Two rows for channel 4, one for the squelch and one for the raw byte make 4, put in
        // place of %1.
        QCOMPARE(g_summary, QStringLiteral("4 Unterschiede"));
    }

    void compareWithTheRadioChangesNeitherSide() {
        const ImageBytes radio = Programmed();
        m_folder->Write("radio.8Q", DataFile(radio));
        Sim sim({"--load", m_folder->File("radio.8Q"), "--save", m_folder->File("saved.8Q")});
        WriteSettings(sim.Device());
        RawEdit(m_shell->Document()).Bytes() = radio;
        RawEdit(m_shell->Document())->SetSquelch(9);
        RawEdit(m_shell->Document())[0x900] = 0x11;  // never sent, so no difference
        // Taken after the edits, so it is the state the document must still have once the radio
        // has been read.
        const ImageBytes before = m_shell->Document().Image().Bytes();

        StartTransferWhenShown();
        RunCompareWithRadio(*m_shell);
        QCOMPARE(g_rows, QStringList{"Option Rauschsperre | 6 | 9"});
        QVERIFY(m_shell->Document().Image() == before);
        QCOMPARE(m_shell->applied, 0);
        // The simulator saves its image in its own time, so the file is waited for before its
        // content is compared.
        QTRY_VERIFY(!m_folder->Read("saved.8Q").isEmpty());
        QCOMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                 QByteArray(reinterpret_cast<const char*>(radio.data()), kRadioBytes));
    }
};

QTEST_MAIN(BackupCompareTest)
#include "dialogs_backup_compare_test.moc"
