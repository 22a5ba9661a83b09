// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps a port from being used, in the user's language: the short reason beside a
// port in the port dialog, and the headline and advice of a transfer that could not start.
#pragma once

#include <QString>
#include <string>

#include "link/port_diagnosis.h"
#include "link/port_info.h"

namespace tavrik::gui {

// "not present", "permission denied (group dialout)", "in use by ModemManager", ...;
// empty when nothing is in the way.
QString PortProblemText(const PortCheck& check);

// What to do about it, a sentence or two; empty when nothing is in the way.
QString PortAdviceText(const PortCheck& check);

// The box text of a transfer that found no radio. For a port that could not be opened at
// all: the headline naming the port and its device, then what to do about this particular
// reason; for one that opened, that no radio answered there.
QString PortFailureText(const PortDiagnosis& diagnosis);

}  // namespace tavrik::gui
