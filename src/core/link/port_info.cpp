// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_info.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "i18n/user_settings.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// Port numbers run from 1 to this value; 0 stands for no number throughout.
constexpr int kHighestPort = 255;

// First line of a small sysfs or /proc file, without trailing spaces or carriage returns. A file
// that is missing or unreadable gives an empty string, which callers take as "not known".
std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// Port numbers that [ports] maps explicitly.
std::vector<int> MappedPortNumbers(const std::string& settingsPath) {
    std::vector<int> numbers;
    // An empty path means no settings, hence no mappings; the store is not opened at all.
    if (settingsPath.empty()) {
        return numbers;
    }
    for (const std::string& key : settings::Store(settingsPath).KeyNames("ports")) {
        char* end = nullptr;
        const long n = std::strtol(key.c_str(), &end, 10);
        // The whole key must be a number in range: "3" is taken, while "3x", "0", "256" and an
        // empty key are dropped. A number too long for strtol comes back as the largest or
        // smallest long and fails the range test too.
        if (end != key.c_str() && *end == '\0' && n >= 1 && n <= kHighestPort) {
            numbers.push_back(static_cast<int>(n));
        }
    }
    return numbers;
}

// The device of a port number by the default rule alone: no settings, so no [ports].
std::string DefaultDevice(int portNumber) {
    return PortDevice(portNumber, std::string());
}

// Settings name devices under /dev; with a fake tree they are looked up under its root.
std::string UnderRoot(const std::string& path, const SystemRoots& roots) {
    static const std::string kDev = "/dev";
    // The slash is part of the comparison, so "/dev/ttyUSB0" moves under the other root but
    // "/devices/x" does not.
    if (roots.dev != kDev && path.compare(0, kDev.size() + 1, kDev + "/") == 0) {
        return roots.dev + path.substr(kDev.size());
    }
    return path;
}

// Resolves all links; a path that does not exist gives an empty string. Two missing paths
// therefore look equal, and callers must rule out the empty result before comparing.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? std::string() : real.string();
}

// "ttyUSB12" -> {"ttyUSB", 12}; false for any other name.
bool SplitSerialName(const std::string& name, std::string* stem, long* number) {
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        const size_t len = std::char_traits<char>::length(prefix);
        // At least one and at most five digits may follow the prefix, so strtol cannot overflow.
        // For "ttyUSB12" the prefix length is 6 and the size 8, below the limit of 12.
        if (name.size() > len && name.compare(0, len, prefix) == 0 &&
            name.find_first_not_of("0123456789", len) == std::string::npos &&
            name.size() < len + 6) {
            *stem = prefix;
            *number = std::strtol(name.c_str() + len, nullptr, 10);
            return true;
        }
    }
    return false;
}

// The USB device above a tty in sysfs: the first ancestor of its "device" that has idVendor.
fs::path UsbDeviceDir(const std::string& ttyName, const SystemRoots& roots) {
    std::error_code ec;
    fs::path dir = fs::canonical(fs::path(roots.sys) / "class/tty" / ttyName / "device", ec);
    if (ec) {
        return {};
    }
    // The climb starts at the directory itself and looks at six levels at most. For a ttyUSB port
    // it typically passes the tty and its interface before the device with idVendor; a port that
    // is not on USB ends with an empty path.
    for (int level = 0; level < 6 && !dir.empty() && dir != dir.root_path(); ++level) {
        if (fs::exists(dir / "idVendor", ec)) {
            return dir;
        }
        dir = dir.parent_path();
    }
    return {};
}

}  // namespace

std::string SerialDevice::Description() const {
    // No vendor id means that no USB device was found above the port, so there is nothing to
    // describe.
    if (vendorId.empty()) {
        return {};
    }
    std::string text = "USB " + vendorId + ":" + productId;
    for (const std::string* value : {&manufacturer, &product}) {
        if (!value->empty()) {
            text += " " + *value;
        }
    }
    if (!serial.empty()) {
        text += " serial " + serial;
    }
    return text;
}

