// SPDX-License-Identifier: GPL-3.0-or-later
// The message of a read-back that differs from what was written: one sentence, the same
// for the window and the command line, naming each difference by the field it is in.
#include "link/verify.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "i18n/language.h"

namespace tavrik {
namespace {

// Channel 2 programmed, channel 3 empty, on a two-band model.
RadioImage Written() {
    RadioImage image;
    image.MutableBytes().fill(0xFF);
    image.SetLimits({13600000, 48000000, 17400000, 40000000});
    image.ResetRecordFields(2);
    image.SetFreqText(2, true, "145.12500");
    image.SetFreqText(2, false, "000.00000");
    image.SetShift(2, 0);
    image.UpdateImageIndexes();
    return image;
}

TEST(VerifyMessageTest, DifferencesAreNamedByTheirFields) {
    struct Case {
        const char* label;
        std::vector<std::pair<int, uint8_t>> readBack;  // bytes the radio holds otherwise
        const char* details;
    };
    const Case cases[] = {
        {"a field of a programmed channel", {{0x24, 0x01}}, "channel 2 receive tone: off -> "},
        // An empty channel has no values to compare; its bytes still say which field they
        // are.
        {"a name byte of an empty channel",
         {{0x3C, 0x41}},
         "channel 3 name (byte 0x03C): FF -> 41"},
        {"the whole name of an empty channel",
         {{0x3C, 0x41}, {0x3D, 0x42}, {0x3E, 0x43}, {0x3F, 0x44}},
         "channel 3 name (bytes 0x03C-0x03F): FF FF FF FF -> 41 42 43 44"},
        {"a transmit frequency byte", {{0x36, 0x12}}, "channel 3 transmit frequency (byte 0x036)"},
        {"one flag", {{0x3A, 0xBF}}, "channel 3 bandwidth (byte 0x03A): FF -> BF"},
        // Bits of several fields, or bytes of several fields, have no one name.
        {"two flags", {{0x3A, 0x3F}}, "byte 0x03A (channel 3): FF -> 3F"},
        {"a receive tone and a transmit frequency byte",
         {{0x34, 0x01}, {0x35, 0x02}},
         "bytes 0x034-0x035 (channel 3): FF FF -> 01 02"},
        {"the byte channels do not use", {{0x3B, 0x00}}, "byte 0x03B (channel 3): FF -> 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RadioImage written = Written();
        RadioImage radio = written;
        for (const auto& [at, value] : c.readBack) {
            radio.MutableBytes()[at] = value;
        }
        const std::vector<Difference> differences =
            CompareImages(written, radio, CompareScope::Radio);
        ASSERT_EQ(differences.size(), 1u);
        const std::string text = ErrorText(VerifyError(differences, EnglishDiffWord));
        EXPECT_EQ(text.rfind("Verification failed: the radio does not hold what was written "
                             "(written -> read back): ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(c.details), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(" (1 in all).")) << text;
    }
}

TEST(VerifyMessageTest, AFailedReadBackIsOneSentence) {
    struct Case {
        Error reason;
        const char* text;
    };
    const Case cases[] = {
        {Error(ErrorCode::Io, "IDS_TEST_NONE", "reading failed at block %1", {"0x0200"}),
         "Verification failed: the write went through, but reading the radio back failed: "
         "reading failed at block 0x0200."},
        // A reason that is a sentence of its own does not end it twice.
        {Error(ErrorCode::Io, "IDS_TEST_NONE", "The radio did not answer."),
         "Verification failed: the write went through, but reading the radio back failed: The "
         "radio did not answer."},
        {Error(ErrorCode::Io, "IDS_TEST_NONE", "\xE5\xA4\xB1\xE8\xB4\xA5\xE3\x80\x82"),
         "Verification failed: the write went through, but reading the radio back failed: "
         "\xE5\xA4\xB1\xE8\xB4\xA5."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorText(VerifyReadError(c.reason)), c.text);
    }
}

}  // namespace
}  // namespace tavrik
