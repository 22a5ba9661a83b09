// SPDX-License-Identifier: GPL-3.0-or-later
// The serial devices a machine really has, read from a fake /dev, /sys and /proc tree laid
// out as the kernel and udev lay them out: names, by-id links, USB strings, the port number
// that leads to each, and what keeps a port from being opened. Nothing here opens a device.
#include "link/port_info.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fixtures/temp_folder.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

class FakeSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        roots.dev = m_dir.File("dev");
        roots.sys = m_dir.File("sys");
        roots.proc = m_dir.File("proc");
        for (const std::string& d :
             {roots.dev + "/serial/by-id", roots.sys + "/class/tty", roots.proc}) {
            fs::create_directories(d);
        }
        settings = m_dir.Write("setting.ini", "[setup]\ncom=1\n");
    }

    // A node under dev; a regular file stands in for the character device.
    std::string Node(const std::string& name) {
        const std::string path = roots.dev + "/" + name;
        std::ofstream(path).put('\0');
        return path;
    }

    // sysfs as the kernel builds it: class/tty/NAME -> devices/.../NAME, whose "device"
    // link leads into the USB interface below the USB device that holds the strings.
    void UsbTty(const std::string& name, const std::string& usbPath, const std::string& vendor,
                const std::string& product, const std::string& maker, const std::string& model,
                const std::string& serial, bool acm) {
        const fs::path usb = fs::path(roots.sys) / "devices/pci0000:00" / usbPath;
        const fs::path iface = usb / (usbPath + ":1.0");
        const fs::path portDir = acm ? iface : iface / name;  // usb-serial adds a port level
        const fs::path ttyDir = portDir / "tty" / name;
        fs::create_directories(ttyDir);
        auto write = [](const fs::path& file, const std::string& text) {
            if (!text.empty()) {
                std::ofstream(file) << text << "\n";
            }
        };
        write(usb / "idVendor", vendor);
        write(usb / "idProduct", product);
        write(usb / "manufacturer", maker);
        write(usb / "product", model);
        write(usb / "serial", serial);
        fs::create_directory_symlink(portDir, ttyDir / "device");
        fs::create_directory_symlink(ttyDir, fs::path(roots.sys) / "class/tty" / name);
    }

    void ById(const std::string& link, const std::string& target) {
        fs::create_symlink("../../" + target, roots.dev + "/serial/by-id/" + link);
    }

    void Settings(const std::string& text) { settings = m_dir.Write("setting.ini", text); }

    SystemRoots roots;
    std::string settings;

  private:
    testing::TempFolder m_dir;
};

// A USB device in the kernel's tree, with one interface; driver "" binds none, and a tty
// below the interface is what a serial driver makes.
void UsbDevice(const SystemRoots& roots, const std::string& name, const std::string& vendor,
               const std::string& product, const std::string& driver, bool tty) {
    const fs::path devices = fs::path(roots.sys) / "bus/usb/devices";
    const fs::path iface = devices / (name + ":1.0");
    // The kernel lists the device and each of its interfaces side by side there.
    fs::create_directories(devices / name);
    fs::create_directories(iface);
    std::ofstream(devices / name / "idVendor") << vendor << "\n";
    std::ofstream(devices / name / "idProduct") << product << "\n";
    std::ofstream(devices / name / "product") << "USB Serial\n";
    if (!driver.empty()) {
        fs::create_directories(fs::path(roots.sys) / "bus/usb/drivers" / driver);
        fs::create_directory_symlink(fs::path(roots.sys) / "bus/usb/drivers" / driver,
                                     iface / "driver");
    }
    if (tty) {
        fs::create_directories(iface / "ttyUSB0");
    }
}

// A chip that brltty took, or that nothing drives, has no tty and so no port: the list of
// ports cannot show it, and this one does, with the likely reason.
TEST_F(FakeSystem, CableChipsWithoutATtyAreListedWithTheLikelyReason) {
    UsbDevice(roots, "1-1", "1a86", "7523", "ch341", true);    // a working CH340
    UsbDevice(roots, "1-2", "10c4", "ea60", "usbfs", false);   // CP210x held through usbfs
    UsbDevice(roots, "1-3", "1a86", "55d4", "", false);        // CH9102 without a driver
    UsbDevice(roots, "1-4", "046d", "c077", "usbhid", false);  // a mouse: no cable chip
    UsbDevice(roots, "1-5", "0403", "6015", "ftdi_other", false);
    using Reason = UntiedSerialChip::Reason;
    struct Case {
        const char* what;
        bool brltty;
        std::vector<std::pair<std::string, Reason>> expected;
    };
    const Case cases[] = {
        {"without brltty",
         false,
         {{"1-2", Reason::OtherDriver}, {"1-3", Reason::NoDriver}, {"1-5", Reason::OtherDriver}}},
        {"brltty running",
         true,
         {{"1-2", Reason::Brltty}, {"1-3", Reason::Brltty}, {"1-5", Reason::OtherDriver}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(roots.proc);
        fs::create_directories(roots.proc + "/self");
        fs::create_directories(roots.proc + "/412");
        std::ofstream(roots.proc + "/412/comm") << (c.brltty ? "brltty\n" : "bash\n");
        std::vector<std::pair<std::string, Reason>> got;
        for (const UntiedSerialChip& chip : ListUntiedSerialChips(roots)) {
            got.emplace_back(chip.usbName, chip.reason);
        }
        EXPECT_EQ(got, c.expected);
    }
    const std::vector<UntiedSerialChip> chips = ListUntiedSerialChips(roots);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].Description(), "USB 10c4:ea60 USB Serial");
    EXPECT_EQ(chips[2].driver, "ftdi_other");
    // Without a USB tree (a container, another system) there is simply nothing to list.
    SystemRoots none = roots;
    none.sys = roots.sys + "/missing";
    EXPECT_TRUE(ListUntiedSerialChips(none).empty());
}

