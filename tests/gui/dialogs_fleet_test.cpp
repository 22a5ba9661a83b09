// SPDX-License-Identifier: GPL-3.0-or-later
// Writing one document to several virtual radios at once, and the backup read before a
// write: results per port, a radio that fails beside one that works, Cancel while the
// workers run, and a backup read that fails so that nothing is written.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "dialogs/fleet_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs_test_support.h"
#include "exchange/backups.h"
#include "link/fleet.h"
#include "mainwin_test_support.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

namespace {

constexpr int kTransferLimitMs = 30000;  // far above any transfer here; only bounds a hang

}  // namespace

class FleetDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<TestShell> m_shell;

    // [ports] n=device for the devices given; the other ports up to 8 lead nowhere.
    void WriteSettings(const QStringList& devices, const QByteArray& extra = {}) {
        QByteArray ini = "[setup]\ncom=1\nsearchcom=0\n" + extra + "[ports]\n";
        for (int n = 1; n <= 8; ++n) {
            const QString target = n <= devices.size()
                                       ? devices[n - 1]
                                       : m_folder->File(QStringLiteral("missing%1").arg(n));
            ini += QByteArray::number(n) + "=" + target.toLocal8Bit() + "\n";
        }
        m_folder->Write("setting.ini", ini);
    }
    QStringList SimArgs(const QString& name, const QStringList& extra = {}) const {
        return QStringList{"--log", m_folder->File(name + ".log"), "--save",
                           m_folder->File(name + ".8Q")} +
               extra;
    }
    QByteArray Saved(const QString& name) const {
        return m_folder->Read(name + ".8Q").mid(kHeaderSize, kRadioBytes);
    }
    std::vector<backups::Entry> Backups() const {
        return backups::List(m_data->filePath("tavrik/backups").toStdString());
    }
    ImageBytes EditedDocument() {
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc)->SetFreqText(3, true, "438.50000");
        tavrik::RawEdit(doc)->SetFreqText(3, false, "000.00000");
        tavrik::RawEdit(doc)->SetSquelch(4);
        doc.UpdateImageIndexes();
        return doc.Image();
    }

  private slots:
    void init() {
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
        m_folder = std::make_unique<ProgramFolderFixture>();
        m_folder->Write("english.lang", StandardLanguage());
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
    }
    void cleanup() {
        m_shell.reset();
        m_folder.reset();
        m_data.reset();
    }

    // The Program menu's check item: on in a new setting.ini, kept in [transfer] when
    // turned off, and off again in the next window.
    void menuItemIsRemembered() {
        QTemporaryDir userSettings;
        test::RedirectUserSettings(userSettings.path());
        test::ProgramFolder folder;
        auto window = std::make_unique<test::AppWindow>();
        QAction* item = window->Action(kCmdBackupFirst);
        QVERIFY(item != nullptr);
        QVERIFY(item->isCheckable());
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(folder.Read("setting.ini").contains("[transfer]"));
        QVERIFY(folder.Read("setting.ini").contains("backupfirst=0"));
        QVERIFY(!BackupBeforeWriting());
        window = std::make_unique<test::AppWindow>();
        item = window->Action(kCmdBackupFirst);
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(folder.Read("setting.ini").contains("backupfirst=1"));
        QVERIFY(BackupBeforeWriting());
        QVERIFY(window->Action(kCmdWriteSeveral) != nullptr);
    }

    // Two radios plugged in when the dialog opens; the second cable is pulled before
    // Start. Each port gets its own result, and the one that works holds the document,
    // read back when verifying, with a backup of what was written.
    void writesEveryPortAndReportsEachResult_data() {
        QTest::addColumn<bool>("verify");
        QTest::newRow("plain") << false;
        QTest::newRow("verified") << true;
    }
    void writesEveryPortAndReportsEachResult() {
        QFETCH(bool, verify);
        Sim good(SimArgs("good"));
        Sim other(SimArgs("other"));
        // The second cable is a link at the mapped path, as a virtual radio shows up; it is
        // pulled by removing the link, so no other terminal can take its place.
        const QString cable = m_folder->File("cable2");
        QVERIFY(QFile::link(other.Device(), cable));
        WriteSettings({good.Device(), cable});
        const ImageBytes image = EditedDocument();

        FleetDialog dialog(*m_shell);
        QCOMPARE(dialog.RowCount(), 2);
        QVERIFY(dialog.RowCheck(0)->text().startsWith("COM1"));
        QVERIFY(dialog.RowCheck(1)->text().startsWith("COM2"));
        dialog.VerifyBox()->setChecked(verify);
        QVERIFY(QFile::remove(cable));
        dialog.show();
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(!dialog.StartButton()->isEnabled());
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning(), kTransferLimitMs);
        // Nothing is left to cancel once the round is over.
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Close"));

        QVERIFY(dialog.isVisible());
        const QString ok = dialog.RowResult(0)->text();
        QVERIFY2(ok.startsWith(verify ? "Written and verified (" : "Written ("), qPrintable(ok));
        QCOMPARE(dialog.RowBar(0)->value(), dialog.RowBar(0)->maximum());
        const QString failed = dialog.RowResult(1)->text();
        QVERIFY2(failed.contains("There is no such device"), qPrintable(failed));
        QCOMPARE(dialog.Summary()->text(), QStringLiteral("1 radios written, 1 failed"));
        QTRY_VERIFY(!Saved("good").isEmpty());
        QCOMPARE(Saved("good"), RadioPart(image));
        QVERIFY(!m_folder->Read("other.log").contains("wake"));
        const QString log = QString::fromLatin1(m_folder->Read("good.log"));
        QCOMPARE(log.count(QRegularExpression("wake\\n")), verify ? 2 : 1);

        const std::vector<backups::Entry> kept = Backups();
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept[0].direction, backups::Direction::Write);
        QCOMPARE(QString::fromStdString(kept[0].port), QStringLiteral("COM1"));
        // Start is offered again for another round, which can be cancelled again.
        QVERIFY(dialog.StartButton()->isEnabled());
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning(), kTransferLimitMs);
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Close"));
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // A port the runner refuses reaches the window in the words of the current language
    // file, not in the core's English.
    void aRefusedPortIsToldInTheCurrentLanguage() {
        Sim radio(SimArgs("radio"));
        WriteSettings({radio.Device()});
        QByteArray language = StandardLanguage();
        language.replace("[String]\n", "[String]\nIDS_ERR_FLEET_BUSY=%1: schon in Gebrauch\n");
        m_folder->Write("english.lang", language);
        EditedDocument();
        // Another transfer of this program holds the radio's device.
        const std::vector<uint8_t> blank(kImageSize, 0);
        FleetRunner holder(m_folder->File("setting.ini").toStdString(), true, blank.data(), false);
        QVERIFY(holder.Add({0, radio.Device().toStdString()}));

        FleetDialog dialog(*m_shell);
        QCOMPARE(dialog.RowCount(), 1);
        dialog.show();
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning(), kTransferLimitMs);
        const QString told = dialog.RowResult(0)->text();
        QVERIFY2(told.contains(QStringLiteral("COM1 (%1): schon in Gebrauch").arg(radio.Device())),
                 qPrintable(told));
        holder.Cancel();
    }

    // Production mode: with no cable in at Start, each radio that shows up at a mapped
    // path is written in turn, one after the other, until Cancel; the count follows.
    void writesRadiosAsTheyArePluggedIn() {
        Sim first(SimArgs("first"));
        Sim second(SimArgs("second"));
        const QString cable1 = m_folder->File("cable1");
        const QString cable2 = m_folder->File("cable2");
        WriteSettings({cable1, cable2});
        const ImageBytes image = EditedDocument();

        FleetDialog dialog(*m_shell);
        QCOMPARE(dialog.RowCount(), 0);
        QVERIFY(!dialog.StartButton()->isEnabled());
        dialog.WatchBox()->setChecked(true);
        dialog.show();
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QVERIFY(dialog.IsRunning());

        QVERIFY(QFile::link(first.Device(), cable1));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.RowCount(), 1, kTransferLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.RowResult(0)->text().startsWith("Written ("),
                                 kTransferLimitMs);
        QVERIFY(!m_folder->Read("second.log").contains("wake"));
        QVERIFY(QFile::link(second.Device(), cable2));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.RowCount(), 2, kTransferLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.RowResult(1)->text().startsWith("Written ("),
                                 kTransferLimitMs);
        QVERIFY(dialog.RowCheck(0)->text().startsWith("COM1"));
        QVERIFY(dialog.RowCheck(1)->text().startsWith("COM2"));
        QVERIFY2(dialog.Summary()->text().endsWith("2 radios written, 0 failed"),
                 qPrintable(dialog.Summary()->text()));
        QTRY_VERIFY(!Saved("first").isEmpty() && !Saved("second").isEmpty());
        QCOMPARE(Saved("first"), RadioPart(image));
        QCOMPARE(Saved("second"), RadioPart(image));
        // Still waiting for the next radio until Cancel.
        QVERIFY(dialog.IsRunning());
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QVERIFY(!dialog.IsRunning());
        QCOMPARE(Backups().size(), size_t(2));
    }

    // A document with a channel its model cannot use is asked about before any radio is
    // touched, Cancel the default; declined, nothing starts.
    void unusableChannelsAreAskedAboutBeforeAnyRadio() {
        Sim sim(SimArgs("radio"));
        WriteSettings({sim.Device()});
        CTavrikDoc& doc = m_shell->Document();
        RecordBytes record = doc.Image().GetRecord(4);
        TextToBcd("600.00000", false, doc.Image().GetLimits(), record.data() + kRxFreqByte);
        TextToBcd("600.00000", false, doc.Image().GetLimits(), record.data() + kOffsetByte);
        tavrik::RawEdit(doc)->SetRecord(4, record);

        WriteAnswers answers;
        FleetDialog dialog(*m_shell);
        dialog.show();
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        QCOMPARE(answers.asked, QStringList{"WriteLimitsQuestion"});
        QCOMPARE(answers.defaults[0], QStringLiteral("Cancel"));
        QVERIFY2(answers.texts[0].contains("channel 4 receive frequency 600.00000: above"),
                 qPrintable(answers.texts[0]));
        QVERIFY(!dialog.IsRunning());
        QVERIFY(!m_folder->Read("radio.log").contains("wake"));
    }

    // Radios that never answer keep both workers busy; Cancel stops them all, and the
    // dialog closes only once every worker has returned, having written nothing.
    void cancelStopsEveryWorkerAndCloses() {
        Sim first(SimArgs("first", {"--ignore-wakeups", "100000"}));
        Sim second(SimArgs("second", {"--ignore-wakeups", "100000"}));
        WriteSettings({first.Device(), second.Device()});
        EditedDocument();
        {
            FleetDialog dialog(*m_shell);
            QCOMPARE(dialog.RowCount(), 2);
            dialog.show();
            QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
            QTRY_VERIFY(m_folder->Read("first.log").contains("wake") &&
                        m_folder->Read("second.log").contains("wake"));
            QVERIFY(dialog.IsRunning());
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(!dialog.IsRunning());
        }
        QVERIFY(!m_folder->Read("first.log").contains("write 0x"));
        QVERIFY(!m_folder->Read("second.log").contains("write 0x"));
        QVERIFY(Backups().empty());
    }

    // With the backup first on, a write reads the radio into a backup and writes only
    // when that worked; the single write and the several-radio write alike. The single
    // write has it on by default, several radios only when ticked in their dialog.
    void backupFirstKeepsTheRadioOrWritesNothing_data() {
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("fault");
        QTest::newRow("single, read works") << false << "";
        QTest::newRow("single, read fails") << false << "--drop-block";
        QTest::newRow("several, read works") << true << "";
        QTest::newRow("several, read fails") << true << "--drop-block";
    }
    void backupFirstKeepsTheRadioOrWritesNothing() {
        QFETCH(bool, several);
        QFETCH(QString, fault);
        // The radio holds something else than the document before the write.
        CTavrikDoc held;
        held.NewDocument();
        tavrik::RawEdit(held)->SetFreqText(9, true, "145.25000");
        tavrik::RawEdit(held)->SetFreqText(9, false, "000.00000");
        held.UpdateImageIndexes();
        m_folder->Write("held.8Q", DataFile(held.Image()));
        QStringList extra{"--load", m_folder->File("held.8Q")};
        if (!fault.isEmpty()) {
            extra << fault << "0x200:3";
        }
        Sim sim(SimArgs("radio", extra));
        WriteSettings({sim.Device()});
        QVERIFY(BackupBeforeWriting());
        const ImageBytes image = EditedDocument();
        WriteAnswers answers({{"WritePreviewDialog", "Write"}});

        QString result;
        if (several) {
            FleetDialog dialog(*m_shell);
            QCOMPARE(dialog.RowCount(), 1);
            QVERIFY(!dialog.BackupFirstBox()->isChecked());
            dialog.BackupFirstBox()->setChecked(true);
            dialog.show();
            QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning(), kTransferLimitMs);
            result = dialog.RowResult(0)->text();
        } else {
            TransferDialog dialog(*m_shell, false);
            dialog.show();
            QTest::mouseClick(FindCtrl<QPushButton>(&dialog, 1), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                !dialog.isVisible() || FindCtrl<QPushButton>(&dialog, 1)->isEnabled(),
                kTransferLimitMs);
            result = dialog.isVisible() ? FindCtrl<QLabel>(&dialog, 1010)->text() : QString();
        }
        const QString log = QString::fromLatin1(m_folder->Read("radio.log"));
        const std::vector<backups::Entry> kept = Backups();
        if (!fault.isEmpty()) {
            QVERIFY2(result.startsWith("nothing was written: the radio could not be read for "
                                       "the backup first: "),
                     qPrintable(result));
            QVERIFY(!log.contains("write 0x"));
            QVERIFY(kept.empty());
            return;
        }
        QVERIFY(log.contains("read 0x0000"));
        QVERIFY(log.indexOf("read 0x0000") < log.indexOf("write 0x0000"));
        QTRY_VERIFY(!Saved("radio").isEmpty());
        QCOMPARE(Saved("radio"), RadioPart(image));
        QCOMPARE(kept.size(), size_t(2));  // newest first: what was written, then what was held
        QCOMPARE(kept[0].direction, backups::Direction::Write);
        QCOMPARE(kept[1].direction, backups::Direction::Read);
        CTavrikDoc reopened;
        QVERIFY(reopened.Load(kept[1].path));
        QCOMPARE(RadioPart(reopened.Image()), RadioPart(held.Image()));
    }
};

QTEST_MAIN(FleetDialogTest)
#include "dialogs_fleet_test.moc"
