// SPDX-License-Identifier: GPL-3.0-or-later
// Why a transfer found no radio, told the same way by the window and the command line.
#pragma once

#include <string>

#include "link/port_info.h"
#include "util/result.h"

namespace tavrik {

struct PortDiagnosis {
    int portNumber = 0;     // the port that was meant; 0 when a device path was given
    std::string device;     // the device behind it
    bool opened = false;    // it opens, so the radio is absent there or does not answer
    bool searched = false;  // the other port numbers were tried as well
    std::string group;      // the device's group, when the system refused access
    std::string holder;     // a program that has the device open, when one can be seen
    Error openError;        // why it did not open (when !opened), as the port reported it
    // The whole reason in one sentence. Its code is openError's, or Timeout when the
    // port opened.
    Error error;
};

// Looks at the port a transfer was meant to use once it ended without a radio: the given
// port (fixedPort, or fixedDevice) when there is one, else the configured one of
// settingsPath. The search may have opened and closed many ports since, so this one is
// opened once more, nothing sent, to tell a port that cannot be opened from a silent one.
// The caller's own port must be closed already: it would hold the device.
//
// When the search found nothing and the meant port is missing, a port the search could
// not open for lack of permission is the likely cable: the diagnosis names that one (with
// its group) in place of "no such device".
PortDiagnosis DiagnosePortFailure(const std::string& settingsPath, int fixedPort = 0,
                                  const std::string& fixedDevice = {});

// The same words for both front ends, in the current language.
// ModemManager probes new modems and brltty claims some USB serial chips; both keep the
// port open, and the window and the command line tell what to do about them.
bool GrabsNewPorts(const std::string& holder);
// "The port is open in the program %1...", with the cure for those two when it is one.
std::string HolderAdvice(const std::string& holder);
// The short note beside a port: "not present", "permission denied: join group dialout",
// "open in ModemManager"; empty when nothing is in the way.
std::string PortProblemNote(const PortCheck& check);
// What to do about it, a sentence or two; empty when nothing is in the way.
std::string PortAdvice(const PortCheck& check);
// What to do after a transfer found no radio: for a port that could not be opened, the
// advice for its reason; for one that opened, the checks of a radio that does not answer
// and, when a modem manager or brltty holds the port, what to do about it.
std::string FailureAdvice(const PortDiagnosis& diagnosis);
// Why a cable chip has no port, and what to do: "taken by brltty (a braille display
// service): ...".
std::string UntiedChipNote(const UntiedSerialChip& chip);

}  // namespace tavrik