// The shipped udev rule and the listing of chips without a port know the same chips, and
// the rule only keeps ModemManager away: the group and mode are the system's.
TEST(CableRule, NamesTheChipsTheListingKnowsAndNothingButModemManager) {
    std::ifstream rule(TAVRIK_SOURCE_DIR "/dist/60-tavrik-cables.rules");
    ASSERT_TRUE(rule.good());
    std::vector<std::pair<std::string, std::string>> chips;
    for (std::string line; std::getline(rule, line);) {
        if (line.empty() || line[0] == '#' || line.find("ATTRS{idVendor}") == std::string::npos) {
            continue;
        }
        EXPECT_EQ(line.find("GROUP"), std::string::npos) << line;
        EXPECT_EQ(line.find("MODE"), std::string::npos) << line;
        EXPECT_NE(line.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos) << line;
        const std::string vendorMark = "ATTRS{idVendor}==\"", productMark = "ATTRS{idProduct}==\"";
        const size_t v = line.find(vendorMark) + vendorMark.size();
        const size_t p = line.find(productMark) + productMark.size();
        chips.emplace_back(line.substr(v, 4), line.substr(p, 4));
        EXPECT_TRUE(IsCableChip(chips.back().first, chips.back().second)) << line;
    }
    // The chips of the usual cables, each one in the rule.
    for (const auto& chip : std::vector<std::pair<std::string, std::string>>{{"1a86", "7523"},
                                                                             {"1a86", "5523"},
                                                                             {"1a86", "55d4"},
                                                                             {"067b", "2303"},
                                                                             {"067b", "23a3"},
                                                                             {"067b", "23c3"},
                                                                             {"067b", "23d3"},
                                                                             {"10c4", "ea60"},
                                                                             {"10c4", "ea70"},
                                                                             {"0403", "6001"},
                                                                             {"0403", "6015"}}) {
        EXPECT_NE(std::find(chips.begin(), chips.end(), chip), chips.end())
            << chip.first << ":" << chip.second;
    }
    EXPECT_FALSE(IsCableChip("046d", "c077"));  // a mouse
}

TEST_F(FakeSystem, ListsUsbAndAcmDevicesWithTheirNamesAndUsbStrings) {
    Node("ttyUSB0");
    Node("ttyUSB10");
    Node("ttyUSB2");
    Node("ttyACM0");
    Node("ttyS0");  // the board's own UARTs are not what a programming cable shows up as
    Node("tty1");
    UsbTty("ttyUSB0", "usb1/1-1", "1a86", "7523", "", "USB Serial", "", false);
    UsbTty("ttyACM0", "usb1/1-2", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "8573531303",
           true);
    ById("usb-1a86_USB_Serial-if00-port0", "ttyUSB0");
    ById("usb-Arduino_Uno_8573531303-if00", "ttyACM0");
    ById("usb-Arduino_Uno_8573531303-if00-alias", "ttyACM0");

    const std::vector<SerialDevice> devices = ListSerialDevices(settings, roots);
    ASSERT_EQ(devices.size(), 4u);
    // Name order with numbers compared as numbers.
    EXPECT_EQ(devices[0].device, roots.dev + "/ttyACM0");
    EXPECT_EQ(devices[1].device, roots.dev + "/ttyUSB0");
    EXPECT_EQ(devices[2].device, roots.dev + "/ttyUSB2");
    EXPECT_EQ(devices[3].device, roots.dev + "/ttyUSB10");

    const SerialDevice& acm = devices[0];
    EXPECT_EQ(acm.byId, (std::vector<std::string>{
                            roots.dev + "/serial/by-id/usb-Arduino_Uno_8573531303-if00",
                            roots.dev + "/serial/by-id/usb-Arduino_Uno_8573531303-if00-alias"}));
    EXPECT_EQ(acm.StableName(), acm.byId.front());
    EXPECT_EQ(acm.Description(), "USB 2341:0043 Arduino (www.arduino.cc) Uno serial 8573531303");
    EXPECT_EQ(acm.portNumber, 0);  // no rule leads to an ACM device until one is written

    const SerialDevice& usb = devices[1];
    EXPECT_EQ(usb.Description(), "USB 1a86:7523 USB Serial");  // no maker, no serial number
    EXPECT_EQ(usb.portNumber, 1);                              // ttyUSB(n-1) is port n
    EXPECT_EQ(devices[3].portNumber, 11);
    // Without sysfs entries or links the device is still listed, just undescribed.
    EXPECT_TRUE(devices[2].byId.empty());
    EXPECT_EQ(devices[2].Description(), "");
    EXPECT_EQ(devices[2].StableName(), devices[2].device);
}

