// SPDX-License-Identifier: GPL-3.0-or-later
// Band plans filled into channels and cells copied down a column, each channel written as
// if its cells had been typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/channel_fill.h"
#include "i18n/language.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik::channel {
namespace {

// Frequencies are counted in units of 10 Hz, so 13600000 is 136.00000 MHz. The four numbers are
// the lower limit, the upper limit and the two edges of a gap between bands; two zeros mean that
// there is no gap.
const Limits kVhf{13600000, 17400000, 0, 0};
const Limits kUhf{40000000, 48000000, 0, 0};
// Receives from 136 to 174 MHz and from 400 to 480 MHz. The outer limits come first and the gap's
// edges after them, so a frequency can lie between the limits and still be refused.
const Limits kTwoBand{13600000, 48000000, 17400000, 40000000};

// Fills the whole image with 0xFF, the state in which a channel reads as empty. Tests program just
// the channels they need on top of it. The limits travel with the image and decide what the fill
// commands accept.
RadioImage EmptyImage(const Limits& limits) {
    RadioImage image(ImageBytes{}, limits);
    image.MutableBytes().fill(0xFF);
    return image;
}

// Consecutive channel numbers: Range(2, 4) gives 2, 3, 4, 5.
std::vector<int> Range(int first, int count) {
    std::vector<int> channels;
    for (int i = 0; i < count; ++i) {
        channels.push_back(first + i);
    }
    return channels;
}

TEST(ChannelFillTest, StepTexts) {
    // Steps are in the same 10 Hz units, so 12.5 kHz is 1250. Zero is a valid step, which is why a
    // refused text gives -1. A third decimal passes only when it loses nothing: 1.250 is 125, but
    // 1.255 would need half a unit. The largest step is 100000 kHz; 100000.01 is refused, as is a
    // row of digits too long for the 32-bit result.
    const std::pair<const char*, int32_t> cases[] = {
        {"12.5", 1250},
        {"6.25", 625},
        {"25", 2500},
        {" 5 ", 500},
        {"0", 0},
        {".5", 50},
        {"5.", 500},
        {"1.250", 125},
        {"100000", 10000000},
        {"", -1},
        {".", -1},
        {"1.255", -1},
        {"-5", -1},
        {"12,5", -1},
        {"1e3", -1},
        {"100000.01", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& [text, step] : cases) {
        EXPECT_EQ(ParseStepKHz(text), step) << '"' << text << '"';
    }
}

// The plan's channels read exactly as the same frequencies typed into the receive and the
// transmit cell would.
TEST(ChannelFillTest, FillEqualsTypingEachChannel) {
    struct Case {
        const char* label;
        Limits limits;
        FillPlan plan;
        int count;
        const char* firstRx;
        const char* lastRx;
    };
    // A plan is start, step, direction and offset, with direction 0 for simplex, 1 for
    // transmitting below the receive frequency and 2 for above. The last receive frequency is
    // start + (count - 1) * step: for the first case 44600625 + 15 * 1250 = 44619375, read as
    // 446.19375.
    const Case cases[] = {
        {"PMR446 band plan", kUhf, {44600625, 1250, 0, 0}, 16, "446.00625", "446.19375"},
        {"repeaters 600 kHz down", kVhf, {14560000, 2500, 1, 60000}, 8, "145.60000", "145.77500"},
        {"15 kHz raster snapped", kVhf, {14661000, 1500, 2, 60000}, 5, "146.61000", "146.67000"},
        {"two-band model, upper band",
         kTwoBand,
         {43000000, 2500, 0, 0},
         4,
         "430.00000",
         "430.07500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RadioImage filled = EmptyImage(c.limits);
        filled.SetFreqText(3, true, "150.00000");  // a programmed channel keeps its tones
        filled.SetFreqText(3, false, "000.00000");
        filled.SetToneCode(3, true, 9);
        // Copied before the fill, so both images start from the same bytes, including what channel
        // 3 already holds. Any later difference comes from the fill itself.
        RadioImage typed = filled;

        const FillResult result = FillFrequencies(filled, Range(2, c.count), c.plan);
        ASSERT_EQ(result.fault, FillFault::None);
        EXPECT_EQ(result.written, Range(2, c.count));
        for (int i = 0; i < c.count; ++i) {
            const int n = 2 + i;
            const int32_t rx = c.plan.start + i * c.plan.step;
            // The receive cell goes first because the transmit frequency is worked out from it
            // below.
            CommitFrequency(typed, n, true, FormatFrequency(rx), typed.GetTransmitText(n));
            // The offset is applied to the receive frequency as read back from the image, not to
            // the planned one. If storing moves the frequency to another raster step, transmit has
            // to move with it to keep the shift.
            const int32_t stored = ParseFrequency(typed.GetFreqText(n, true));
            const int32_t tx = c.plan.direction == 1   ? stored - c.plan.offset
                               : c.plan.direction == 2 ? stored + c.plan.offset
                                                       : stored;
            CommitFrequency(typed, n, false, FormatFrequency(tx), typed.GetTransmitText(n));
        }
        // Compares the whole image, so a stray write outside the filled channels fails here too.
        EXPECT_TRUE(filled == typed);
        EXPECT_EQ(filled.GetFreqText(2, true), c.firstRx);
        // The fill starts at channel 2, so its last channel is 2 + count - 1.
        EXPECT_EQ(filled.GetFreqText(1 + c.count, true), c.lastRx);
        EXPECT_EQ(filled.GetShift(2), c.plan.direction);
        EXPECT_EQ(filled.GetToneCode(3, true), 9);
    }
}

// A plan that runs past a limit, into the gap of a two-band model, or whose transmit
// frequency falls outside, is refused whole: half a band plan is of no use.
TEST(ChannelFillTest, PlanAcrossTheModelsLimitsIsRefusedWhole) {
    struct Case {
        const char* label;
        Limits limits;
        FillPlan plan;
        int count;
        FillFault fault;
        int channel;  // the first that cannot be programmed
        int64_t frequency;
        bool transmit;
    };
    // Each case expects the first channel that fails, and a frequency equal to a limit or a gap
    // edge still passes. In the first case channel 14 gets 17390000 + 4 * 2500 = 17400000 and is
    // accepted, while channel 15 gets 17402500 and is reported. In the gap case channel 12 lands
    // on the edge, 17400000, and channel 13 on 17401250 is refused. For a transmit fault the
    // reported frequency is the transmit one: 13620000 - 60000 = 13560000.
    const Case cases[] = {
        {"step across the upper limit",
         kVhf,
         {17390000, 2500, 0, 0},
         6,
         FillFault::AboveHigh,
         15,
         17402500,
         false},
        {"start below the lower limit",
         kVhf,
         {13590000, 2500, 0, 0},
         3,
         FillFault::BelowLow,
         10,
         13590000,
         false},
        {"into the gap of two bands",
         kTwoBand,
         {17397500, 1250, 0, 0},
         4,
         FillFault::InGap,
         13,
         17401250,
         false},
        {"transmit below the lower limit",
         kVhf,
         {13620000, 2500, 1, 60000},
         2,
         FillFault::BelowLow,
         10,
         13560000,
         true},
        {"transmit above the upper limit",
         kUhf,
         {47950000, 0, 2, 500000},
         2,
         FillFault::AboveHigh,
         10,
         48450000,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RadioImage image = EmptyImage(c.limits);
        // Channel 12 lies inside the longer plans, so the comparison with the earlier copy also
        // covers a channel that was already programmed, not just empty ones.
        image.SetFreqText(12, true, "440.00000");
        const RadioImage before = image;
        const FillResult result = FillFrequencies(image, Range(10, c.count), c.plan);
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(result.channel, c.channel);
        EXPECT_EQ(result.frequency, c.frequency);
        EXPECT_EQ(result.transmit, c.transmit);
        EXPECT_TRUE(result.written.empty());
        EXPECT_TRUE(image == before);
    }
}

TEST(ChannelFillTest, FillDownCopiesThroughEachChannelsRules) {
    // 1: the source, 145.50000 600 kHz down, tone 9, narrow, low, named; 2: a simplex
    // channel on 146.00000; 3: empty; 4: receive-only on 147.00000.
    RadioImage base = EmptyImage(kVhf);
    CommitFrequency(base, 1, true, "145.50000", "");
    CommitFrequency(base, 1, false, "144.90000", base.GetTransmitText(1));
    // The receive and transmit tones differ, so a fill that took the wrong one of the two would
    // show.
    CommitTone(base, 1, true, 9);
    CommitTone(base, 1, false, 12);
    CommitChoice(base, 1, Choice::Bandwidth, 0);
    CommitChoice(base, 1, Choice::Power, 0);
    CommitName(base, 1, "RPT");
    CommitFrequency(base, 2, true, "146.00000", "");
    CommitFrequency(base, 4, true, "147.00000", "");
    CommitFrequency(base, 4, false, "", base.GetTransmitText(4));
    // The transmit tone case below relies on channel 4 having no transmit frequency, so the test
    // stops here if that setup did not take.
    ASSERT_TRUE(base.IsTxBlank(4));

    struct Case {
        const char* label;
        FillField field;
        std::vector<int> written;
    };
    // The channels expected to be written. Channel 3 is empty and takes nothing but a receive
    // frequency, since the other fields need a programmed channel.
    const Case cases[] = {
        {"receive frequency programs empty channels too", FillField::RxFreq, {2, 3, 4}},
        {"transmit frequency as offset and direction", FillField::TxFreq, {2, 4}},
        {"receive tone", FillField::RxTone, {2, 4}},
        {"transmit tone only where the channel transmits", FillField::TxTone, {2}},
        {"bandwidth", FillField::Bandwidth, {2, 4}},
        {"power", FillField::Power, {2, 4}},
        {"name", FillField::Name, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RadioImage image = base;
        // The source is listed among the channels, yet it is neither written nor reported as
        // written.
        EXPECT_EQ(FillDown(image, c.field, 1, {1, 2, 3, 4}), c.written);
        switch (c.field) {
            case FillField::RxFreq:
                EXPECT_EQ(image.GetFreqText(2, true), "145.50000");
                EXPECT_EQ(image.GetTransmitText(2), "146.00000");  // kept where it was
                EXPECT_EQ(image.GetFreqText(3, true), "145.50000");
                EXPECT_EQ(image.GetTransmitText(3), "145.50000");  // newly programmed: simplex
                break;
            case FillField::TxFreq:
                // The shift is copied, not the source's transmit frequency: the source transmits
                // 0.6 MHz below its receive frequency, so channel 2 on 146.00000 gets 145.40000.
                EXPECT_EQ(image.GetTransmitText(2), "145.40000");
                // A receive-only channel starts to transmit when a transmit frequency is filled
                // into it: 147.00000 less 0.6 MHz.
                EXPECT_EQ(image.GetTransmitText(4), "146.40000");
                EXPECT_TRUE(image.IsRxEmpty(3));
                break;
            case FillField::RxTone:
                EXPECT_EQ(image.GetToneCode(4, true), 9);
                break;
            case FillField::TxTone:
                EXPECT_EQ(image.GetToneCode(2, false), 12);
                EXPECT_EQ(image.GetToneCode(4, false), 0);
                break;
            case FillField::Bandwidth:
                EXPECT_EQ(image.GetWide(2), 0);
                break;
            case FillField::Power:
                EXPECT_EQ(image.GetHighPower(4), 0);
                break;
            case FillField::Name:
                EXPECT_EQ(DecodeName(image.GetName(2).data()), "RPT");
                EXPECT_EQ(image.GetNamePresent(2), 1);
                break;
        }
        // Whatever field is filled, the source's own record keeps its bytes.
        EXPECT_EQ(image.GetRecord(1), base.GetRecord(1));
    }

    // An empty source has nothing to copy.
    RadioImage image = base;
    EXPECT_TRUE(FillDown(image, FillField::RxFreq, 3, {3, 2}).empty());
    EXPECT_TRUE(image == base);
}

// A frequency copied down a column or set for the selected channels never reaches a target
// clamped to a limit or moved out of the gap: such a target is left as it is and reported,
// the others are written. Both commands take the same cases.
TEST(ChannelFillTest, CopiedFrequenciesTheModelCannotStoreAreLeftOut) {
    struct Case {
        const char* label;
        Limits limits;
        const char* sourceRx;
        const char* sourceTx;  // "" for a receive-only source
        FillField field;
        std::vector<const char*> targets;  // receive frequencies of channels 2, 3, ...
        std::vector<FrequencyRefusal> refused;
    };
    // Refusals are expected in channel order, with the frequency the target would have got. With
    // 600 kHz down, 136.30000 would transmit on 135.70000, below 136, while 146.00000 takes the
    // shift. With 5 MHz up, 470.00000 reaches 475 and fits, but 476.00000 and 479.00000 would
    // reach 481 and 484.
    const Case cases[] = {
        {"600 kHz down, below the lower limit",
         kVhf,
         "145.50000",
         "144.90000",
         FillField::TxFreq,
         {"136.30000", "146.00000"},
         {{2, FillFault::BelowLow, 13570000, true}}},
        {"600 kHz up, into the gap of two bands",
         kTwoBand,
         "145.50000",
         "146.10000",
         FillField::TxFreq,
         {"173.90000", "430.00000"},
         {{2, FillFault::InGap, 17450000, true}}},
        {"5 MHz up, above the upper limit",
         kUhf,
         "440.00000",
         "445.00000",
         FillField::TxFreq,
         {"470.00000", "476.00000", "479.00000"},
         {{3, FillFault::AboveHigh, 48100000, true}, {4, FillFault::AboveHigh, 48400000, true}}},
        {"every target fits",
         kVhf,
         "145.50000",
         "144.90000",
         FillField::TxFreq,
         {"146.00000", "147.00000"},
         {}},
        {"a receive-only source makes receive-only channels",
         kVhf,
         "145.50000",
         "",
         FillField::TxFreq,
         {"136.30000"},
         {}},
        // A file of another model may hold a receive frequency this one cannot: it is not
        // copied to the others as the nearer limit.
        {"a source outside the model",
         kVhf,
         "180.00000",
         "180.00000",
         FillField::RxFreq,
         {"146.00000", ""},
         {{2, FillFault::AboveHigh, 18000000, false}, {3, FillFault::AboveHigh, 18000000, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RadioImage base = EmptyImage(c.limits);
        // Written straight into the image rather than as a typed cell, so that the last case can
        // hold 180.00000 in a model that ends at 174.
        base.SetFreqText(1, true, c.sourceRx);
        base.SetTransmitOffset(1, ParseFrequency(c.sourceRx), ParseFrequency(c.sourceTx));
        if (*c.sourceTx == '\0') {
            CommitFrequency(base, 1, false, "", base.GetTransmitText(1));
        }
        std::vector<int> targets;
        for (size_t i = 0; i < c.targets.size(); ++i) {
            const int n = 2 + static_cast<int>(i);
            targets.push_back(n);
            // An empty text leaves the channel unprogrammed. The last case uses this to show that
            // an empty target is also refused a receive frequency outside the limits.
            if (*c.targets[i] != '\0') {
                CommitFrequency(base, n, true, c.targets[i], "");
            }
        }
        std::vector<int> taking;
        for (int n : targets) {
            bool out = false;
            for (const FrequencyRefusal& r : c.refused) {
                out = out || r.channel == n;
            }
            if (!out) {
                taking.push_back(n);
            }
        }
        // The targets that take the value read as if its transmit cell had been typed.
        RadioImage expected = base;
        // TransmitLike gives the transmit text that puts channel n at the source's shift. In the
        // receive frequency case every target is refused, so this loop does nothing and the
        // expected image is the untouched base.
        for (int n : taking) {
            CommitFrequency(expected, n, false, TransmitLike(expected, 1, n),
                            expected.GetTransmitText(n));
        }

        for (const bool set : {false, true}) {
            if (set && c.field == FillField::RxFreq) {
                continue;  // a typed receive frequency follows the rule of the source's cell
            }
            SCOPED_TRACE(set ? "Set for selected channels" : "Fill down");
            RadioImage image = base;
            std::vector<FrequencyRefusal> refused;
            std::vector<int> channels = targets;
            // Set works on the whole selection, the source included, whereas the fill gets the
            // source separately and the targets alone.
            channels.insert(channels.begin(), 1);
            // The source's cell left as it was shown: its bytes stay.
            const std::vector<int> written =
                set ? SetForChannelsInRange(image, c.field, 1, {image.GetTransmitText(1), -1},
                                            false, channels, &refused)
                    : FillDown(image, c.field, 1, targets, &refused);
            // Stops the test on a wrong count, because the loop below reads both lists by the same
            // index.
            ASSERT_EQ(refused.size(), c.refused.size());
            for (size_t i = 0; i < refused.size(); ++i) {
                EXPECT_EQ(refused[i].channel, c.refused[i].channel);
                EXPECT_EQ(refused[i].fault, c.refused[i].fault);
                EXPECT_EQ(refused[i].frequency, c.refused[i].frequency);
                EXPECT_EQ(refused[i].transmit, c.refused[i].transmit);
                // A refused target keeps its whole record, not just its frequency.
                EXPECT_EQ(image.GetRecord(refused[i].channel), base.GetRecord(refused[i].channel));
            }
            std::vector<int> expectWritten = taking;
            // Set counts the source among the written channels even though its bytes stay as they
            // were.
            if (set) {
                expectWritten.insert(expectWritten.begin(), 1);
            }
            EXPECT_EQ(written, expectWritten);
            EXPECT_TRUE(image == expected);
        }
    }
}

TEST(ChannelFillTest, RefusalsAreNamedAndListed) {
    RadioImage image = EmptyImage(kTwoBand);
    std::vector<FrequencyRefusal> refused;
    for (int n = 1; n <= 12; ++n) {
        refused.push_back({n, FillFault::InGap, 17450000, true});
    }
    // The first entry now names channel 4 with another fault. The message for a command that wrote
    // nothing describes the first refusal in the list, not the lowest channel number.
    refused[0] = {4, FillFault::BelowLow, 13570000, true};
    EXPECT_EQ(ErrorText(CopyRefused(image, CopyCommand::Fill, refused)),
              "Nothing was filled: channel 4 would transmit on 135.70000 MHz, outside this "
              "radio's range 136.00000 to 480.00000 MHz.");
    // A frequency in the gap is explained with the gap's edges, one below the lower limit with the
    // model's full range.
    EXPECT_EQ(ErrorText(CopyRefused(image, CopyCommand::Set, {refused[1]})),
              "Nothing was set: channel 2 would transmit on 174.50000 MHz, between this radio's "
              "two bands (174.00000 to 400.00000 MHz).");
    // The first ten by name, the rest counted.
    const std::string question = ErrorText(CopyQuestion(image, CopyCommand::Set, refused));
    EXPECT_NE(question.find("\n    channel 10 would transmit on 174.50000 MHz"), std::string::npos)
        << question;
    EXPECT_EQ(question.find("channel 11 "), std::string::npos) << question;
    EXPECT_NE(question.find("\n    ... and 2 more\n\nSet the other channels?"), std::string::npos)
        << question;
}

}  // namespace
}  // namespace tavrik::channel
