/*
 * Opens the intended port once more, closes it again and turns the outcome into a PortDiagnosis. A
 * port that opens yields a Timeout error naming the device; one that does not keeps its own open
 * error, wrapped with the COM number when the port came from the settings. The group and holder
 * lookups only add detail to these two outcomes.
 */
#include "link/port_diagnosis.h"

#include <string>

#include "i18n/language.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik {
namespace {

// The speed of the protocol; opening at it also checks what a transfer would set.
constexpr int kSpeed = 9600;

std::string PortLabel(int number, const std::string& device) {
    return "COM" + std::to_string(number) + " (" + device + ")";
}

}  // namespace

PortDiagnosis DiagnosePortFailure(const std::string& settingsPath, int fixedPort,
                                  const std::string& fixedDevice) {
    PortDiagnosis d;
    const bool fixed = fixedPort > 0 || !fixedDevice.empty();
    // A device path wins when both are given, and leaves portNumber at 0. That 0 then selects
    // OpenDevice below, since ConfiguredPortNumber falls back to a valid number and does not yield
    // 0.
    d.portNumber = !fixedDevice.empty() ? 0
                   : fixed              ? fixedPort
                                        : ConfiguredPortNumber(settingsPath);
    d.searched = !fixed && PortSearchEnabled(settingsPath);

    SerialPort probe;
    probe.SetSettingsPath(settingsPath);
    d.opened = (d.portNumber > 0 ? probe.Open(d.portNumber, kSpeed)
                                 : probe.OpenDevice(fixedDevice, kSpeed)) != 0;
    d.device = probe.DevicePath();
    // Close leaves the port's last error in place, so LastError can still be read further down.
    probe.Close();

    if (d.opened) {
        // A modem manager that sits on the port eats the radio's answers.
        d.holder = DeviceHolder(d.device);
        const std::string label = d.portNumber > 0 ? PortLabel(d.portNumber, d.device) : d.device;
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

    d.openError = probe.LastError();
    if (d.openError.code == ErrorCode::Permission) {
        d.group = DeviceGroup(d.device);
    } else if (d.openError.code == ErrorCode::InUse) {
        d.holder = DeviceHolder(d.device);
    }
    // The port's own message already names the device, so a port given by the caller needs no COM
    // prefix.
    if (fixed) {
        d.error = d.openError;
        return d;
    }
    const std::string reason = ErrorText(d.openError);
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