// Collects the ttyUSB and ttyACM nodes first, then the by-id links and [ports] entries, and joins
// them by canonical path. Comparing resolved paths is what lets a mapping to a by-id link find its
// ttyUSB node.
std::vector<SerialDevice> ListSerialDevices(const std::string& settingsPath,
                                            const SystemRoots& roots) {
    struct Found {
        std::string stem;
        long number;
        std::string name;
    };
    std::vector<Found> names;
    std::error_code ec;
    // The error_code forms do not throw: a directory that cannot be read just ends the loop,
    // leaving what was found so far.
    for (fs::directory_iterator it(roots.dev, ec), end; !ec && it != end; it.increment(ec)) {
        Found f;
        f.name = it->path().filename().string();
        if (SplitSerialName(f.name, &f.stem, &f.number)) {
            names.push_back(std::move(f));
        }
    }
    // Sorted by number and not as text, so ttyUSB2 comes before ttyUSB10; ttyACM nodes precede
    // ttyUSB ones.
    std::sort(names.begin(), names.end(), [](const Found& a, const Found& b) {
        return std::tie(a.stem, a.number) < std::tie(b.stem, b.number);
    });

    // by-id links and [ports] entries, each with the node it leads to.
    std::vector<std::pair<std::string, std::string>> links;
    for (fs::directory_iterator it(fs::path(roots.dev) / "serial/by-id", ec), end; !ec && it != end;
         it.increment(ec)) {
        // A link that leads nowhere is stored with an empty target, which the match below cannot
        // pick up.
        links.emplace_back(Canonical(it->path().string()), it->path().string());
    }
    // Ordered by target, then by link, so each device lists its by-id links alphabetically,
    // whatever order the directory gave.
    std::sort(links.begin(), links.end());
    const std::vector<int> mappedNumbers = MappedPortNumbers(settingsPath);
    std::vector<std::pair<std::string, int>> mapped;
    for (int n : mappedNumbers) {
        mapped.emplace_back(Canonical(UnderRoot(PortDevice(n, settingsPath), roots)), n);
    }

    std::vector<SerialDevice> devices;
    for (const Found& f : names) {
        SerialDevice d;
        d.device = (fs::path(roots.dev) / f.name).string();
        const std::string real = Canonical(d.device);
        for (const auto& [target, link] : links) {
            if (!real.empty() && target == real) {
                d.byId.push_back(link);
            }
        }
        for (const auto& [target, n] : mapped) {
            // When several numbers map to one device, the first in the order of the settings keys
            // is kept. The test on real stops a vanished node from matching an entry whose device
            // is missing as well.
            if (!real.empty() && target == real && d.portNumber == 0) {
                d.portNumber = n;
            }
        }
        // The default rule applies only to a device without a mapping, and the mapped numbers go
        // along so that it cannot hand out one that [ports] has given to another device.
        if (d.portNumber == 0) {
            d.portNumber = DefaultPortNumber(f.name, mappedNumbers);
        }
        const fs::path usb = UsbDeviceDir(f.name, roots);
        // For a port without a USB parent the five fields stay empty, and Description then returns
        // nothing.
        if (!usb.empty()) {
            d.vendorId = ReadLine(usb / "idVendor");
            d.productId = ReadLine(usb / "idProduct");
            d.manufacturer = ReadLine(usb / "manufacturer");
            d.product = ReadLine(usb / "product");
            d.serial = ReadLine(usb / "serial");
        }
        devices.push_back(std::move(d));
    }
    return devices;
}

// Inverse of the default rule: ttyUSB0 is 1, ttyUSB2 is 3 and ttyUSB254 is 255, while ttyUSB255
// gives 0. A ttyACM name has no default number. If [ports] maps 3 itself, ttyUSB2 gets 0, since
// COM3 now means what the settings say.
int DefaultPortNumber(const std::string& name, const std::vector<int>& mappedNumbers) {
    std::string stem;
    long number = 0;
    if (!SplitSerialName(name, &stem, &number) || stem != "ttyUSB" || number + 1 > kHighestPort) {
        return 0;
    }
    const int n = static_cast<int>(number) + 1;
    return std::find(mappedNumbers.begin(), mappedNumbers.end(), n) == mappedNumbers.end() ? n : 0;
}

// Lowest number that is neither mapped in [ports] nor has a node at its default device; 0 when all
// are taken.
int FirstFreePortNumber(const std::string& settingsPath, const SystemRoots& roots) {
    const std::vector<int> mapped = MappedPortNumbers(settingsPath);
    for (int n = 1; n <= kHighestPort; ++n) {
        if (std::find(mapped.begin(), mapped.end(), n) != mapped.end()) {
            continue;
        }
        struct stat st {};
        // lstat does not follow links, so even a link that leads nowhere counts as taken.
        if (lstat(UnderRoot(DefaultDevice(n), roots).c_str(), &st) == 0) {
            continue;
        }
        return n;
    }
    return 0;
}

