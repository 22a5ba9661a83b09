// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli ports: which device stands behind each port number and what is attached.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"
#include "link/port_diagnosis.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik::cli {
namespace {

const char kUsage[] =
    "usage: tavrik-cli ports\n"
    "Lists the port numbers 1..8 and any numbers mapped in section [ports] of setting.ini\n"
    "(key N = device path; otherwise port N is /dev/ttyUSB(N-1)), with the device and the\n"
    "USB adapter attached there and what keeps a port from being opened (permission, a\n"
    "program holding it), then the USB serial devices present (/dev/ttyUSB*,\n"
    "/dev/ttyACM*) with their /dev/serial/by-id names, and the USB serial chips that have\n"
    "no port at all, with the likely reason; nothing is opened. The configured port\n"
    "(\"com\") is marked with '*', and what to do about it follows when it has a problem.\n"
    "exit status: 0; 2 for wrong arguments; 13 when the list could not be written\n";

// "present", or the adapter's description, then the same note the port dialog shows.
std::string PortState(const PortInfo& p, const PortCheck& check) {
    if (!p.exists) {
        return PortProblemNote(check);
    }
    std::string text =
        p.description.empty() ? LookupText("IDS_CLI_PORT_PRESENT", "present") : p.description;
    if (const std::string note = PortProblemNote(check); !note.empty()) {
        text += " (" + note + ")";
    }
    return text;
}

int RunPorts(std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail(FormatText(LookupText("IDS_CLI_UNEXPECTED_ARG", "%1: unexpected argument '%2'"),
                               {"ports", args[0]}),
                    2);
    }
    const std::string settings = SettingsPath();
    const int comValue = tavrik::settings::Store(settings).ReadInt("setup", "com", 1);
    const int configured = ConfiguredPort(comValue);
    if (const std::string warning = ConfiguredPortWarning(settings); !warning.empty()) {
        Warn(warning);
    }
    std::string advice;
    for (const PortInfo& p : ListPorts(settings)) {
        const PortCheck check = CheckPort(p.device);
        std::printf("%c COM%-3d %-24s %s\n", p.number == configured ? '*' : ' ', p.number,
                    p.device.c_str(), PortState(p, check).c_str());
        // An absent configured port is told by the list itself; a cable on another number
        // is the usual cure, which the list shows.
        if (p.number == configured && p.exists) {
            advice = PortAdvice(check);
        }
    }
    // The USB serial devices that are there, found without opening them (that would raise
    // DTR on whatever is attached); those no port number reaches yet show "COM-".
    const std::vector<SerialDevice> devices = ListSerialDevices(settings);
    if (!devices.empty()) {
        std::printf("\n%s\n",
                    LookupText("IDS_CLI_PORTS_PRESENT", "serial devices present:").c_str());
    }
    for (const SerialDevice& d : devices) {
        const std::string number = d.portNumber > 0 ? std::to_string(d.portNumber) : "-";
        std::string what = d.Description();
        if (const std::string note = PortProblemNote(CheckPort(d.device)); !note.empty()) {
            what += (what.empty() ? "(" : " (") + note + ")";
        }
        std::printf("%c COM%-3s %-24s %s\n", d.portNumber == configured ? '*' : ' ', number.c_str(),
                    d.device.c_str(), what.c_str());
        for (const std::string& link : d.byId) {
            std::printf("           %s\n", link.c_str());
        }
    }
    // A chip that brltty took, or that no driver drives, has no tty: nothing above lists it.
    const std::vector<UntiedSerialChip> untied = ListUntiedSerialChips();
    if (!untied.empty()) {
        std::printf("\n%s\n",
                    LookupText("IDS_CLI_PORTS_UNTIED", "USB serial chips without a port:").c_str());
    }
    for (const UntiedSerialChip& chip : untied) {
        std::printf("  %-30s %s\n    %s\n", chip.usbName.c_str(), chip.Description().c_str(),
                    UntiedChipNote(chip).c_str());
    }
    if (!advice.empty()) {
        std::printf("\nCOM%d: %s\n", configured, advice.c_str());
    }
    return 0;
}

const bool registered =
    RegisterCommand({"ports", "list the serial ports and what is attached", kUsage, RunPorts});

}  // namespace
}  // namespace tavrik::cli
