#include "link/port_info.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "i18n/profile.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr int kHighestPort = 255;

std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

}  // namespace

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

std::vector<PortInfo> ListPorts(const std::string& settingsPath, int count) {
    std::vector<bool> wanted(kHighestPort + 1, false);
    for (int n = 1; n <= std::min(count, kHighestPort); ++n) {
        wanted[n] = true;
    }
    if (!settingsPath.empty()) {
        for (const std::string& key : profile::KeyNames("ports", settingsPath)) {
            char* end = nullptr;
            const long n = std::strtol(key.c_str(), &end, 10);
            if (end != key.c_str() && *end == '\0' && n >= 1 && n <= kHighestPort) {
                wanted[n] = true;
            }
        }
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
        info.exists = stat(info.device.c_str(), &st) == 0;
        if (info.exists) {
            info.description = DescribeDevice(info.device);
        }
        ports.push_back(std::move(info));
    }
    return ports;
}

}  // namespace tavrik
