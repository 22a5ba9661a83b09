// SPDX-License-Identifier: GPL-3.0-or-later
// How a finished transfer ended, worked out once for every front end: a class to branch on
// and to turn into an exit status, and the message in keyed words, so that the same state
// reads the same in the window and on the command line.
#pragma once

#include "image/image_diff.h"
#include "link/transfer.h"
#include "util/result.h"

namespace tavrik {

enum class TransferEnd {
    Done,
    PortError,     // the port did not open, or no radio answered
    TypeError,     // the radio's identification is not the expected one
    ReadFailed,    // a block could not be read
    WriteFailed,   // a block was not acknowledged, or the end of the write went wrong
    VerifyFailed,  // the read-back differs from what was written, or could not be made
    OtherPort,     // a write found its radio only on a port nobody picked; nothing written
    Cancelled,
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Done;
    // The message in the words of the language current when it was made (ErrorText). Done
    // has one too, for a front end that announces success.
    Error message;
    // A write that stopped after data blocks went out: nobody can tell which of them the
    // radio kept, so its memory may be part old, part new.
    bool radioMayBeMixed = false;
};

// IDS_ERR_LINK_OTHERPORT: no radio on the configured port, one on another that the search
// found, which nobody picked.
Error OtherPortError(int configuredPort, int answeredPort);

// The outcome of the transfer that ran on state, once its worker has finished. words name
// the places of a verification's differences.
TransferOutcome DescribeTransferEnd(const TransferState& state, const DiffWords& words);

}  // namespace tavrik
