// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer dialog against the virtual radio: reads and writes that succeed, the error
// boxes, a failed block with another try by OK, and Cancel at every stage.
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include "../fixtures/raw_image.h"
#include "dialogs/dialogs.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs_test_support.h"
#include "i18n/profile.h"
#include "link/serial_port.h"
#include "link/transfer_choices.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

namespace {

constexpr int kTransferLimitMs = 20000;  // far above any transfer here; only bounds a hang

// A radio memory that differs from a new document everywhere it matters.
ImageBytes RadioMemory() {
    CTavrikDoc doc;
    doc.NewDocument();
    for (int n : {2, 7, 50, 99}) {
        tavrik::RawEdit(doc)->SetFreqText(n, true, "435.12500");
        tavrik::RawEdit(doc)->SetFreqText(n, false, "005.00000");
        tavrik::RawEdit(doc)->SetShift(n, 1);
    }
    tavrik::RawEdit(doc)->SetSquelch(7);
    doc.UpdateImageIndexes();
    ImageBytes image = doc.Image();
    for (int i = kRadioBytes; i < kImageSize; ++i) {
        image[i] = 0x5A;  // never travels: the radio has no such memory
    }
    return image;
}

}  // namespace

// Counts the layout requests a widget receives.
class LayoutCounter : public QObject {
  public:
    explicit LayoutCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

class TransferDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<TestShell> m_shell;

    // setting.ini with port 1 on device; ports 2..8 lead nowhere unless given.
    void WriteSettings(const QString& device, const QByteArray& search = "0",
                       const QString& port2 = QString()) {
        QByteArray ini =
            "[setup]\ncom=1\nsearchcom=" + search + "\n[ports]\n1=" + device.toLocal8Bit() + "\n";
        for (int n = 2; n <= 8; ++n) {
            const QString target = n == 2 && !port2.isEmpty()
                                       ? port2
                                       : m_folder->File(QStringLiteral("missing%1").arg(n));
            ini += QByteArray::number(n) + "=" + target.toLocal8Bit() + "\n";
        }
        m_folder->Write("setting.ini", ini);
    }

    QString RadioFile(const ImageBytes& image) {
        m_folder->Write("radio.8Q", DataFile(image));
        return m_folder->File("radio.8Q");
    }

    static QPushButton* Ok(TransferDialog& d) { return FindCtrl<QPushButton>(&d, 1); }
    static QPushButton* Cancel(TransferDialog& d) { return FindCtrl<QPushButton>(&d, 2); }
    static QLabel* TextOf(TransferDialog& d) { return FindCtrl<QLabel>(&d, 1010); }
    static QProgressBar* Bar(TransferDialog& d) { return FindCtrl<QProgressBar>(&d, 1009); }
    static QPushButton* PutBack(TransferDialog& d) {
        return d.findChild<QPushButton*>(QStringLiteral("PutBackButton"));
    }

    QByteArray SimLog() const { return m_folder->Read("sim.log"); }
    QStringList SimArgs(const QStringList& extra) const {
        return QStringList{"--log", m_folder->File("sim.log")} + extra;
    }

