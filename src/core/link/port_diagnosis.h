// Why a transfer found no radio, told the same way by the window and the command line.
#pragma once

#include <string>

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
PortDiagnosis DiagnosePortFailure(const std::string& settingsPath, int fixedPort = 0,
                                  const std::string& fixedDevice = {});

}  // namespace tavrik