std::string DeviceGroup(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) {
        return {};
    }
    std::vector<char> buf(4096);
    group g{};
    group* found = nullptr;
    // A group id without an entry is reported as success with a null result, so both must be
    // tested. An entry too large for the buffer is an error and ends in an empty name.
    if (getgrgid_r(st.st_gid, &g, buf.data(), buf.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    // gr_name points into buf; the returned string copies it before the buffer goes away.
    return found->gr_name;
}

// Looks through the open descriptors of each process in /proc for one that leads to the device,
// and returns the name of the first such process. Empty means that none was seen, not that the
// device is free.
std::string DeviceHolder(const std::string& device, const SystemRoots& roots) {
    const std::string real = Canonical(device);
    if (real.empty()) {
        return {};
    }
    const std::string self = std::to_string(getpid());
    std::error_code ec;
    for (fs::directory_iterator it(roots.proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        // Entries that are not process ids are skipped, and so is this process: its own open port
        // must not be reported as someone else's.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == self) {
            continue;
        }
        // Other users' descriptors are not readable; those processes are simply not seen.
        std::error_code fdError;
        for (fs::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(fd->path(), linkError);
            // The plain comparison settles the usual case without touching the file system;
            // resolving the target catches a descriptor whose path still contains links. Since
            // real is not empty, a target that fails to resolve cannot match.
            if (!linkError && (target == real || Canonical(target.string()) == real)) {
                const std::string name = ReadLine(it->path() / "comm");
                // The process may end between the two reads; its number then stands in for the
                // name, as in "process 1234".
                return name.empty() ? "process " + pid : name;
            }
        }
    }
    return {};
}

// Tests run from the most basic obstacle to the least, and the first one found is reported. The
// device is never opened, as that could change the control lines of a serial port.
PortCheck CheckPort(const std::string& device, const SystemRoots& roots) {
    PortCheck check;
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) {
        check.problem = PortCheck::Problem::NoSuchDevice;
        return check;
    }
    if (!S_ISCHR(st.st_mode)) {
        check.problem = PortCheck::Problem::NotATerminal;
        return check;
    }
    // AT_EACCESS checks with the effective user and group, the ones an open would use. Failures
    // other than a refusal are not counted as a permission problem and go on to the holder check.
    if (faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        check.problem = PortCheck::Problem::PermissionDenied;
        check.group = DeviceGroup(device);
        return check;
    }
    check.holder = DeviceHolder(device, roots);
    // Problem None thus means only that no obstacle was seen; a program of another user can still
    // have the port open.
    if (!check.holder.empty()) {
        check.problem = PortCheck::Problem::Busy;
    }
    return check;
}

// Description for ListPorts, found by the same climb as in UsbDeviceDir but always in the real
// /sys, as it takes no SystemRoots. The serial number is left out.
std::string DescribeDevice(const std::string& device) {
    std::error_code ec;
    // /dev/serial/by-id/... and other links lead to the real node, whose name sysfs knows.
    const fs::path real = fs::canonical(device, ec);
    if (ec) {
        return {};
    }
    fs::path dir = fs::canonical(fs::path("/sys/class/tty") / real.filename() / "device", ec);
    if (ec) {
        return {};
    }
    // The USB device that carries the serial interface sits a few levels above it.
    for (int level = 0; level < 6 && !dir.empty() && dir != dir.root_path(); ++level) {
        if (fs::exists(dir / "idVendor", ec)) {
            std::string text =
                "USB " + ReadLine(dir / "idVendor") + ":" + ReadLine(dir / "idProduct");
            for (const char* name : {"manufacturer", "product"}) {
                const std::string value = ReadLine(dir / name);
                if (!value.empty()) {
                    text += " " + value;
                }
            }
            return text;
        }
        dir = dir.parent_path();
    }
    return {};
}

// Ids are compared as text, exactly as sysfs writes them: four hex digits in lower case. An empty
// id from an unreadable file matches nothing.
bool IsCableChip(const std::string& vendorId, const std::string& productId) {
    // The same list as the udev rule shipped for ModemManager.
    static const std::pair<const char*, const char*> kChips[] = {
        {"1a86", "7523"}, {"1a86", "5523"}, {"1a86", "55d4"},  // CH340, CH341, CH9102
        {"067b", "2303"}, {"067b", "23a3"}, {"067b", "23b3"}, {"067b", "23c3"},
        {"067b", "23d3"}, {"067b", "23e3"}, {"067b", "23f3"},  // PL2303 family
        {"10c4", "ea60"}, {"10c4", "ea70"},                    // CP210x
        {"0403", "6001"}, {"0403", "6015"},                    // FT232R, FT231X/FT-X
    };
    for (const auto& [vendor, product] : kChips) {
        if (vendorId == vendor && productId == product) {
            return true;
        }
    }
    return false;
}

// No test for an empty vendor id is needed for chips from ListUntiedSerialChips, which have passed
// IsCableChip.
std::string UntiedSerialChip::Description() const {
    std::string text = "USB " + vendorId + ":" + productId;
    for (const std::string* value : {&manufacturer, &product}) {
        if (!value->empty()) {
            text += " " + *value;
        }
    }
    return text;
}

