// SPDX-License-Identifier: GPL-3.0-or-later
// Which device stands behind a port number, and what is attached there.
#pragma once

#include <string>
#include <vector>

namespace tavrik {

struct PortInfo {
    int number = 0;           // COM number
    std::string device;       // e.g. /dev/ttyUSB0, or the [ports] mapping
    bool exists = false;      // the device node is there
    std::string description;  // e.g. "USB 1a86:7523 QinHeng CH340 serial converter"; may be empty
};

// USB vendor and product (ids and names from sysfs) of a tty device, or "" when unknown.
std::string DescribeDevice(const std::string& device);

// Ports 1..count with their devices.
std::vector<PortInfo> ListPorts(const std::string& settingsPath, int count = 8);

// Where the system's device and kernel trees are; tests point these at a fake tree.
struct SystemRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string proc = "/proc";
};

// A USB serial adapter or modem that is really there (/dev/ttyUSB*, /dev/ttyACM*).
struct SerialDevice {
    std::string device;             // e.g. /dev/ttyACM0
    std::vector<std::string> byId;  // its /dev/serial/by-id names, sorted
    std::string vendorId;           // USB ids and strings from sysfs; empty when unknown
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serial;
    int portNumber = 0;  // the port number that leads to it, 0 when none does

    // The name to store for it: its first by-id name (it survives re-plugging), else device.
    const std::string& StableName() const { return byId.empty() ? device : byId.front(); }
    // "USB 1a86:7523 QinHeng CH340 serial 0042", or "" when nothing is known.
    std::string Description() const;
};

// The serial devices present, in name order. Nothing is opened: opening a tty raises DTR,
// which resets some boards and keys some transmitters.
std::vector<SerialDevice> ListSerialDevices(const std::string& settingsPath,
                                            const SystemRoots& roots = {});

// The port number that the serial device called name (e.g. "ttyUSB0") has by the default
// rule: /dev/ttyUSB<n-1> is port n unless [ports] maps n (one of mappedNumbers); 0 when no
// number leads to it that way.
int DefaultPortNumber(const std::string& name, const std::vector<int>& mappedNumbers);

// The lowest port number (1..255) that neither [ports] maps nor leads to a present
// /dev/ttyUSB device by the default rule; 0 when all are taken.
int FirstFreePortNumber(const std::string& settingsPath, const SystemRoots& roots = {});

// What stands in the way of opening a device, judged without opening it.
struct PortCheck {
    enum class Problem { None, NoSuchDevice, NotATerminal, PermissionDenied, Busy };
    Problem problem = Problem::None;
    std::string group;   // owning group of the device (for PermissionDenied)
    std::string holder;  // name of a program that has it open, when one can be seen
};
PortCheck CheckPort(const std::string& device, const SystemRoots& roots = {});

// A USB serial chip of the kind programming cables use that is plugged in but has no tty,
// so no port can reach it.
struct UntiedSerialChip {
    enum class Reason {
        Brltty,       // brltty runs and the chip has no serial driver: it took the chip
        NoDriver,     // nothing drives it: the kernel module for it is missing
        OtherDriver,  // another driver (or a program through usbfs) has it
    };
    std::string usbName;  // the device's name in sysfs, e.g. "1-1.2"
    std::string vendorId, productId, manufacturer, product;
    std::string driver;  // the driver of its interface, when one is bound
    Reason reason = Reason::NoDriver;

    // "USB 1a86:7523 QinHeng USB Serial"
    std::string Description() const;
};
// Read from the kernel's USB tree (roots.sys/bus/usb/devices) and, for brltty, from
// roots.proc; nothing is opened.
std::vector<UntiedSerialChip> ListUntiedSerialChips(const SystemRoots& roots = {});
// Whether the USB ids are those of a chip the usual cables carry (CH340/CH341, CH9102,
// PL2303, CP210x, FT232R/FT231X); vendorId and productId as sysfs writes them.
bool IsCableChip(const std::string& vendorId, const std::string& productId);

// Owning group of a file, "" when unknown.
std::string DeviceGroup(const std::string& device);
// Name (comm) of another process that has device open, as far as /proc lets us see; "".
std::string DeviceHolder(const std::string& device, const SystemRoots& roots = {});

}  // namespace tavrik
