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

}  // namespace tavrik