TEST_F(FakeSystem, PortNumbersFollowThePortsSectionBeforeTheDefaultRule) {
    Node("ttyUSB0");
    Node("ttyUSB1");
    Node("ttyACM0");
    ById("usb-Cable-if00", "ttyACM0");
    // Port 2 now names the ACM device by its by-id link (as stored under /dev), so ttyUSB1
    // is no longer reached through it; port 5 maps ttyUSB0 a second time.
    Settings("[setup]\ncom=2\n[ports]\n2=/dev/serial/by-id/usb-Cable-if00\n5=/dev/ttyUSB0\n");

    const std::vector<SerialDevice> devices = ListSerialDevices(settings, roots);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].portNumber, 2);  // ttyACM0
    EXPECT_EQ(devices[1].portNumber, 5);  // ttyUSB0: the explicit entry wins
    EXPECT_EQ(devices[2].portNumber, 0);  // ttyUSB1: its default number 2 is taken
}

TEST_F(FakeSystem, FirstFreePortNumberSkipsMappedNumbersAndPresentDefaults) {
    struct Case {
        const char* name;
        std::vector<std::string> nodes;
        std::string ports;
        int expected;
    };
    const std::vector<Case> cases = {
        {"nothing there", {}, "", 1},
        {"ttyUSB0 present", {"ttyUSB0"}, "", 2},
        {"mapped 1 and 2, gap at 3", {}, "1=/dev/x\n2=/dev/y\n4=/dev/z\n", 3},
        {"mapping to the default keeps it taken", {"ttyUSB0"}, "1=/dev/ttyUSB0\n", 2},
        {"mapped and present", {"ttyUSB1"}, "1=/dev/ttyACM3\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(roots.dev);
        fs::create_directories(roots.dev);
        for (const std::string& n : c.nodes) {
            Node(n);
        }
        Settings("[setup]\n[ports]\n" + c.ports);
        EXPECT_EQ(FirstFreePortNumber(settings, roots), c.expected);
    }
}

TEST_F(FakeSystem, CheckPortTellsWhatStandsInTheWay) {
    // A missing node and a plain file, judged from the file system alone.
    EXPECT_EQ(CheckPort(roots.dev + "/ttyUSB7", roots).problem, PortCheck::Problem::NoSuchDevice);
    EXPECT_EQ(CheckPort(Node("ttyUSB3"), roots).problem, PortCheck::Problem::NotATerminal);

    // A real character device held by another process, seen through its /proc fd links.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pts = ptsname(master);
    EXPECT_EQ(CheckPort(pts, roots).problem, PortCheck::Problem::None);
    fs::create_directories(roots.proc + "/4242/fd");
    std::ofstream(roots.proc + "/4242/comm") << "ModemManager\n";
    fs::create_symlink("/dev/null", roots.proc + "/4242/fd/0");
    fs::create_symlink(pts, roots.proc + "/4242/fd/7");
    fs::create_directories(roots.proc + "/self/fd");  // not a process number: passed over
    const PortCheck held = CheckPort(pts, roots);
    EXPECT_EQ(held.problem, PortCheck::Problem::Busy);
    EXPECT_EQ(held.holder, "ModemManager");
    // Our own descriptors do not count as someone else holding the port.
    fs::remove_all(roots.proc + "/4242");
    fs::create_directories(roots.proc + "/" + std::to_string(getpid()) + "/fd");
    fs::create_symlink(pts, roots.proc + "/" + std::to_string(getpid()) + "/fd/3");
    EXPECT_EQ(CheckPort(pts, roots).problem, PortCheck::Problem::None);
    close(master);
}

TEST_F(FakeSystem, CheckPortNamesTheGroupAnOrdinaryUserLacks) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the device to a group and become nobody";
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pts = ptsname(master);
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    ASSERT_EQ(chown(pts.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(pts.c_str(), 0660), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody, outside every supplementary group, as a fresh user meets the cable.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const PortCheck check = CheckPort(pts, roots);
        _exit(check.problem == PortCheck::Problem::PermissionDenied && check.group == "dialout"
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become nobody; 1: wrong diagnosis";
    close(master);
}

}  // namespace
}  // namespace tavrik
