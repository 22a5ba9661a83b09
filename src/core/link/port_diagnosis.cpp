// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_diagnosis.h"

#include <sys/stat.h>

#include <string>

#include "i18n/language.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

// The speed of the protocol; opening at it also checks what a transfer would set.
constexpr int kSpeed = 9600;

// Used only where a port number is known, so 3 and "/dev/ttyUSB2" give "COM3 (/dev/ttyUSB2)"; a
// port given by path is shown as the bare device.
std::string PortLabel(int number, const std::string& device) {
    return "COM" + std::to_string(number) + " (" + device + ")";
}

// The first port number of the search whose device is there but may not be opened by this
// user: with the meant port missing, that is where the cable most likely is.
int FirstRefusedPort(const std::string& settingsPath, PortCheck* check) {
    // Numbers are tried in ascending order, so the lowest refused port is the one named. CheckPort
    // only looks at the node and at /proc, so nothing is opened here.
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::string device = PortDevice(n, settingsPath);
        struct stat st {};
        // stat follows links, so a link whose target has gone counts as a missing device and is
        // passed over.
        if (device.empty() || stat(device.c_str(), &st) != 0) {
            continue;
        }
        *check = CheckPort(device);
        if (check->problem == PortCheck::Problem::PermissionDenied) {
            return n;
        }
    }
    // On 0, *check may still hold the result of the last device looked at, so the caller must test
    // the returned number before using it.
    return 0;
}

}  // namespace

// Settles which port was meant, opens it once through a probe and builds the answer from that
// result. A port that opens ends in Timeout. One that does not keeps the code of its open error,
// unless a search met a refused port, which then takes the place of the missing one in every
// field.
PortDiagnosis DiagnosePortFailure(const std::string& settingsPath, int fixedPort,
                                  const std::string& fixedDevice) {
    PortDiagnosis d;
    const bool fixed = fixedPort > 0 || !fixedDevice.empty();
    // A device path wins over a port number: with fixedPort 3 and a fixedDevice as well,
    // portNumber becomes 0 and the path is what gets opened below.
    d.portNumber = !fixedDevice.empty() ? 0
                   : fixed              ? fixedPort
                                        : ConfiguredPortNumber(settingsPath);
    // A port given by the caller rules the search out, whatever the settings say, so the messages
    // about other ports appear only for the configured port.
    d.searched = !fixed && PortSearchEnabled(settingsPath);

    // The settings path goes in before the open, because a port number is turned into a device by
    // way of those settings.
    SerialPort probe;
    probe.SetSettingsPath(settingsPath);
    d.opened = (d.portNumber > 0 ? probe.Open(d.portNumber, kSpeed)
                                 : probe.OpenDevice(fixedDevice, kSpeed)) != 0;
    // Taken whether or not the open succeeded, since the failure branches below need the path for
    // the group, the holder and the message.
    d.device = probe.DevicePath();
    probe.Close();

    // The port itself works, so the fault reported is the silence of the radio: the code is
    // Timeout and openError keeps its default value.
    if (d.opened) {
        // A modem manager that sits on the port eats the radio's answers.
        d.holder = DeviceHolder(d.device);
        const std::string label = d.portNumber > 0 ? PortLabel(d.portNumber, d.device) : d.device;
        // With a search, %2 and %3 carry the bounds of the range tried; without one, only the
        // label is filled in.
        d.error =
            d.searched
                ? Error(ErrorCode::Timeout, "IDS_ERR_LINK_NOANSWER_SEARCH",
                        "no radio answered on %1, nor on any other port from "
                        "COM%2 to COM%3",
                        {label, std::to_string(kFirstPortNumber), std::to_string(kLastPortNumber)})
                : Error(ErrorCode::Timeout, "IDS_ERR_LINK_NOANSWER", "no radio answered on %1",
                        {label});
        return d;
    }

    // Read after Close, so this relies on Close leaving the error of the failed open in place.
    d.openError = probe.LastError();
    // Group and holder are looked up only for the error they explain; FailureAdvice later reads
    // them to choose its wording.
    if (d.openError.code == ErrorCode::Permission) {
        d.group = DeviceGroup(d.device);
    } else if (d.openError.code == ErrorCode::InUse) {
        // DeviceHolder skips this process and cannot see into those of other users, so the holder
        // may stay empty even though the port is in use.
        d.holder = DeviceHolder(d.device);
    }
    // For a port the caller named, the error of the open already says everything; no COM number or
    // search range is added.
    if (fixed) {
        d.error = d.openError;
        return d;
    }
    PortCheck refused;
    // Refused ports matter only when the meant one does not exist. A meant port that is busy or
    // refused has a reason of its own, which must not be replaced by that of another port.
    const int refusedPort = d.searched && d.openError.code == ErrorCode::NotFound
                                ? FirstRefusedPort(settingsPath, &refused)
                                : 0;
    if (refusedPort > 0) {
        // From here the diagnosis is about the refused port. If COM1 is configured but missing and
        // COM3 exists without access, portNumber becomes 3 and device, group and openError follow
        // it. All must change together, or FailureAdvice would still say that there is no such
        // device.
        d.portNumber = refusedPort;
        d.device = PortDevice(refusedPort, settingsPath);
        d.group = refused.group;
        // Joining the group root is not something to advise, so root is treated like an unknown
        // group. PortProblemNote and PortAdvice make the same test and should stay in step.
        d.openError =
            d.group.empty() || d.group == "root"
                ? Error(ErrorCode::Permission, "IDS_ERR_PORT_NOACCESS",
                        "cannot open %1: permission denied (ask for read and write access to it)",
                        {d.device})
                : Error(ErrorCode::Permission, "IDS_ERR_PORT_NOACCESS_GROUP",
                        "cannot open %1: permission denied (add your user to the group %2, then "
                        "log in again)",
                        {d.device, d.group});
        // The text of openError is nested as %2, so openError has to be complete before this is
        // built.
        d.error = Error(ErrorCode::Permission, "IDS_ERR_LINK_SEARCH_NOACCESS",
                        "COM%1: %2; no radio answered on any other port from COM%3 to COM%4",
                        {std::to_string(refusedPort), ErrorText(d.openError),
                         std::to_string(kFirstPortNumber), std::to_string(kLastPortNumber)});
        return d;
    }
    const std::string reason = ErrorText(d.openError);
    // The code of openError is passed on, so a caller can still tell a missing port from a busy
    // one by error.code alone.
    d.error = d.searched
                  ? Error(d.openError.code, "IDS_ERR_LINK_OPEN_SEARCH",
                          "COM%1: %2, nor on any other port from COM%3 to COM%4",
                          {std::to_string(d.portNumber), reason, std::to_string(kFirstPortNumber),
                           std::to_string(kLastPortNumber)})
                  : Error(d.openError.code, "IDS_ERR_LINK_OPEN", "COM%1: %2",
                          {std::to_string(d.portNumber), reason});
    return d;
}

}  // namespace tavrik