namespace {

// Compares with the comm name, which the kernel cuts to 15 characters, so a longer name would not
// be found.
bool ProcessRuns(const std::string& name, const SystemRoots& roots) {
    std::error_code ec;
    for (fs::directory_iterator it(roots.proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
            ReadLine(it->path() / "comm") == name) {
            return true;
        }
    }
    return false;
}

// An interface of a USB device ("1-1.2:1.0") with a tty below it (usb-serial puts ttyUSB0
// there, cdc-acm a tty/ folder), and the name of the driver bound to it.
struct InterfaceState {
    bool tty = false;
    std::string driver;
};

InterfaceState LookAtInterface(const fs::path& dir) {
    InterfaceState state;
    std::error_code ec;
    const fs::path driver = fs::read_symlink(dir / "driver", ec);
    // An interface without a driver link has no driver bound; the name then stays empty, which the
    // caller takes as free. The last part of the link's target is the driver's name.
    if (!ec) {
        state.driver = driver.filename().string();
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A prefix test: it accepts both "ttyUSB0" and the plain "tty" folder.
        if (name.rfind("tty", 0) == 0) {
            state.tty = true;
        }
    }
    return state;
}

}  // namespace

// Walks the USB devices in sysfs, keeps the known cable chips and drops those with a tty on one of
// their interfaces. What is left gets a reason, judged from the bound driver and from whether
// brltty is running.
std::vector<UntiedSerialChip> ListUntiedSerialChips(const SystemRoots& roots) {
    std::vector<UntiedSerialChip> chips;
    const fs::path devices = fs::path(roots.sys) / "bus/usb/devices";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(devices, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::optional<bool> brltty;  // looked up once, when a chip needs it
    for (const std::string& name : names) {
        const fs::path dir = devices / name;
        // Names with a colon are interfaces, such as "1-1.2:1.0"; they are examined below through
        // the device they belong to.
        if (name.find(':') != std::string::npos ||
            !IsCableChip(ReadLine(dir / "idVendor"), ReadLine(dir / "idProduct"))) {
            continue;
        }
        bool tty = false;
        std::string driver;
        for (const std::string& other : names) {
            // The colon is part of the prefix, so device "1-1" takes "1-1:1.0" but not
            // "1-1.2:1.0", which belongs to a device behind it.
            if (other.size() > name.size() && other.compare(0, name.size() + 1, name + ":") == 0) {
                const InterfaceState state = LookAtInterface(devices / other);
                // One interface with a tty is enough for the chip to count as having a port. Of
                // the drivers, the first one found in name order is kept.
                tty = tty || state.tty;
                if (driver.empty()) {
                    driver = state.driver;
                }
            }
        }
        if (tty) {
            continue;
        }
        UntiedSerialChip chip;
        chip.usbName = name;
        chip.vendorId = ReadLine(dir / "idVendor");
        chip.productId = ReadLine(dir / "idProduct");
        chip.manufacturer = ReadLine(dir / "manufacturer");
        chip.product = ReadLine(dir / "product");
        chip.driver = driver;
        // The optional tells "not looked up yet" from "not running", so /proc is walked at most
        // once per call, and not at all when no chip needs it.
        if (!brltty) {
            brltty = ProcessRuns("brltty", roots);
        }
        // brltty claims the chip through usbfs once it has pushed the serial driver away.
        if (*brltty && (driver.empty() || driver == "usbfs")) {
            chip.reason = UntiedSerialChip::Reason::Brltty;
        } else if (driver.empty()) {
            chip.reason = UntiedSerialChip::Reason::NoDriver;
        } else {
            chip.reason = UntiedSerialChip::Reason::OtherDriver;
        }
        chips.push_back(std::move(chip));
    }
    return chips;
}

// Lists the numbers 1 to count plus those mapped in [ports], in ascending order, whether or not
// their device exists.
std::vector<PortInfo> ListPorts(const std::string& settingsPath, int count) {
    // Indexed by port number, hence one more than the highest; entry 0 is unused. Marking numbers
    // here also merges duplicates: a mapped 3 with a count of 8 is listed once.
    std::vector<bool> wanted(kHighestPort + 1, false);
    // A count above the highest port is cut to it, and one of 0 or less leaves just the mapped
    // ports.
    for (int n = 1; n <= std::min(count, kHighestPort); ++n) {
        wanted[n] = true;
    }
    for (int n : MappedPortNumbers(settingsPath)) {
        wanted[n] = true;
    }
    std::vector<PortInfo> ports;
    for (int n = 1; n <= kHighestPort; ++n) {
        if (!wanted[n]) {
            continue;
        }
        PortInfo info;
        info.number = n;
        info.device = PortDevice(n, settingsPath);
        struct stat st {};
        // A missing device is still listed, with exists false and no description, so a caller can
        // show the number as not present.
        info.exists = stat(info.device.c_str(), &st) == 0;
        if (info.exists) {
            info.description = DescribeDevice(info.device);
        }
        ports.push_back(std::move(info));
    }
    return ports;
}

}  // namespace tavrik
