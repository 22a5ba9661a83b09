// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialog against two virtual radios: the probe greys out ports that cannot be
// opened, the keyboard starts on the ticked port, OK stores "com" only when the choice
// changed, the hidden search box writes at once.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialogs/port_dialog.h"
#include "dialogs_test_support.h"
#include "i18n/profile.h"

using namespace tavrik;
using namespace tavrik::gui;
using namespace tavrik::gui::testing;

class PortDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<Sim> m_sim1;
    std::unique_ptr<Sim> m_sim2;
    std::unique_ptr<TestShell> m_shell;

    QString Settings() const { return m_folder->File("setting.ini"); }

    // Ports 1 and 2 are radios, 3 a missing device, 4 a plain file, 5..8 missing too.
    void WriteSettings(const QByteArray& setup) {
        // The setup text must end in a line break, or be empty, because the [ports] header follows
        // it directly.
        QByteArray ini = "[setup]\n" + setup + "[ports]\n";
        ini += "1=" + m_sim1->Device().toLocal8Bit() + "\n";
        ini += "2=" + m_sim2->Device().toLocal8Bit() + "\n";
        // No test creates "gone", so this path names nothing on disk.
        ini += "3=" + m_folder->File("gone").toLocal8Bit() + "\n";
        // init has already written english.lang, so this path exists and opens like any file, yet
        // is no terminal.
        ini += "4=" + m_folder->File("english.lang").toLocal8Bit() + "\n";
        for (int n = 5; n <= 8; ++n) {
            ini += QByteArray::number(n) + "=" + m_folder->File("gone").toLocal8Bit() + "\n";
        }
        m_folder->Write("setting.ini", ini);
    }

    // The OK button is found by its control number 1, so a translated caption does not matter.
    static void ClickOk(PortDialog& d) {
        QTest::mouseClick(FindCtrl<QPushButton>(&d, 1), Qt::LeftButton);
    }

    // The control that has the keyboard once the dialog is open and active.
    static QWidget* FocusOnOpening(PortDialog& d) {
        d.show();
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d) ? QApplication::focusWidget() : nullptr;
    }

  private slots:
    void initTestCase() {
        m_sim1 = std::make_unique<Sim>(QStringList{});
        m_sim2 = std::make_unique<Sim>(QStringList{});
        // Sim leaves the device name empty when the simulator does not start or ends without
        // printing a line. Failing here makes QtTest skip the test functions instead of running
        // them against an empty path.
        QVERIFY(!m_sim1->Device().isEmpty());
        QVERIFY(!m_sim2->Device().isEmpty());
    }
    void cleanupTestCase() {
        m_sim1.reset();
        m_sim2.reset();
    }
    void init() {
        m_folder = std::make_unique<ProgramFolderFixture>();
        m_folder->Write("english.lang", StandardLanguage());
        m_folder->Write("setting.ini", "[setup]\n");
        m_shell = std::make_unique<TestShell>();
    }
    void cleanup() {
        m_shell.reset();
        m_folder.reset();
    }

    void probeGreysOutWhatCannotBeOpened() {
        WriteSettings("com=3\n");
        // Whatever the program had open is closed first, so that the probe can open it.
        QCOMPARE(m_shell->Port().Open(1, 9600), 1);
        PortDialog dialog(*m_shell);
        // Building the dialog is enough to close the port and run the probe; it is not shown in
        // this test.
        QVERIFY(!m_shell->Port().IsOpen());

        QVERIFY(dialog.PortButton(1)->isEnabled());
        QVERIFY(dialog.PortButton(2)->isEnabled());
        // Covers both kinds of unusable port: 4 is the plain file, the others are missing paths.
        for (int n = 3; n <= 8; ++n) {
            QVERIFY2(!dialog.PortButton(n)->isEnabled(), qPrintable(QString::number(n)));
        }
        // The stored port stays ticked though it cannot be opened.
        QVERIFY(dialog.PortButton(3)->isChecked());
        QVERIFY(!dialog.PortButton(1)->isChecked());
        // Beside each number: the device, and why a greyed-out one cannot be used.
        QVERIFY(dialog.PortLabel(1)->text().startsWith(m_sim1->Device()));
        QVERIFY(dialog.PortLabel(2)->text().startsWith(m_sim2->Device()));
        QCOMPARE(dialog.PortLabel(3)->text(), m_folder->File("gone") + " (not present)");
        // The path of port 4 exists, so its reason differs from the "not present" of port 3.
        QVERIFY(dialog.PortLabel(4)->text().endsWith("(not a serial port)"));
        QVERIFY(dialog.PortButton(3)->toolTip().contains("no such device"));
        // Each probe closed its port again.
        QCOMPARE(m_shell->Port().Open(2, 9600), 1);
        m_shell->Port().Close();
    }

    // The ticked port has the keyboard, so that Space or the arrow keys act from the choice
    // as it stands; a ticked port that cannot be chosen leaves it on the first that can.
    void focusStartsOnTheTickedPort_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("focused");
        QTest::newRow("COM2") << QByteArray("com=2\n") << 2;
        QTest::newRow("COM1") << QByteArray("com=1\n") << 1;
        QTest::newRow("ticked port missing") << QByteArray("com=3\n") << 1;
    }
    void focusStartsOnTheTickedPort() {
        QFETCH(QByteArray, stored);
        QFETCH(int, focused);
        WriteSettings(stored);
        PortDialog dialog(*m_shell);
        QCOMPARE(FocusOnOpening(dialog), static_cast<QWidget*>(dialog.PortButton(focused)));
    }

    void okWritesComOnlyWhenTheChoiceChanged_data() {
        // "stored" is the value of com, empty for no key at all; "shown" is the port that OK must
        // report through ShowPort.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("click");  // 0: no click
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("shown");
        QTest::newRow("another port") << QByteArray("1") << 2 << true << 2;
        // Clicking the button that is already ticked is no change: com=1 stays as it is and the
        // file is not rewritten.
        QTest::newRow("the stored port again") << QByteArray("1") << 1 << false << 1;
        // Port 3 is greyed out but ticked, so OK without a click keeps 3 and reports it.
        QTest::newRow("stored port missing") << QByteArray("3") << 0 << false << 3;
        // Port 12 has no button among the eight. OK with nothing ticked must keep 12 rather than
        // fall back to another port.
        QTest::newRow("beyond COM8") << QByteArray("12") << 0 << false << 12;
        QTest::newRow("no com key") << QByteArray() << 2 << true << 2;
        // A value that is no port number stands for COM1, as in the transfer: COM1 is ticked,
        // and OK with it replaces the value.
        QTest::newRow("com 0, COM1 as ticked") << QByteArray("0") << 1 << true << 1;
        QTest::newRow("com 300, COM1 as ticked") << QByteArray("300") << 1 << true << 1;
    }
    void okWritesComOnlyWhenTheChoiceChanged() {
        QFETCH(QByteArray, stored);
        QFETCH(int, click);
        QFETCH(bool, written);
        QFETCH(int, shown);
        // An empty value leaves the whole com line out, instead of writing "com=" with nothing
        // behind it.
        WriteSettings(stored.isEmpty() ? QByteArray() : "com=" + stored + "\n");
        // Taken before the dialog is built, so that a write by its constructor would be noticed as
        // well as one by OK.
        const auto before = ProgramFolderFixture::Identity(Settings());
        const QByteArray content = m_folder->Read("setting.ini");

        PortDialog dialog(*m_shell);
        dialog.show();
        // Ticking any button here would make OK replace 12 with a port the user did not choose.
        if (stored == "12") {
            for (int n = 1; n <= 8; ++n) {
                QVERIFY(!dialog.PortButton(n)->isChecked());
            }
        }
        if (stored == "0" || stored == "300") {
            QVERIFY(dialog.PortButton(1)->isChecked());
        }
        if (click != 0) {
            // The rows click only ports 1 and 2, the two that the probe leaves enabled.
            QTest::mouseClick(dialog.PortButton(click), Qt::LeftButton);
            QVERIFY(dialog.PortButton(click)->isChecked());
        }
        ClickOk(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        if (written) {
            // The default 0 matches no clicked port, so a missing key fails the comparison too.
            QCOMPARE(profile::ReadInt("setup", "com", 0, SettingsPath()), click);
        } else {
            // Equal content alone would not prove that nothing was written; the inode and time
            // also show a rewrite with the same bytes.
            QCOMPARE(ProgramFolderFixture::Identity(Settings()), before);
            QCOMPARE(m_folder->Read("setting.ini"), content);
        }
        // Comparing the whole list demands exactly one report, also when OK had nothing to write.
        QCOMPARE(m_shell->shownPorts, std::vector<int>{shown});
    }

    void cancelWritesNothing() {
        WriteSettings("com=1\n");
        const auto before = ProgramFolderFixture::Identity(Settings());
        PortDialog dialog(*m_shell);
        dialog.show();
        // Changes the choice first, so that Escape has something to discard.
        QTest::mouseClick(dialog.PortButton(2), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ProgramFolderFixture::Identity(Settings()), before);
        QVERIFY(m_shell->shownPorts.empty());
    }

    void hiddenSearchBoxWritesAtEveryClick() {
        WriteSettings("com=1\nsearchcom=0\n");
        PortDialog dialog(*m_shell);
        dialog.show();
        QCheckBox* search = dialog.SearchBox();
        QCOMPARE(CtrlId(search), 1012);
        // The dialog itself is shown at this point, so the box is hidden in its own right.
        QVERIFY(!search->isVisible());
        QVERIFY(!search->isChecked());
        // click() toggles the button without a mouse event, so it works on a box that is not
        // visible.
        search->click();
        // Read while the dialog is still open: neither OK nor closing is needed for the write.
        QCOMPARE(profile::ReadString("setup", "searchcom", "", 8, SettingsPath()),
                 std::string("1"));
        search->click();
        QCOMPARE(profile::ReadString("setup", "searchcom", "", 8, SettingsPath()),
                 std::string("0"));
        dialog.reject();  // the clicks stay written without OK
        QCOMPARE(profile::ReadString("setup", "searchcom", "", 8, SettingsPath()),
                 std::string("0"));

        // Replaces the whole file, which also removes the searchcom key left by the clicks.
        WriteSettings("com=1\n");  // no key: the search is on
        PortDialog fresh(*m_shell);
        QVERIFY(fresh.SearchBox()->isChecked());
    }

    // The box shows what the transfer will do: only a value that starts with 0 stops the
    // search.
    void searchBoxFollowsTheTransfersRule_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        // The first character decides, not the number: 01 is numerically 1 but still turns the
        // search off.
        QTest::newRow("01") << QByteArray("01") << false;
        QTest::newRow("abc") << QByteArray("abc") << true;
        // Here the key is present without a value, which counts like a missing key.
        QTest::newRow("empty") << QByteArray("") << true;
    }
    void searchBoxFollowsTheTransfersRule() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, ticked);
        WriteSettings("com=1\nsearchcom=" + stored + "\n");
        PortDialog dialog(*m_shell);
        QCOMPARE(dialog.SearchBox()->isChecked(), ticked);
    }

    // A USB device that no number reaches is listed below COM1..COM8 with its by-id name and
    // USB strings; choosing it stores its stable name under the first free number, which
    // becomes the port. Its node here leads to a terminal of our own.
    void deviceWithoutNumberGetsTheFirstFreeOne() {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QCOMPARE(grantpt(master), 0);
        QCOMPARE(unlockpt(master), 0);
        const QString pts = QString::fromLocal8Bit(ptsname(master));
        QDir root(m_folder->Path());
        QVERIFY(root.mkpath("dev/serial/by-id"));
        QVERIFY(root.mkpath("sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0"));
        QVERIFY(root.mkpath("sys/class/tty"));
        QVERIFY(root.mkpath("proc"));
        QVERIFY(QFile::link(pts, m_folder->File("dev/ttyACM0")));
        QVERIFY(QFile::link("../../ttyACM0",
                            m_folder->File("dev/serial/by-id/usb-Maker_Cable_42-if00")));
        m_folder->Write("sys/devices/usb1/1-2/idVendor", "2341\n");
        m_folder->Write("sys/devices/usb1/1-2/idProduct", "0043\n");
        m_folder->Write("sys/devices/usb1/1-2/product", "Cable\n");
        m_folder->Write("sys/devices/usb1/1-2/serial", "42\n");
        QVERIFY(QFile::link(m_folder->File("sys/devices/usb1/1-2/1-2:1.0"),
                            m_folder->File("sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0/device")));
        QVERIFY(QFile::link(m_folder->File("sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0"),
                            m_folder->File("sys/class/tty/ttyACM0")));
        SystemRoots roots;
        roots.dev = m_folder->File("dev").toStdString();
        roots.sys = m_folder->File("sys").toStdString();
        roots.proc = m_folder->File("proc").toStdString();
        WriteSettings("com=1\n");  // ports 1..8 are all mapped, so 9 is the first free one

        PortDialog dialog(*m_shell, nullptr, roots);
        dialog.show();
        QCOMPARE(dialog.OtherDevices().size(), size_t(1));
        QVERIFY(dialog.DeviceGroup()->isVisible());
        QRadioButton* device = dialog.DeviceButton(0);
        QCOMPARE(device->text(), m_folder->File("dev/ttyACM0"));
        QVERIFY(device->isEnabled());
        QVERIFY(!device->isChecked());
        const QString info = dialog.DeviceGroup()->findChildren<QLabel*>().value(0)->text();
        QVERIFY2(info.contains("USB 2341:0043 Cable serial 42"), qPrintable(info));
        QVERIFY2(info.contains("by-id/usb-Maker_Cable_42-if00"), qPrintable(info));

        // One choice across both groups.
        QTest::mouseClick(device, Qt::LeftButton);
        QVERIFY(device->isChecked());
        QVERIFY(!dialog.PortButton(1)->isChecked());
        ClickOk(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(profile::ReadString("ports", "9", "", 1024, SettingsPath()),
                 m_folder->File("dev/serial/by-id/usb-Maker_Cable_42-if00").toStdString());
        QCOMPARE(profile::ReadInt("setup", "com", 0, SettingsPath()), 9);
        QCOMPARE(m_shell->shownPorts, std::vector<int>{9});

        // Opened again, the device has its number and is the ticked choice.
        PortDialog again(*m_shell, nullptr, roots);
        QCOMPARE(again.OtherDevices().size(), size_t(1));
        QCOMPARE(again.OtherDevices()[0].portNumber, 9);
        QVERIFY(again.DeviceButton(0)->text().startsWith("COM9"));
        QVERIFY(again.DeviceButton(0)->isChecked());
        QCOMPARE(FocusOnOpening(again), static_cast<QWidget*>(again.DeviceButton(0)));
        ::close(master);
    }

    // A cable whose chip brltty took has no tty and no port; the dialog still shows it, with
    // what to do, where the devices present are listed.
    void cableChipWithoutAPortIsShownWithTheReason() {
        QDir root(m_folder->Path());
        QVERIFY(root.mkpath("dev"));
        QVERIFY(root.mkpath("sys/bus/usb/devices/1-3/"));
        QVERIFY(root.mkpath("sys/bus/usb/devices/1-3:1.0"));
        QVERIFY(root.mkpath("sys/bus/usb/drivers/usbfs"));
        QVERIFY(root.mkpath("proc/77"));
        m_folder->Write("sys/bus/usb/devices/1-3/idVendor", "10c4\n");
        m_folder->Write("sys/bus/usb/devices/1-3/idProduct", "ea60\n");
        m_folder->Write("sys/bus/usb/devices/1-3/product", "CP2102 USB to UART\n");
        QVERIFY(QFile::link(m_folder->File("sys/bus/usb/drivers/usbfs"),
                            m_folder->File("sys/bus/usb/devices/1-3:1.0/driver")));
        m_folder->Write("proc/77/comm", "brltty\n");
        SystemRoots roots;
        roots.dev = m_folder->File("dev").toStdString();
        roots.sys = m_folder->File("sys").toStdString();
        roots.proc = m_folder->File("proc").toStdString();
        WriteSettings("com=1\n");

        PortDialog dialog(*m_shell, nullptr, roots);
        dialog.show();
        QVERIFY(dialog.OtherDevices().empty());  // nothing to choose there
        QVERIFY(dialog.DeviceGroup()->isVisible());
        const QList<QLabel*> chips =
            dialog.DeviceGroup()->findChildren<QLabel*>(QStringLiteral("UntiedChip"));
        QCOMPARE(chips.size(), 1);
        QVERIFY2(chips[0]->text().startsWith("USB 10c4:ea60 CP2102 USB to UART"),
                 qPrintable(chips[0]->text()));
        QVERIFY2(chips[0]->text().contains("sudo apt-get remove brltty"),
                 qPrintable(chips[0]->text()));
    }

    void translatedByNumber130() {
        WriteSettings("com=1\n");
        // The language file is replaced before the dialog is built, and the [Resource] keys are
        // control numbers: 130 for the dialog, 1011 for the group, 1002 for the second port
        // button.
        m_folder->Write("english.lang",
                        StandardLanguage() + "[Resource]\n130=Port\n1011=Ports\n1002=Second\n");
        PortDialog dialog(*m_shell);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Port"));
        QCOMPARE(FindCtrl<QGroupBox>(&dialog, 1011)->title(), QStringLiteral("Ports"));
        QCOMPARE(dialog.PortButton(2)->text(), QStringLiteral("Second"));
        // No entry was given for this button, so it keeps its built-in text.
        QCOMPARE(dialog.PortButton(1)->text(), QStringLiteral("COM1"));
    }
};

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PortDialogTest)
#include "dialogs_port_test.moc"