namespace tavrik {

// ModemManager probes new modems and brltty claims some USB serial chips; both keep the
// port open.
bool GrabsNewPorts(const std::string& holder) {
    // Compared exactly with the name DeviceHolder reads from comm. The kernel cuts that name to 15
    // characters, which both of these fit.
    return holder == "ModemManager" || holder == "brltty";
}

// Expects a holder that is not empty, as it goes straight into the sentence; PortAdvice tests for
// that first.
std::string HolderAdvice(const std::string& holder) {
    std::string text =
        FormatText(LookupText("IDS_PORTOPEN_INUSE_BY",
                              "The port is open in the program %1. Close it and try again."),
                   {holder});
    if (GrabsNewPorts(holder)) {
        text += "\n" + LookupText("IDS_PORTOPEN_GRABBER",
                                  "ModemManager probes new serial ports: the udev rule "
                                  "installed with the program tells it to leave the usual "
                                  "cables alone. brltty, a braille display service, takes "
                                  "some USB serial chips for itself: without a braille "
                                  "display, remove it (sudo apt-get remove brltty) and plug "
                                  "the cable in again.");
    }
    return text;
}

// The wording depends on check.problem alone; group and holder are read only in the cases that use
// them.
std::string PortProblemNote(const PortCheck& check) {
    switch (check.problem) {
        case PortCheck::Problem::None:
            return {};
        case PortCheck::Problem::NoSuchDevice:
            return LookupText("IDS_PORT_NOTPRESENT", "not present");
        case PortCheck::Problem::NotATerminal:
            return LookupText("IDS_PORT_NOTSERIAL", "not a serial port");
        case PortCheck::Problem::PermissionDenied:
            if (check.group.empty() || check.group == "root") {
                return LookupText("IDS_PORT_NOACCESS", "permission denied");
            }
            return FormatText(
                LookupText("IDS_PORT_NOACCESS_GROUP", "permission denied: join group %1"),
                {check.group});
        // CheckPort reports Busy only together with a holder, so a check made by it always has a
        // name to put here.
        case PortCheck::Problem::Busy:
            return FormatText(LookupText("IDS_PORT_INUSE_BY", "open in %1"), {check.holder});
    }
    return {};
}

std::string PortAdvice(const PortCheck& check) {
    switch (check.problem) {
        case PortCheck::Problem::None:
            return {};
        case PortCheck::Problem::NoSuchDevice:
            return LookupText("IDS_PORTOPEN_NODEVICE",
                              "There is no such device. Check that the cable is plugged in, "
                              "then choose its port in the communication port dialog.");
        case PortCheck::Problem::PermissionDenied:
            if (check.group.empty() || check.group == "root") {
                return LookupText("IDS_PORTOPEN_NOACCESS",
                                  "Permission denied: your user may not read and write this "
                                  "device.");
            }
            return FormatText(LookupText("IDS_PORTOPEN_NOACCESS_GROUP",
                                         "Permission denied. Add your user to the group %1 (for "
                                         "example with: sudo adduser $USER %1), then log out and "
                                         "in again."),
                              {check.group});
        case PortCheck::Problem::Busy:
            // The holder can be empty when the check was built by FailureAdvice from an InUse
            // error whose program could not be seen.
            return check.holder.empty()
                       ? LookupText("IDS_PORTOPEN_INUSE",
                                    "The port is in use by another program. Close it and try "
                                    "again.")
                       : HolderAdvice(check.holder);
        case PortCheck::Problem::NotATerminal:
            return LookupText("IDS_PORTOPEN_NOTSERIAL",
                              "This is not a serial port. Choose the port of the cable.");
    }
    return {};
}

// A port that opened gets the checklist for a silent radio. Otherwise the error code is translated
// back into a PortCheck, so that PortAdvice supplies the same words as for a port checked
// beforehand.
std::string FailureAdvice(const PortDiagnosis& d) {
    if (d.opened) {
        std::string text = LookupText("IDS_ERROR_PORTCONN",
                                      "The radio does not answer.\nCheck that it is switched "
                                      "on, that the cable is plugged in and that the right port "
                                      "is chosen.");
        // A modem manager that sits on the port eats the radio's answers.
        if (GrabsNewPorts(d.holder)) {
            // Other holders are left out here: the port did open, so only the two known grabbers
            // are worth naming.
            text += "\n" + HolderAdvice(d.holder);
        }
        return text;
    }
    PortCheck check;
    check.group = d.group;
    check.holder = d.holder;
    switch (d.openError.code) {
        case ErrorCode::NotFound:
            check.problem = PortCheck::Problem::NoSuchDevice;
            break;
        case ErrorCode::Permission:
            check.problem = PortCheck::Problem::PermissionDenied;
            break;
        case ErrorCode::InUse:
            check.problem = PortCheck::Problem::Busy;
            break;
        case ErrorCode::Invalid:
            // An unsupported speed is Invalid too, but the transfers use one that works.
            check.problem = PortCheck::Problem::NotATerminal;
            break;
        default:
            // Codes with no matching PortCheck problem show the error's own text instead of advice
            // that might not fit.
            return FormatText(LookupText("IDS_PORTOPEN_OTHER", "The system reports: %1"),
                              {ErrorText(d.openError)});
    }
    return PortAdvice(check);
}

std::string UntiedChipNote(const UntiedSerialChip& chip) {
    switch (chip.reason) {
        case UntiedSerialChip::Reason::Brltty:
            return LookupText("IDS_PORT_CHIP_BRLTTY",
                              "no port: brltty (a braille display service) has taken it; "
                              "without a braille display, remove brltty (sudo apt-get remove "
                              "brltty) and plug the cable in again");
        case UntiedSerialChip::Reason::NoDriver:
            return LookupText("IDS_PORT_CHIP_NODRIVER",
                              "no port: no driver has taken it (the kernel module for this "
                              "chip is missing, or the chip is not yet ready: plug the cable in "
                              "again)");
        case UntiedSerialChip::Reason::OtherDriver:
            // The driver name is set in this case, because ListUntiedSerialChips gives this reason
            // only when an interface has a driver.
            return FormatText(LookupText("IDS_PORT_CHIP_OTHERDRIVER",
                                         "no port: the driver %1 has it, not a serial driver"),
                              {chip.driver});
    }
    return {};
}

}  // namespace tavrik
