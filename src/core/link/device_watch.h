// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for serial cables to be plugged in: new USB serial devices under /dev, and
// devices appearing at the paths that [ports] maps (a virtual radio shows up as a link at
// such a path). Waits on inotify with a bounded timeout, never by spinning.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavrik {

struct WatchedDevice {
    std::string device;  // the path to open
    int portNumber = 0;  // the port number that leads to it, 0 when none does
};

class DeviceWatch {
  public:
    // Watches the system's serial devices and the folders of the paths [ports] maps in
    // settingsPath (read once, here). dev is the device folder (tests give another one).
    explicit DeviceWatch(const std::string& settingsPath, std::string dev = "/dev");
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // The devices present now.
    std::vector<WatchedDevice> Present() const;

    // Waits until something changed in a watched folder, or timeout. Returns the devices
    // that have appeared since the last call (the first call: since construction; what
    // was present then is not new), each only once until it has gone and come back.
    std::vector<WatchedDevice> WaitForNew(std::chrono::milliseconds timeout);

  private:
    void Rescan(std::vector<WatchedDevice>* appeared);

    std::string m_settingsPath;
    std::string m_dev;
    std::vector<std::pair<int, std::string>> m_mapped;  // port number, mapped path
    int m_inotify = -1;
    std::map<int, std::string> m_folders;  // inotify watch -> the folder it watches
    std::set<std::string> m_known;         // devices seen present at the last scan
};

}  // namespace tavrik
