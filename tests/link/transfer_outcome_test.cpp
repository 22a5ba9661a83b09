// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of a finished transfer's state: its class and its keyed message, the
// same for every front end.
#include "link/transfer_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "i18n/language.h"

namespace tavrik {
namespace {

// A status that is still a phase, such as TS_SEARCHING or TS_WRITE_PROGRESS, means the transfer
// was cancelled there, while a final status names its own end. Each row fills a state, and the
// class, message key and mix flag derived from it are compared.
TEST(TransferOutcomeTest, EachEndHasItsClassMessageAndMixFlag) {
    // Every row carries this same error. Where the expected key is IDS_ERR_LINK_WRITEBLOCK, the
    // state's own error must come through unchanged; the other rows expect a key chosen from the
    // state. The detail replaces %1, giving "writing failed at block 0x0200".
    const Error blockError(ErrorCode::Io, "IDS_ERR_LINK_WRITEBLOCK", "writing failed at block %1",
                           {"0x0200"});
    struct Case {
        const char* what;
        int isRead;
        int status;
        // Tells a cancelled read-back from a cancelled read, as both stop in TS_READ_PROGRESS.
        int verifying;
        // Decides whether a cancelled write may have left a mix: 40 blocks do, 0 do not. In the
        // read-back all 128 are out, so no mix is reported.
        int blocksSent;
        TransferEnd end;
        const char* key;
        bool mixed;
        const char* english;  // the whole message, where it shows a rule
    };
    const Case cases[] = {
        {"read done", 1, TS_READ_DONE, 0, 0, TransferEnd::Done, "IDS_END_READ_DONE", false, ""},
        {"write done", 0, TS_WRITE_DONE, 0, 128, TransferEnd::Done, "IDS_END_WRITE_DONE", false,
         ""},
        {"write failed at a block", 0, TS_WRITE_FAILED, 0, 33, TransferEnd::WriteFailed,
         "IDS_END_MIXED", true,
         "writing failed at block 0x0200; the radio may now hold a mix of old and new contents"},
        {"write cancelled midway", 0, TS_WRITE_PROGRESS, 0, 40, TransferEnd::Cancelled,
         "IDS_END_MIXED", true,
         "cancelled after 40 of 128 blocks; the radio may now hold a mix of old and new "
         "contents"},
        // Nothing of the radio's memory went out: nothing may be claimed about a mix.
        {"write cancelled while waking", 0, TS_SEARCHING, 0, 0, TransferEnd::Cancelled,
         "IDS_END_WRITE_CANCELLED_EARLY", false,
         "cancelled before any block was sent to the radio"},
        {"cancelled in the read-back", 0, TS_READ_PROGRESS, 1, 128, TransferEnd::Cancelled,
         "IDS_END_VERIFY_CANCELLED", false, ""},
        {"read cancelled", 1, TS_READ_PROGRESS, 0, 0, TransferEnd::Cancelled,
         "IDS_END_READ_CANCELLED", false, ""},
        {"read failed", 1, TS_READ_FAILED, 0, 0, TransferEnd::ReadFailed, "IDS_END_READ_FAILED",
         false, ""},
        {"other port", 0, TS_OTHER_PORT, 0, 0, TransferEnd::OtherPort, "IDS_ERR_LINK_WRITEBLOCK",
         false, ""},
        {"port", 1, TS_PORT_ERROR, 0, 0, TransferEnd::PortError, "IDS_ERR_LINK_WRITEBLOCK", false,
         ""},
        {"type", 0, TS_TYPE_ERROR, 0, 0, TransferEnd::TypeError, "IDS_ERR_LINK_WRITEBLOCK", false,
         ""},
        {"verify read failed", 0, TS_VERIFY_FAILED, 1, 128, TransferEnd::VerifyFailed,
         "IDS_ERR_LINK_VERIFYREAD", false, ""},
    };
    for (const Case& c : cases) {
        // A new state for each row, so nothing carries over from the row before.
        TransferState state;
        state.isRead = c.isRead;
        state.status = c.status;
        state.verifying = c.verifying;
        state.blocksSent = c.blocksSent;
        state.error = blockError;
        const TransferOutcome out = DescribeTransferEnd(state, EnglishDiffWord);
        EXPECT_EQ(out.end, c.end) << c.what;
        EXPECT_EQ(out.message.key, c.key) << c.what;
        EXPECT_EQ(out.radioMayBeMixed, c.mixed) << c.what;
        if (*c.english != '\0') {
            EXPECT_EQ(ErrorText(out.message), c.english) << c.what;
        }
    }
}

TEST(TransferOutcomeTest, AVerificationNamesTheDifferencesInTheWordsGiven) {
    TransferState state;
    state.isRead = 0;
    // Together with TS_WRITE_DONE this selects the verified message at the end of the test; the
    // plain write in the table leaves it unset.
    state.verify = 1;
    state.status = TS_VERIFY_FAILED;
    Difference d;
    d.area = Difference::Area::Option;
    d.field = "squelch";
    d.before = "3";
    d.after = "5";
    state.verifyDifferences = {d};
    // The brackets show which parts of the message went through the function passed in: the area
    // and the field are wrapped, while the values 3 and 5 appear as they are.
    const auto words = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    const TransferOutcome out = DescribeTransferEnd(state, words);
    EXPECT_EQ(out.end, TransferEnd::VerifyFailed);
    EXPECT_EQ(out.message.key, "IDS_ERR_LINK_VERIFY");
    EXPECT_NE(ErrorText(out.message).find("<option> <squelch>: 3 -> 5"), std::string::npos)
        << ErrorText(out.message);

    // The difference is still in the state, yet the message must now follow the new status.
    state.status = TS_WRITE_DONE;
    EXPECT_EQ(DescribeTransferEnd(state, words).message.key, "IDS_END_WRITE_VERIFIED");
}

}  // namespace
}  // namespace tavrik
