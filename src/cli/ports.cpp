// tavrik-cli ports: which device stands behind each port number and what is attached.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik::cli {
namespace {

const char kUsage[] =
    "usage: tavrik-cli ports\n"
    "Lists the port numbers 1..8 and any numbers mapped in section [ports] of setting.ini\n"
    "(key N = device path; otherwise port N is /dev/ttyUSB(N-1)), with the device and the\n"
    "USB adapter attached there, then the USB serial devices present (/dev/ttyUSB*,\n"
    "/dev/ttyACM*) with their /dev/serial/by-id names; nothing is opened. The configured\n"
    "port (\"com\") is marked with '*'.\n"
    "exit status: 0; 2 for wrong arguments; 13 when the list could not be written\n";

int RunPorts(std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail("ports: unexpected argument '" + args[0] + "'", 2);
    }
    const std::string settings = SettingsPath();
    const int comValue = tavrik::settings::Store(settings).ReadInt("setup", "com", 1);
    const int configured = ConfiguredPort(comValue);
    if (const std::string warning = ConfiguredPortWarning(settings); !warning.empty()) {
        std::fprintf(stderr, "tavrik-cli: warning: %s\n", warning.c_str());
    }
    for (const PortInfo& p : ListPorts(settings)) {
        const std::string what = !p.exists               ? "absent"
                                 : p.description.empty() ? "present"
                                                         : p.description;
        std::printf("%c COM%-3d %-24s %s\n", p.number == configured ? '*' : ' ', p.number,
                    p.device.c_str(), what.c_str());
    }
    // The USB serial devices that are there, found without opening them (that would raise
    // DTR on whatever is attached); those no port number reaches yet show "COM-".
    const std::vector<SerialDevice> devices = ListSerialDevices(settings);
    if (!devices.empty()) {
        std::printf("\nserial devices present:\n");
    }
    for (const SerialDevice& d : devices) {
        const std::string number = d.portNumber > 0 ? std::to_string(d.portNumber) : "-";
        std::printf("%c COM%-3s %-24s %s\n", d.portNumber == configured ? '*' : ' ', number.c_str(),
                    d.device.c_str(), d.Description().c_str());
        for (const std::string& link : d.byId) {
            std::printf("           %s\n", link.c_str());
        }
    }
    return 0;
}

const bool registered =
    RegisterCommand({"ports", "list the serial ports and what is attached", kUsage, RunPorts});

}  // namespace
}  // namespace tavrik::cli
