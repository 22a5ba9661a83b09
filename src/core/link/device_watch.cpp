// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/device_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "i18n/user_settings.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

// Only the six-character prefix counts: ttyUSB0 and ttyACM12 pass, ttyS0 does not.
bool IsSerialName(const char* name) {
    return std::strncmp(name, "ttyUSB", 6) == 0 || std::strncmp(name, "ttyACM", 6) == 0;
}

// Present means openable in principle: a link whose target has gone is not a device.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Where path leads after all links, "" when it leads nowhere.
std::string Canonical(const std::string& path) {
    // With a null buffer realpath allocates the result itself, hence the free after copying.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string result(real);
    std::free(real);
    return result;
}

// The folder to watch for a mapped path, which may not exist yet itself: "/tmp/radio/a" gives
// "/tmp/radio", "/a" gives "/", and a bare "a" gives ".".
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DeviceWatch::DeviceWatch(const std::string& settingsPath, std::string dev)
    : m_settingsPath(settingsPath), m_dev(std::move(dev)) {
    if (!settingsPath.empty()) {
        const settings::Store store(settingsPath);
        for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
            std::string mapped = store.ReadString("ports", std::to_string(n), "", 1024);
            if (!mapped.empty()) {
                m_mapped.emplace_back(n, std::move(mapped));
            }
        }
    }
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        constexpr uint32_t kEvents =
            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;
        std::vector<std::string> folders{m_dev};
        for (const auto& entry : m_mapped) {
            folders.push_back(Folder(entry.second));
        }
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        // A folder that cannot be watched (missing, not readable) is still looked at after
        // each timeout.
        for (const auto& folder : folders) {
            const int watch = ::inotify_add_watch(m_inotify, folder.c_str(), kEvents);
            if (watch >= 0) {
                m_folders[watch] = folder;
            }
        }
    }
    for (const auto& d : Present()) {
        m_known.insert(d.device);
    }
}

DeviceWatch::~DeviceWatch() {
    if (m_inotify >= 0) {
        ::close(m_inotify);
    }
}

std::vector<WatchedDevice> DeviceWatch::Present() const {
    std::vector<WatchedDevice> out;
    std::vector<int> mappedNumbers;
    std::vector<std::string> mappedNodes;  // where the mapped paths present lead
    for (const auto& [number, path] : m_mapped) {
        // Noted even when the path is absent, so that DefaultPortNumber is given the whole list of
        // mapped numbers.
        mappedNumbers.push_back(number);
        if (Exists(path)) {
            out.push_back({path, number});
            mappedNodes.push_back(Canonical(path));
        }
    }
    DIR* dir = ::opendir(m_dev.c_str());
    if (dir != nullptr) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            if (IsSerialName(entry->d_name)) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
        // readdir promises no order. This one is by text, so ttyACM0 comes before ttyUSB0, and
        // ttyUSB10 before ttyUSB2.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string path = m_dev + "/" + name;
            // A mapped path is often a /dev/serial/by-id link to this very node: the radio
            // behind it is offered once, under its mapping, or the second offer finds the
            // port in use.
            const std::string node = Canonical(path);
            // Example: port 5 is mapped to a link that leads to /dev/ttyUSB0. The link is already
            // listed with number 5, and ttyUSB0 resolves to the same node, so it is skipped here.
            if (std::any_of(out.begin(), out.end(),
                            [&](const WatchedDevice& d) { return d.device == path; }) ||
                (!node.empty() &&
                 std::find(mappedNodes.begin(), mappedNodes.end(), node) != mappedNodes.end())) {
                continue;
            }
            // The default rule numbers only the system's own device folder.
            const int number = m_dev == "/dev" ? DefaultPortNumber(name, mappedNumbers) : 0;
            out.push_back({path, number});
        }
    }
    return out;
}

void DeviceWatch::Rescan(std::vector<WatchedDevice>* appeared) {
    std::set<std::string> now;
    for (auto& d : Present()) {
        now.insert(d.device);
        if (m_known.count(d.device) == 0) {
            appeared->push_back(std::move(d));
        }
    }
    // Replaced whole rather than added to: a device that is gone drops out, and counts as new when
    // a later scan finds it again.
    m_known = std::move(now);
}

std::vector<WatchedDevice> DeviceWatch::WaitForNew(std::chrono::milliseconds timeout) {
    std::vector<WatchedDevice> appeared;
    if (m_inotify >= 0) {
        pollfd fd{m_inotify, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
        if (ready > 0) {
            alignas(inotify_event) char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
                for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    // A cable pulled and plugged in again between two looks is present at
                    // both, yet a new radio: what went away is forgotten.
                    const auto folder = m_folders.find(event->wd);
                    if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0 && event->len > 0 &&
                        folder != m_folders.end()) {
                        m_known.erase(folder->second + "/" + event->name);
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
    } else {
        ::poll(nullptr, 0, static_cast<int>(timeout.count()));
    }
    Rescan(&appeared);
    return appeared;
}

}  // namespace tavrik
