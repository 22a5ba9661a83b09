// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/transfer_outcome.h"

#include <string>

#include "i18n/language.h"
#include "link/verify.h"

namespace tavrik {
namespace {

// The reason of a stopped write, with what it means for the radio's memory.
Error Mixed(const std::string& reason) {
    // The reason arrives as finished text, not as an Error, because it becomes %1 inside this
    // sentence.
    return Error(ErrorCode::Io, "IDS_END_MIXED",
                 "%1; the radio may now hold a mix of old and new contents", {reason});
}

// The order of the tests matters. Verification follows the sending of blocks, so it has to be
// ruled out before blocksSent is looked at, or a complete write would be reported as a mixed one.
TransferOutcome Cancelled(const TransferState& state) {
    TransferOutcome out;
    out.end = TransferEnd::Cancelled;
    if (state.isRead != 0) {
        out.message = Error(ErrorCode::Cancelled, "IDS_END_READ_CANCELLED",
                            "cancelled; nothing that was read is kept");
    } else if (state.verifying.load() != 0) {
        out.message = Error(ErrorCode::Cancelled, "IDS_END_VERIFY_CANCELLED",
                            "cancelled during the verification; the write itself was complete");
    } else if (state.blocksSent.load() == 0) {
        out.message = Error(ErrorCode::Cancelled, "IDS_END_WRITE_CANCELLED_EARLY",
                            "cancelled before any block was sent to the radio");
    } else {
        // Once one block is out the old contents can't be assumed whole. With blocksSent at 5, the
        // inner message reads "cancelled after 5 of" kBlockCount "blocks", and Mixed puts its
        // warning behind it.
        out.radioMayBeMixed = true;
        out.message = Mixed(ErrorText(Error(
            ErrorCode::Cancelled, "IDS_END_WRITE_CANCELLED", "cancelled after %1 of %2 blocks",
            {std::to_string(state.blocksSent.load()), std::to_string(kBlockCount)})));
    }
    return out;
}

}  // namespace

Error OtherPortError(int configuredPort, int answeredPort) {
    return Error(ErrorCode::NotFound, "IDS_ERR_LINK_OTHERPORT",
                 "no radio answered on %1; a radio answered on %2",
                 {"COM" + std::to_string(configuredPort), "COM" + std::to_string(answeredPort)});
}

// Each recognised status returns from its own case; whatever leaves the switch by break is
// described by Cancelled. The end field starts as Done, so the success cases don't set it.
TransferOutcome DescribeTransferEnd(const TransferState& state, const DiffWords& words) {
    TransferOutcome out;
    const bool isRead = state.isRead != 0;
    switch (state.status.load()) {
        case TS_READ_DONE:
            if (!isRead) {
                break;  // a write never ends so; taken as the cancel it must have been
            }
            // A success message carries ErrorCode::Io too, so callers must tell success by end and
            // not by the code of the message.
            out.message = Error(ErrorCode::Io, "IDS_END_READ_DONE", "the radio was read");
            return out;
        case TS_WRITE_DONE:
            out.message = state.verify != 0
                              ? Error(ErrorCode::Io, "IDS_END_WRITE_VERIFIED",
                                      "the radio was written and verified")
                              : Error(ErrorCode::Io, "IDS_END_WRITE_DONE", "the radio was written");
            return out;
        case TS_PORT_ERROR:
            out.end = TransferEnd::PortError;
            out.message = state.error;
            return out;
        case TS_TYPE_ERROR:
            out.end = TransferEnd::TypeError;
            out.message = state.error;
            return out;
        case TS_OTHER_PORT:
            out.end = TransferEnd::OtherPort;
            out.message = state.error;
            return out;
        case TS_READ_FAILED:
            out.end = TransferEnd::ReadFailed;
            out.message = Error(ErrorCode::Io, "IDS_END_READ_FAILED",
                                "%1; nothing that was read is kept", {ErrorText(state.error)});
            return out;
        case TS_WRITE_FAILED:
            out.end = TransferEnd::WriteFailed;
            // Set without asking blocksSent, unlike a cancel: a failed write counts as possibly
            // mixed even when the count is 0.
            out.radioMayBeMixed = true;
            out.message = Mixed(ErrorText(state.error));
            return out;
        case TS_VERIFY_FAILED:
            out.end = TransferEnd::VerifyFailed;
            // An empty list means there was no comparison to report, so state.error gives the
            // reason; with differences present, state.error is not used. Neither case sets
            // radioMayBeMixed.
            out.message = state.verifyDifferences.empty()
                              ? VerifyReadError(state.error)
                              : VerifyError(state.verifyDifferences, words);
            return out;
        default:
            break;
    }
    return Cancelled(state);
}

}  // namespace tavrik
