// tavrik-cli ports: which device stands behind each port number and what is attached.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "link/port_info.h"

namespace tavrik::cli {
namespace {

const char kUsage[] =
    "usage: tavrik-cli ports\n"
    "Lists the port numbers 1..8 and any numbers mapped in section [ports] of setting.ini\n"
    "(key N = device path; otherwise port N is /dev/ttyUSB(N-1)), with the device and the\n"
    "USB adapter attached there. The configured port (\"com\") is marked with '*'.\n"
    "exit status: 0, or 2 for wrong arguments\n";

int RunPorts(std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail("ports: unexpected argument '" + args[0] + "'", 2);
    }
    const std::string settings = SettingsPath();
    const int configured = profile::ReadInt("setup", "com", 1, settings);
    for (const PortInfo& p : ListPorts(settings)) {
        const std::string what = !p.exists               ? "absent"
                                 : p.description.empty() ? "present"
                                                         : p.description;
        std::printf("%c COM%-3d %-24s %s\n", p.number == configured ? '*' : ' ', p.number,
                    p.device.c_str(), what.c_str());
    }
    return 0;
}

const bool registered =
    RegisterCommand({"ports", "list the serial ports and what is attached", kUsage, RunPorts});

}  // namespace
}  // namespace tavrik::cli