    // While it lives, no setting can be saved: setting.ini is read-only and the user's
    // folder cannot be made (its parent is a file). Only an ordinary user is held by that.
    class SettingsLock {
      public:
        explicit SettingsLock(const ProgramFolderFixture& folder)
            : m_settings(QFile::encodeName(folder.File("setting.ini"))),
              m_userConfig(qgetenv("XDG_CONFIG_HOME")) {
            folder.Write("plain", "not a folder");
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.File("plain/config")));
            chmod(m_settings.constData(), 0444);
        }
        ~SettingsLock() {
            qputenv("XDG_CONFIG_HOME", m_userConfig);
            chmod(m_settings.constData(), 0644);
        }
        SettingsLock(const SettingsLock&) = delete;
        SettingsLock& operator=(const SettingsLock&) = delete;

      private:
        QByteArray m_settings;
        QByteArray m_userConfig;
    };

    // Runs testFunction of this program once more as nobody, in a home folder of its own,
    // with extra added to the environment; for a test that runs as root and needs an
    // ordinary user.
    static void RunAsNobody(const char* testFunction,
                            const std::vector<std::pair<QString, QString>>& extra = {}) {
        QTemporaryDir home;
        QCOMPARE(chown(home.path().toLocal8Bit().constData(), 65534, 65534), 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TMPDIR", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        for (const auto& [name, value] : extra) {
            env.insert(name, value);
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                QCoreApplication::applicationFilePath(), testFunction});
        QVERIFY(child.waitForFinished(kTransferLimitMs));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
    }

  private slots:
    void init() {
        transfer_choices::ForgetUnsavedChoices();
        m_folder = std::make_unique<ProgramFolderFixture>();
        m_folder->Write("english.lang", StandardLanguage());
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
    }
    void cleanup() {
        m_shell.reset();
        m_folder.reset();
    }

    void opensTranslatedAndStartsNothing() {
        Sim sim(SimArgs({}));
        WriteSettings(sim.Device());
        m_folder->Write("english.lang", StandardLanguage() + "[Resource]\n1=Start\n2=Stop\n");
        const ImageBytes before = m_shell->Document().Image();
        {
            TransferDialog read(*m_shell, true);
            QCOMPARE(read.windowTitle(), QStringLiteral("Read data"));
            QCOMPARE(Ok(read)->text(), QStringLiteral("Start"));
            QCOMPARE(Cancel(read)->text(), QStringLiteral("Stop"));
            QCOMPARE(Bar(read)->maximum(), 1024);
            QCOMPARE(Bar(read)->value(), 0);
            read.show();
            QTest::mouseClick(Cancel(read), Qt::LeftButton);
            QVERIFY(!read.isVisible());
            QCOMPARE(read.result(), int(QDialog::Rejected));
        }
        TransferDialog write(*m_shell, false);
        QCOMPARE(write.windowTitle(), QStringLiteral("Write data"));
        // Cancel before OK: nothing was sent and the document was not touched. The radio
        // takes its bytes in order, so once it has logged a wake-up of our own, anything
        // the dialogs had sent before it would be in its log as well.
        SerialPort probe;
        QCOMPARE(probe.OpenDevice(sim.Device().toStdString(), 9600), 1);
        const uint8_t wake[] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
        QCOMPARE(probe.Write(wake, 8, 0, 0), 8);
        QTRY_VERIFY_WITH_TIMEOUT(SimLog().contains("wake"), kTransferLimitMs);
        QCOMPARE(SimLog().count("wake"), 1);
        QVERIFY(m_shell->Document().Image() == before);
        QCOMPARE(m_shell->applied, 0);
    }

    void readReplacesRadioPartAndLeavesDocumentUnmodified() {
        const ImageBytes radio = RadioMemory();
        Sim sim(SimArgs({"--load", RadioFile(radio)}));
        WriteSettings(sim.Device());
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc).Bytes()[0x900] =
            0xA7;  // beyond the radio's memory: must survive the read

        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QVERIFY(!Ok(dialog)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QCOMPARE(RadioPart(doc.Image()), RadioPart(radio));
        QCOMPARE(doc.Image()[0x900], uint8_t(0xA7));
        QCOMPARE(doc.Image()[0xA00], uint8_t(0));
        QVERIFY(!doc.IsModified());
        QCOMPARE(m_shell->applied, 1);
        QVERIFY(!m_shell->Port().IsOpen());
        // The read is one step of the history and can be taken back.
        QVERIFY(doc.CanUndo());
        doc.Undo();
        QVERIFY(RadioPart(doc.Image()) != RadioPart(radio));
        QVERIFY(SimLog().contains("end"));
    }

    void readKeepsModifiedFlagOfAnEditedDocument() {
        Sim sim(SimArgs({"--load", RadioFile(RadioMemory())}));
        WriteSettings(sim.Device());
        m_shell->Document().SetModifiedFlag(true);
        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QVERIFY(m_shell->Document().IsModified());
    }

    // The plain write, without the read first: the dialog says once that the radio is not
    // looked at, and sends exactly the document.
    void writeSendsTheRadioPart() {
        Sim sim(SimArgs({"--save", m_folder->File("saved.8Q")}));
        WriteSettings(sim.Device());
        SetBackupBeforeWriting(false);
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc)->SetFreqText(12, true, "146.52000");
        tavrik::RawEdit(doc)->SetFreqText(12, false, "000.60000");

        TransferDialog dialog(*m_shell, false);
        QVERIFY2(TextOf(dialog)->text().contains("model is not checked"),
                 qPrintable(TextOf(dialog)->text()));
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QTRY_VERIFY(!m_folder->Read("saved.8Q").isEmpty());

        // OK ran UpdateImageIndexes on the document first; exactly that went to the radio.
        const QByteArray saved = m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes);
        QCOMPARE(saved, RadioPart(doc.Image()));
        QCOMPARE(m_shell->applied, 0);
        QVERIFY(!m_shell->Port().IsOpen());
        QCOMPARE(
            QString::fromLatin1(SimLog()).count(QRegularExpression("write 0x0[0-7][0-9A-F]0\\n")),
            128);
        QVERIFY(!SimLog().contains("read 0x"));
    }

    void errorBoxesEndTheDialog_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // A port that cannot be opened has its own headline, never the radio's silence.
        QTest::newRow("missing device") << "missing"
                                        << "The port COM1 ("
                                        << "There is no such device";
        QTest::newRow("plain file") << "file"
                                    << "The port COM1 ("
                                    << "This is not a serial port";
        QTest::newRow("radio silent") << "silent"
                                      << "Cannot connect"
                                      << "No radio answered on COM1";
        QTest::newRow("wrong radio") << "ident"
                                     << "Wrong radio"
                                     << "";
        // "com" beyond 1..255 means COM1 to the transfer, so COM1 is the port looked at.
        QTest::newRow("com no port number") << "range"
                                            << "Cannot connect"
                                            << "No radio answered on COM1";
    }
    void errorBoxesEndTheDialog() {
        QFETCH(QString, case_);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        std::unique_ptr<Sim> sim;
        if (case_ == "missing") {
            WriteSettings(m_folder->File("no-such-tty"));
        } else if (case_ == "file") {
            m_folder->Write("plain", "not a tty");
            WriteSettings(m_folder->File("plain"));
        } else {
            sim = std::make_unique<Sim>(case_ == "ident" ? SimArgs({"--ident", "wrong"})
                                                         : SimArgs({"--ignore-wakeups", "1000"}));
            WriteSettings(sim->Device());
            if (case_ == "range") {
                m_folder->Write("setting.ini",
                                m_folder->Read("setting.ini").replace("com=1\n", "com=300\n"));
            }
        }
        CTavrikDoc& doc = m_shell->Document();
        ImageBytes expected = doc.Image();
        {
            CTavrikDoc indexed;
            indexed.ReplaceImage(expected);
            indexed.UpdateImageIndexes();
            expected = indexed.Image();
        }
        const QByteArray settingsBefore = m_folder->Read("setting.ini");

        BoxCatcher boxes;
        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].startsWith(text), qPrintable(boxes.texts[0]));
        QCOMPARE(boxes.captions[0], QStringLiteral("Error"));
        if (reason.isEmpty()) {
            QCOMPARE(boxes.texts[0], text);
        } else {
            QVERIFY2(boxes.texts[0].contains(reason), qPrintable(boxes.texts[0]));
        }
        if (text != "Cannot connect") {
            QVERIFY2(!boxes.texts[0].contains("Cannot connect"), qPrintable(boxes.texts[0]));
        }
        QVERIFY(doc.Image() == expected);
        QCOMPARE(m_shell->applied, 0);
        QCOMPARE(m_folder->Read("setting.ini"), settingsBefore);
        QVERIFY(!m_shell->Port().IsOpen());
    }

    // A cable owned by group dialout, met by a user outside that group: the box says the
    // port cannot be opened and names the group to join. As root the test runs itself
    // again as nobody, who owns the program folder of that run.
    void permissionDeniedNamesTheGroupToJoin() {
        const QByteArray device = qgetenv("TAVRIK_TEST_NOACCESS_DEVICE");
        if (device.isEmpty()) {
            if (geteuid() != 0) {
                QSKIP("needs root to hand a terminal to group dialout and become nobody");
            }
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(master >= 0);
            QCOMPARE(grantpt(master), 0);
            QCOMPARE(unlockpt(master), 0);
            const QByteArray pts = ptsname(master);
            const group* dialout = getgrnam("dialout");
            QVERIFY(dialout != nullptr);
            QCOMPARE(chown(pts.constData(), 0, dialout->gr_gid), 0);
            QCOMPARE(chmod(pts.constData(), 0660), 0);
            RunAsNobody("permissionDeniedNamesTheGroupToJoin",
                        {{"TAVRIK_TEST_NOACCESS_DEVICE", QString::fromLocal8Bit(pts)}});
            ::close(master);
            return;
        }
        QVERIFY(geteuid() != 0);
        WriteSettings(QString::fromLocal8Bit(device));
        BoxCatcher boxes;
        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(boxes.texts.size(), 1);
        const QString text = boxes.texts[0];
        QVERIFY2(text.startsWith("The port COM1 (" + device + ") cannot be opened."),
                 qPrintable(text));
        QVERIFY2(text.contains("Add your user to the group dialout"), qPrintable(text));
        QVERIFY2(!text.contains("Cannot connect"), qPrintable(text));
    }

    // The failure texts are sentences; the dialog wraps them and grows to show them whole,
    // in either language.
    void failureTextIsShownWhole_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("english") << QByteArray("english.lang");
        QTest::newRow("chinese") << QByteArray("chinese.lang");
    }
    void failureTextIsShownWhole() {
        QFETCH(QByteArray, language);
        QFile shipped(QStringLiteral(TAVRIK_SOURCE_DIR "/res/") + language);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        m_folder->Write("english.lang", shipped.readAll());
        Sim sim(SimArgs({"--drop-block", "0x200:3"}));
        WriteSettings(sim.Device());
        BoxCatcher boxes;  // a link fault ends in a box instead of hanging the test
        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Ok(dialog)->isEnabled() || !dialog.isVisible(), kTransferLimitMs);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        QLabel* label = TextOf(dialog);
        QVERIFY(!label->text().isEmpty());
        QTRY_VERIFY(label->isVisible());
        const QRect room = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY(dialog.rect().contains(label->geometry()));
    }

    // Every progress text is shown whole while the figure moves, whether the prompt fits
    // one line or wraps; and a figure that changes on one line does not lay the dialog
    // out again.
    void progressTextIsShownWhole_data() {
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("one line") << QByteArray("Reading") << true;
        QTest::newRow("wrapping")
            << QByteArray(
                   "Reading the radio's memory block by block, please keep the cable "
                   "plugged in and the radio switched on until the end")
            << false;
    }
    void progressTextIsShownWhole() {
        QFETCH(QByteArray, prompt);
        QFETCH(bool, oneLine);
        m_folder->Write("english.lang",
                        StandardLanguage().replace("IDS_PROMPT_READ=Reading\n",
                                                   "IDS_PROMPT_READ=" + prompt + "\n"));
        // Paced like the line, so that the figure moves several times on the way.
        Sim sim(SimArgs({"--load", RadioFile(RadioMemory())}), true);
        WriteSettings(sim.Device());
        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QLabel* label = TextOf(dialog);
        auto shownWhole = [&] {
            const QRect room = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                                   Qt::TextWordWrap, label->text());
            return needed.width() <= room.width() && needed.height() <= room.height() &&
                   dialog.rect().contains(label->geometry());
        };
        LayoutCounter layouts(&dialog);
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Bar(dialog)->value() >= 256, kTransferLimitMs);
        QVERIFY(dialog.isVisible());
        QVERIFY(label->text().startsWith(QString::fromUtf8(prompt) + ' '));
        QTRY_VERIFY(shownWhole());
        layouts.count = 0;
        const QString before = label->text();
        QTRY_VERIFY_WITH_TIMEOUT(Bar(dialog)->value() >= 768, kTransferLimitMs);
        QVERIFY(label->text() != before);
        QTRY_VERIFY(shownWhole());
        if (oneLine) {
            QCOMPARE(layouts.count, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
    }

    void failedBlockLeavesDialogOpenAndOkTriesAgain_data() {
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failText");
        QTest::newRow("read") << true << "--drop-block"
                              << "Read failed\nreading failed at block 0x0200; nothing that was "
                                 "read is kept";
        QTest::newRow("write") << false << "--no-ack"
                               << "Write failed\nwriting failed at block 0x0200; the radio may "
                                  "now hold a mix of old and new contents";
    }
    void failedBlockLeavesDialogOpenAndOkTriesAgain() {
        QFETCH(bool, isRead);
        QFETCH(QString, fault);
        QFETCH(QString, failText);
        const ImageBytes radio = RadioMemory();
        // Three silent tries of block 0x0200 fail the first transfer; the fourth works.
        Sim sim(SimArgs(
            {"--load", RadioFile(radio), "--save", m_folder->File("saved.8Q"), fault, "0x200:3"}));
        WriteSettings(sim.Device());
        // Without a backup, a failed write offers only another try.
        SetBackupBeforeWriting(false);
        CTavrikDoc& doc = m_shell->Document();
        doc.UpdateImageIndexes();
        const ImageBytes before = doc.Image();

        TransferDialog dialog(*m_shell, isRead);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Ok(dialog)->isEnabled(), kTransferLimitMs);
        QVERIFY(dialog.isVisible());
        QCOMPARE(TextOf(dialog)->text(), failText);
        if (!isRead) {
            QCOMPARE(Ok(dialog)->text().remove('&'), QStringLiteral("Write again"));
        }
        QVERIFY(!PutBack(dialog)->isVisible());
        QVERIFY(!m_shell->Port().IsOpen());
        // The blocks read before the failure stay in the dialog's buffer.
        QVERIFY(doc.Image() == before);
        QCOMPARE(m_shell->applied, 0);

        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        // The second try is a whole new transfer, wake-up included, from the first block.
        const QString log = QString::fromLatin1(SimLog());
        QCOMPARE(log.count(QRegularExpression("wake\\n")), 2);
        QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                     RadioPart(doc.Image()));
        const QString first = isRead ? "read 0x0000\n" : "write 0x0000\n";
        QCOMPARE(log.count(first), 2);
        if (isRead) {
            QCOMPARE(RadioPart(doc.Image()), RadioPart(radio));
            QCOMPARE(m_shell->applied, 1);
        } else {
            QTRY_VERIFY(log.contains("end"));
            QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                         RadioPart(doc.Image()));
        }
    }

    // A screen reader hears what the status and the bar are, and how the transfer ended,
    // whether the dialog stays open with a failure or closes after a success.
    void theEndIsToldToAScreenReader_data() {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("done") << QStringList{} << "the radio was read";
        QTest::newRow("failed") << QStringList{"--drop-block", "0x100"}
                                << "Read failed\nreading failed at block 0x0100; nothing that "
                                   "was read is kept";
    }
    void theEndIsToldToAScreenReader() {
        QFETCH(QStringList, fault);
        QFETCH(QString, told);
        Sim sim(SimArgs(fault));
        WriteSettings(sim.Device());
        TransferDialog dialog(*m_shell, true);
        // As a reader gets them: through the accessibility interfaces.
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(TextOf(dialog));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Bar(dialog));
        QVERIFY(status != nullptr && bar != nullptr);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Transfer status"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Transfer progress"));
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(status->text(QAccessible::Description).startsWith("Reading"),
                                 kTransferLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible() || Ok(dialog)->isEnabled(), kTransferLimitMs);
        // The end is the status' description, whether the dialog stays or has closed; its
        // name still says what it is.
        QCOMPARE(status->text(QAccessible::Description), told);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Transfer status"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Transfer progress"));
    }

    void cancelWaitsForTheWorkerWithoutBlocking_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("untilBlocks");
        QTest::newRow("during wake-up") << QStringList{"--ignore-wakeups", "1000"} << false;
        QTest::newRow("during blocks") << QStringList{"--drop-block", "0x400"} << true;
    }
    void cancelWaitsForTheWorkerWithoutBlocking() {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, untilBlocks);
        Sim sim(SimArgs(simArgs));
        WriteSettings(sim.Device());
        CTavrikDoc& doc = m_shell->Document();
        doc.UpdateImageIndexes();
        const ImageBytes before = doc.Image();

        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        if (untilBlocks) {
            // The bar follows the figure of the text: progress × 1024 / 100.
            const QRegularExpression progress("^Reading (\\d+)%$");
            QTRY_VERIFY_WITH_TIMEOUT(progress.match(TextOf(dialog)->text()).hasMatch(),
                                     kTransferLimitMs);
            const int percent = progress.match(TextOf(dialog)->text()).captured(1).toInt();
            QCOMPARE(Bar(dialog)->value(), percent * 1024 / 100);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(SimLog().contains("wake ignored"), kTransferLimitMs);
        }
        QVERIFY(dialog.IsRunning());

        // The click returns at once: the dialog waits for the worker in its event loop.
        QTest::mouseClick(Cancel(dialog), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.IsCancelling());
        QVERIFY(!Cancel(dialog)->isEnabled());
        QVERIFY(!Ok(dialog)->isEnabled());
        // A second Cancel (Esc, the close box) while waiting changes nothing.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        QVERIFY(dialog.IsCancelling());

        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QVERIFY(!dialog.IsRunning());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!m_shell->Port().IsOpen());
        QVERIFY(doc.Image() == before);
        QCOMPARE(m_shell->applied, 0);
        QVERIFY(!SimLog().contains("end"));
    }

    void destroyingTheDialogStopsTheWorkerFirst() {
        Sim sim(SimArgs({"--ignore-wakeups", "1000"}));
        WriteSettings(sim.Device());
        {
            TransferDialog dialog(*m_shell, true);
            dialog.show();
            QTest::mouseClick(Ok(dialog), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(SimLog().contains("wake ignored"), kTransferLimitMs);
            QVERIFY(dialog.IsRunning());
        }
        QVERIFY(!m_shell->Port().IsOpen());
        // The port is free again for the next transfer.
        QCOMPARE(m_shell->Port().Open(1, 9600), 1);
        m_shell->Port().Close();
    }

    void searchFindsTheRadioOnAnotherPort() {
        // Port 1 leads nowhere; the search opens port 2, where the radio answers late enough
        // for the dialog to show the search.
        Sim sim(SimArgs({"--ignore-wakeups", "4", "--load", RadioFile(RadioMemory())}));
        WriteSettings(m_folder->File("no-such-tty"), "1", sim.Device());

        TransferDialog dialog(*m_shell, true);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(TextOf(dialog)->text().startsWith("Searching"), kTransferLimitMs);
        QCOMPARE(TextOf(dialog)->text(), QStringLiteral("Searching.."));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QVERIFY(!m_shell->shownPorts.empty());
        QCOMPARE(m_shell->shownPorts.back(), 2);
        QCOMPARE(profile::ReadInt("setup", "com", 0, SettingsPath()), 2);
    }

    // A write with the backup first goes to the radio just read for the backup. Here the
    // search found it on port 2: the user is asked before that radio is written, the port
    // is saved only then, and the configured port 1 leads to another radio that has
    // stopped ignoring its wake-ups by then. As root the test runs itself again as nobody,
    // who cannot write a read-only setting.ini.
    void backupFirstWritesTheRadioItRead() {
        if (geteuid() == 0) {
            RunAsNobody("backupFirstWritesTheRadioItRead");
            return;
        }
        // The read tries port 1 twice, ten wake-ups each: once as configured, once in the
        // search. A write that went there would wake the radio.
        Sim other({"--ignore-wakeups", "25", "--log", m_folder->File("other.log")});
        Sim radio(
            SimArgs({"--load", RadioFile(RadioMemory()), "--save", m_folder->File("saved.8Q")}));
        WriteSettings(other.Device(), "1", radio.Device());
        const SettingsLock lock(*m_folder);
        QVERIFY(BackupBeforeWriting());
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc)->SetFreqText(12, true, "146.52000");
        doc.UpdateImageIndexes();

        BoxCatcher boxes;
        WriteAnswers answers(
            {{"WriteOtherPortQuestion", "Write anyway"}, {"WritePreviewDialog", "Write"}});
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible() || Ok(dialog)->isEnabled(), kTransferLimitMs);
        QVERIFY2(!dialog.isVisible(), qPrintable(TextOf(dialog)->text()));
        QCOMPARE(dialog.result(), TransferDialog::kEnded);

        QCOMPARE(answers.asked, QStringList({"WriteOtherPortQuestion", "WritePreviewDialog"}));
        QCOMPARE(
            answers.texts[0],
            QStringLiteral("No radio answered on COM1; a radio answered on COM2. Write to it?"));
        QCOMPARE(answers.defaults[0], QStringLiteral("Cancel"));
        const QString log = QString::fromLatin1(SimLog());
        QVERIFY(log.contains("read 0x0000\n"));
        QVERIFY(log.indexOf("read 0x0000\n") < log.indexOf("write 0x0000\n"));
        QCOMPARE(log.count(QRegularExpression("wake\\n")), 2);
        QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                     RadioPart(doc.Image()));
        const QString otherLog = QString::fromLatin1(m_folder->Read("other.log"));
        QCOMPARE(otherLog.count("wake ignored"), 20);
        QVERIFY2(!otherLog.contains(QRegularExpression("wake\\n")), qPrintable(otherLog));
        // Agreeing to that radio saves its port, which this user cannot: said at once.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(
            boxes.texts[0].startsWith("The port on which the radio answered could not be saved:"),
            qPrintable(boxes.texts[0]));
        QCOMPARE(profile::ReadInt("setup", "com", 0, SettingsPath()), 1);
    }

    // No radio on the configured port, one on port 2: a write asks before it goes there,
    // with or without the read first, and writes nothing unless the user agrees.
    void aRadioNobodyPickedIsWrittenOnlyWhenAgreed_data() {
        QTest::addColumn<bool>("backupFirst");
        QTest::addColumn<bool>("agree");
        QTest::newRow("backup first, declined") << true << false;
        QTest::newRow("backup first, agreed") << true << true;
        QTest::newRow("plain write, declined") << false << false;
        QTest::newRow("plain write, agreed") << false << true;
    }
    void aRadioNobodyPickedIsWrittenOnlyWhenAgreed() {
        QFETCH(bool, backupFirst);
        QFETCH(bool, agree);
        Sim radio(
            SimArgs({"--load", RadioFile(RadioMemory()), "--save", m_folder->File("saved.8Q")}));
        WriteSettings(m_folder->File("no-such-tty"), "1", radio.Device());
        SetBackupBeforeWriting(backupFirst);
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc)->SetFreqText(12, true, "146.52000");

        WriteAnswers answers({{"WriteOtherPortQuestion", agree ? "Write anyway" : "Cancel"},
                              {"WritePreviewDialog", "Write"}});
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QVERIFY(!answers.asked.isEmpty());
        QCOMPARE(answers.asked[0], QStringLiteral("WriteOtherPortQuestion"));
        QCOMPARE(answers.defaults[0], QStringLiteral("Cancel"));
        const QString log = QString::fromLatin1(SimLog());
        QCOMPARE(log.contains("write 0x"), agree);
        QCOMPARE(profile::ReadInt("setup", "com", 0, SettingsPath()), agree ? 2 : 1);
        if (agree) {
            QCOMPARE(dialog.result(), TransferDialog::kEnded);
            QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                         RadioPart(doc.Image()));
        } else {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
    }

    // The read first shows what the write will change on the radio and writes only on
    // Write; when nothing would change, it says so and stops unless told otherwise.
    void thePreviewListsTheChangesAndWritesOnlyOnWrite_data() {
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("answer");
        QTest::newRow("changes, cancelled") << false << "Cancel";
        QTest::newRow("changes, written") << false << "Write";
        QTest::newRow("nothing, stopped") << true << "Stop";
        QTest::newRow("nothing, written anyway") << true << "Write anyway";
    }
    void thePreviewListsTheChangesAndWritesOnlyOnWrite() {
        QFETCH(bool, same);
        QFETCH(QString, answer);
        CTavrikDoc& doc = m_shell->Document();
        doc.UpdateImageIndexes();
        const ImageBytes held = doc.Image();
        Sim radio(SimArgs({"--load", RadioFile(held), "--save", m_folder->File("saved.8Q")}));
        WriteSettings(radio.Device());
        const int squelch = RadioImage(held).GetSquelch() == 2 ? 3 : 2;
        if (!same) {
            tavrik::RawEdit(doc)->SetFreqText(12, true, "146.52000");
            tavrik::RawEdit(doc)->SetSquelch(squelch);
        }
        const QString question = same ? "WriteUnchangedQuestion" : "WritePreviewDialog";
        WriteAnswers answers({{question, answer}});
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QCOMPARE(answers.asked, QStringList{question});
        if (same) {
            QCOMPARE(answers.defaults[0], QStringLiteral("Stop"));
        } else {
            const QStringList lines = answers.texts[0].split('\n');
            QVERIFY2(lines.contains("channel 12 receive frequency: (empty) -> 146.52000"),
                     qPrintable(answers.texts[0]));
            QVERIFY2(lines.contains(QStringLiteral("option squelch: %1 -> %2")
                                        .arg(RadioImage(held).GetSquelch())
                                        .arg(squelch)),
                     qPrintable(answers.texts[0]));
        }
        const bool written = answer.startsWith("Write");
        QCOMPARE(SimLog().contains("write 0x0000"), written);
        QCOMPARE(dialog.result(), written ? TransferDialog::kEnded : int(QDialog::Rejected));
        if (written) {
            QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                         RadioPart(doc.Image()));
        }
    }

    // A radio of another model than the file, and a file with channels its model cannot
    // use: each is named and asked about with Cancel as the default, before the preview.
    void anotherModelOrUnusableChannelsAreAskedAbout_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("agree");
        QTest::newRow("model, cancelled") << "WriteModelQuestion" << false;
        QTest::newRow("model, written") << "WriteModelQuestion" << true;
        QTest::newRow("limits, cancelled") << "WriteLimitsQuestion" << false;
        QTest::newRow("limits, written") << "WriteLimitsQuestion" << true;
    }
    void anotherModelOrUnusableChannelsAreAskedAbout() {
        QFETCH(QString, question);
        QFETCH(bool, agree);
        const bool model = question == "WriteModelQuestion";
        // The radio is of the file's model (136-174 MHz), or a one-band model above 200 MHz,
        // whose band sits in the upper half.
        ImageBytes held = RadioMemory();
        const uint8_t vhf[8] = {0x60, 0x13, 0x40, 0x17, 0, 0, 0, 0};
        const uint8_t uhf[8] = {0, 0, 0, 0, 0x00, 0x40, 0x00, 0x48};
        std::copy(std::begin(model ? uhf : vhf), std::end(model ? uhf : vhf),
                  held.begin() + kBandIdentAt);
        Sim radio(SimArgs({"--load", RadioFile(held), "--save", m_folder->File("saved.8Q")}));
        WriteSettings(radio.Device());
        m_folder->Write("setting.ini", m_folder->Read("setting.ini") +
                                           "[ModelInfo]\ndata0=6013401700000000\n"
                                           "Freq0=136-174MHz\ndata1=0040004800000000\n"
                                           "Freq1=400-480MHz\n");
        CTavrikDoc& doc = m_shell->Document();
        doc.NewDocument();
        if (!model) {
            // A file made elsewhere: channel 5 on a frequency this model cannot tune.
            RecordBytes record = doc.Image().GetRecord(5);
            TextToBcd("300.00000", false, doc.Image().GetLimits(), record.data() + kRxFreqByte);
            TextToBcd("300.00000", false, doc.Image().GetLimits(), record.data() + kOffsetByte);
            tavrik::RawEdit(doc)->SetRecord(5, record);
        }

        WriteAnswers answers(
            {{question, agree ? "Write anyway" : "Cancel"}, {"WritePreviewDialog", "Write"}});
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);

        QVERIFY(!answers.asked.isEmpty());
        QCOMPARE(answers.asked[0], question);
        QCOMPARE(answers.defaults[0], QStringLiteral("Cancel"));
        if (model) {
            QVERIFY2(answers.texts[0].startsWith("the radio is a 400-480 MHz model, the file is "
                                                 "for 136-174 MHz"),
                     qPrintable(answers.texts[0]));
        } else {
            QVERIFY2(
                answers.texts[0].contains("channel 5 receive frequency 300.00000: above 173.99500"),
                qPrintable(answers.texts[0]));
            // Asked before anything reached the radio.
            QCOMPARE(SimLog().contains("wake"), agree);
        }
        QCOMPARE(answers.asked.size(), agree ? 2 : 1);
        QCOMPARE(SimLog().contains("write 0x0000"), agree);
        if (agree) {
            QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes),
                         RadioPart(doc.Image()));
        }
    }

    // A write cancelled midway leaves a radio that may hold some of each: the dialog says
    // so, stays open, and puts back what the radio held, every byte of it.
    void aWriteCancelledMidwayCanBePutBack() {
        const ImageBytes held = RadioMemory();
        Sim radio(SimArgs({"--load", RadioFile(held), "--save", m_folder->File("saved.8Q")}), true);
        WriteSettings(radio.Device());
        CTavrikDoc& doc = m_shell->Document();
        tavrik::RawEdit(doc)->SetFreqText(12, true, "146.52000");

        BoxCatcher boxes;
        WriteAnswers answers({{"WritePreviewDialog", "Write"}});
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        const QRegularExpression writing("^Writing (\\d+)%$");
        QTRY_VERIFY_WITH_TIMEOUT(
            writing.match(TextOf(dialog)->text()).hasMatch() &&
                writing.match(TextOf(dialog)->text()).captured(1).toInt() >= 30,
            kTransferLimitMs);
        QTest::mouseClick(Cancel(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning() && Ok(dialog)->isEnabled(), kTransferLimitMs);

        QVERIFY(dialog.isVisible());
        const QString text = TextOf(dialog)->text();
        QVERIFY2(text.startsWith("The write was cancelled.\ncancelled after "), qPrintable(text));
        QVERIFY2(text.contains("of 128 blocks; the radio may now hold a mix of old and new "
                               "contents\nWhat the radio held before is kept in "),
                 qPrintable(text));
        QVERIFY(!SimLog().contains("write 0x07F0"));
        QVERIFY(PutBack(dialog)->isVisible());
        QCOMPARE(Ok(dialog)->text().remove('&'), QStringLiteral("Write again"));

        QTest::mouseClick(PutBack(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        QCOMPARE(dialog.result(), TransferDialog::kEnded);
        QCOMPARE(boxes.texts,
                 QStringList{"What the radio held before this write was written back to it."});
        // The put-back is the one write that went through to its end.
        const QString log = QString::fromLatin1(SimLog());
        QCOMPARE(log.count("write 0x07F0"), 1);
        QVERIFY(log.lastIndexOf("end") > log.indexOf("write 0x07F0"));
        QTRY_COMPARE(m_folder->Read("saved.8Q").mid(kHeaderSize, kRadioBytes), RadioPart(held));
    }

    // A cable that goes in the second after the end command: the radio may never have
    // had it, so the write is no done write.
    void aHangUpRightAfterTheEndIsAFailedWrite() {
        Sim radio(SimArgs({"--hang-up-at-end", "--save", m_folder->File("saved.8Q")}));
        WriteSettings(radio.Device());
        SetBackupBeforeWriting(false);
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunning() && Ok(dialog)->isEnabled(), kTransferLimitMs);
        QVERIFY(dialog.isVisible());
        const QString text = TextOf(dialog)->text();
        QVERIFY2(text.startsWith("Write failed\nwriting failed: every block went out and the end "
                                 "command was sent, but the line hung up"),
                 qPrintable(text));
        QVERIFY2(text.endsWith("the radio may now hold a mix of old and new contents"),
                 qPrintable(text));
        QVERIFY(!PutBack(dialog)->isVisible());
        QVERIFY(m_folder->Read("saved.8Q").isEmpty());
    }

    // A choice of the Program menu that cannot be saved is said at once and holds for the
    // rest of the run. As root the test runs itself again as nobody, for whom a read-only
    // setting.ini in a locked folder cannot be written.
    void guardChoicesThatCannotBeSavedHoldForTheRun() {
        if (geteuid() == 0) {
            RunAsNobody("guardChoicesThatCannotBeSavedHoldForTheRun");
            return;
        }
        const QString settings = m_folder->File("setting.ini");
        const SettingsLock lock(*m_folder);

        BoxCatcher boxes;
        QVERIFY(BackupBeforeWriting());
        QVERIFY(!VerifyAfterWriting());
        SetBackupBeforeWriting(false, m_shell->Window());
        SetVerifyAfterWriting(true, m_shell->Window());
        QCOMPARE(boxes.texts.size(), 2);
        for (const QString& text : boxes.texts) {
            QVERIFY2(text.startsWith("The setting could not be saved in "), qPrintable(text));
        }
        QVERIFY(!BackupBeforeWriting());
        QVERIFY(VerifyAfterWriting());
        QVERIFY(!m_folder->Read("setting.ini").contains("[transfer]"));

        // The next write goes by the choice made, not by the file.
        Sim radio(SimArgs({"--save", m_folder->File("saved.8Q")}));
        QCOMPARE(chmod(QFile::encodeName(settings).constData(), 0644), 0);
        WriteSettings(radio.Device());
        QCOMPARE(chmod(QFile::encodeName(settings).constData(), 0444), 0);
        TransferDialog dialog(*m_shell, false);
        dialog.show();
        QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kTransferLimitMs);
        const QString log = QString::fromLatin1(SimLog());
        // No read before the write; one read after it, the verification.
        QVERIFY(log.indexOf("write 0x0000") < log.indexOf("read 0x0000"));
        QCOMPARE(log.count("read 0x0000"), 1);
    }

    void runTransferDialogIsModalAndSingle() {
        Sim sim(SimArgs({"--load", RadioFile(RadioMemory())}));
        WriteSettings(sim.Device());
        bool nestedRan = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TransferDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // A second transfer while this one is open does not start.
            RunTransferDialog(*m_shell, false);
            nestedRan = true;
            QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
        });
        RunTransferDialog(*m_shell, true);
        QVERIFY(nestedRan);
        QCOMPARE(m_shell->applied, 1);
        QVERIFY(!TransferDialog::AnyOpen());
    }
};

QTEST_MAIN(TransferDialogTest)
#include "dialogs_transfer_test.moc"
