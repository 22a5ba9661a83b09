// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/channel_fill.h"

#include "i18n/language.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "util/text.h"

namespace tavrik::channel {
namespace {

constexpr int32_t kMaxStep = 10000000;  // 100 MHz in 10 Hz units
// Refused channels a question lists by name; the rest are counted.
constexpr size_t kListedRefusals = 10;

// Works in 64 bits so that a sum cannot wrap and a difference may go below 0 for the limit check
// to catch. Receiving on 14550000 (145.5 MHz) with direction 1 and offset 60000 gives 14490000.
// Any direction other than 1 or 2 means simplex.
int64_t TransmitOf(int64_t rx, int direction, int64_t offset) {
    return direction == 1 ? rx - offset : direction == 2 ? rx + offset : rx;
}

// A frequency as a commit would store it: checked as it is, then snapped to the raster and
// checked again, since the snap may cross a limit and moves a frequency of the gap to the
// lower limit. *stored is the frequency the fault is about.
FillFault CheckStored(const RadioImage& image, int64_t wanted, int64_t* stored) {
    *stored = wanted;
    // The first check must precede the narrowing to int32_t below, so that only a value within the
    // limits is cast and snapped.
    FillFault fault = CheckFillFrequency(image, wanted);
    if (fault == FillFault::None) {
        *stored = SnapFrequency(static_cast<int32_t>(wanted), image.GetLimits());
        fault = CheckFillFrequency(image, *stored);
    }
    return fault;
}

// Whether the target can take the frequency field of the source, copied as FillDown and
// SetForChannels copy it; a refusal with FillFault::None when it can.
FrequencyRefusal CheckCopiedFrequency(const RadioImage& image, FillField field, int source,
                                      int target) {
    // The fault stays None for fields that hold no frequency, and for a source whose transmit
    // frequency is blank, so FillDown goes on to copy those.
    FrequencyRefusal refusal;
    refusal.channel = target;
    if (field == FillField::RxFreq) {
        // The target's transmit frequency stays where it was, or is the receive frequency
        // of a newly programmed channel.
        refusal.fault =
            CheckStored(image, ParseFrequency(image.GetFreqText(source, true)), &refusal.frequency);
    } else if (field == FillField::TxFreq && !image.IsTxBlank(source)) {
        refusal.transmit = true;
        // The source gives only shift and offset; the base is the target's own receive frequency.
        // A source 60000 below its receive frequency puts a target receiving on 14560000 on
        // 14500000.
        const int64_t tx =
            TransmitOf(ParseFrequency(image.GetFreqText(target, true)), image.GetShift(source),
                       ParseFrequency(image.GetFreqText(source, false)));
        refusal.fault = CheckStored(image, tx, &refusal.frequency);
    }
    return refusal;
}

std::string FrequencyText(int64_t frequency) {
    return FormatFrequency(static_cast<int32_t>(frequency));
}

// Writes one channel through the same commit as a typed cell, receive frequency first, because the
// transmit frequency is worked out from what was stored. The transmit text is read anew for the
// second commit, since the first may have changed it.
void Program(RadioImage& image, int channel, int32_t rx, int direction, int32_t offset) {
    CommitFrequency(image, channel, true, FormatFrequency(rx), image.GetTransmitText(channel));
    const int64_t stored = ParseFrequency(image.GetFreqText(channel, true));
    const int64_t tx = TransmitOf(stored, direction, offset);
    CommitFrequency(image, channel, false, FormatFrequency(static_cast<int32_t>(tx)),
                    image.GetTransmitText(channel));
}

}  // namespace

// Reads digit by digit and adds in integers, so no rounding creeps in. One kHz is 100 units:
// "12.5" gives 12 * 100 + 50 = 1250, and "6.25" gives 625.
int32_t ParseStepKHz(std::string_view text) {
    text = Trim(text);
    int64_t whole = 0;
    int64_t hundredths = 0;
    int fraction = -1;  // digits after the point so far; -1 before the point
    bool digits = false;
    for (char c : text) {
        // Only the first point is taken here. A second one falls through to the digit test and is
        // refused.
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        // Signs, commas, exponents and inner spaces all end here.
        if (c < '0' || c > '9') {
            return -1;
        }
        digits = true;
        if (fraction < 0) {
            whole = whole * 10 + (c - '0');
            // Tested after each digit, so a long run of digits stops early and cannot overflow.
            // 100000 kHz just passes; 100001 does not.
            if (whole * 100 > kMaxStep) {
                return -1;
            }
        } else if (++fraction <= 2) {
            // The first decimal counts ten units and the second one. Further digits must be 0, so
            // "12.500" is accepted and "12.505" is refused.
            hundredths += (c - '0') * (fraction == 1 ? 10 : 1);
        } else if (c != '0') {
            return -1;  // finer than 10 Hz: the radio has no such frequency
        }
    }
    const int64_t step = whole * 100 + hundredths;
    // The digits flag refuses an empty text and a lone point, while "5." and ".5" pass. The limit
    // is tested again because the fraction can exceed it: "100000.01" gets through the loop but
    // makes 10000001.
    return digits && step <= kMaxStep ? static_cast<int32_t>(step) : -1;
}

// Both limits are themselves allowed. The value is 64-bit so that callers can pass a sum or
// difference before knowing that it fits.
FillFault CheckFillFrequency(const RadioImage& image, int64_t frequency) {
    if (frequency < image.LowLimit()) {
        return FillFault::BelowLow;
    }
    if (frequency > image.HighLimit()) {
        return FillFault::AboveHigh;
    }
    // The edges of the gap belong to the bands, so only frequencies strictly between them are
    // refused.
    if (image.IsTwoBand() && frequency > image.GapLow() && frequency < image.GapHigh()) {
        return FillFault::InGap;
    }
    return FillFault::None;
}

// Runs in two passes: the first checks every channel and collects the snapped receive frequencies,
// the second writes. Writing inside the first loop would leave half a plan behind when a later
// channel fails.
FillResult FillFrequencies(RadioImage& image, const std::vector<int>& channels,
                           const FillPlan& plan) {
    FillResult result;
    // A simplex plan ignores whatever offset it carries.
    const int64_t offset = plan.direction == 0 ? 0 : plan.offset;
    std::vector<int32_t> rxs;
    rxs.reserve(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        // Counted from the start each time and not from the previous snapped value, so snapping
        // errors do not add up. From 14400000 in steps of 1250, the channel at i = 2 wants
        // 14402500.
        const int64_t wanted = plan.start + static_cast<int64_t>(i) * plan.step;
        int64_t rx = 0;
        int64_t tx = 0;
        FillFault fault = CheckStored(image, wanted, &rx);
        bool transmit = false;
        if (fault == FillFault::None) {
            // Based on the snapped rx and not on the wanted frequency, because Program also starts
            // from the stored one.
            fault = CheckStored(image, TransmitOf(rx, plan.direction, offset), &tx);
            transmit = true;
        }
        if (fault != FillFault::None) {
            result.fault = fault;
            result.channel = channels[i];
            // The transmit check runs only after the receive check has passed, so the transmit
            // flag also tells which of the two frequencies is at fault.
            result.frequency = transmit ? tx : rx;
            result.transmit = transmit;
            return result;
        }
        rxs.push_back(static_cast<int32_t>(rx));
    }
    for (size_t i = 0; i < channels.size(); ++i) {
        Program(image, channels[i], rxs[i], plan.direction, static_cast<int32_t>(offset));
        result.written.push_back(channels[i]);
    }
    return result;
}

// Handles each target on its own: a target that cannot take the value is passed over and the rest
// are still written. The source is never written, so its fields can be read from the image again
// for each target.
std::vector<int> FillDown(RadioImage& image, FillField field, int source,
                          const std::vector<int>& targets, std::vector<FrequencyRefusal>* refused) {
    std::vector<int> written;
    if (image.IsRxEmpty(source)) {
        return written;  // an empty channel has no field to copy
    }
    const std::string rx = image.GetFreqText(source, true);
    // A source that does not transmit has no transmit tone to hand on.
    if (field == FillField::TxTone && image.IsTxBlank(source)) {
        return written;
    }
    for (int target : targets) {
        // The source itself and numbers outside the channel range are passed over silently. They
        // do not count as refusals.
        if (target == source || target < 1 || target > kChannelCount) {
            continue;
        }
        // Only a receive frequency can bring an empty channel into use; the other fields need a
        // programmed target.
        if (field != FillField::RxFreq && image.IsRxEmpty(target)) {
            continue;
        }
        if (field == FillField::TxTone && image.IsTxBlank(target)) {
            continue;
        }
        if (const FrequencyRefusal refusal = CheckCopiedFrequency(image, field, source, target);
            refusal.fault != FillFault::None) {
            // Without a list the target is still left alone; the caller just does not learn of it.
            if (refused != nullptr) {
                refused->push_back(refusal);
            }
            continue;
        }
        switch (field) {
            case FillField::RxFreq:
                CommitFrequency(image, target, true, rx, image.GetTransmitText(target));
                break;
            case FillField::TxFreq:
                // CheckCopiedFrequency has to judge the same frequency that this text stands for,
                // so a change to how either one derives it must be made in both.
                CommitFrequency(image, target, false, TransmitLike(image, source, target),
                                image.GetTransmitText(target));
                break;
            case FillField::RxTone:
                CommitTone(image, target, true, image.GetToneCode(source, true));
                break;
            case FillField::TxTone:
                CommitTone(image, target, false, image.GetToneCode(source, false));
                break;
            case FillField::Bandwidth:
                CommitChoice(image, target, Choice::Bandwidth, image.GetWide(source));
                break;
            case FillField::Power:
                CommitChoice(image, target, Choice::Power, image.GetHighPower(source));
                break;
            case FillField::Name:
                // The name is decoded to text first, because CommitName takes it as typed.
                CommitName(image, target, DecodeName(image.GetName(source).data()));
                break;
        }
        // Counts each target that was committed, even if it held the same value before.
        written.push_back(target);
    }
    return written;
}

std::vector<int> SetForChannelsInRange(RadioImage& image, Field field, int source,
                                       const FieldValue& value, bool commitSource,
                                       const std::vector<int>& channels,
                                       std::vector<FrequencyRefusal>* refused) {
    // Only a transmit frequency depends on each channel's own receive frequency. Everything else
    // goes straight to SetForChannels, and *refused is left as it was.
    if (field != Field::TxFreq || !IsFieldEditable(image, source, field)) {
        // A typed receive frequency goes to every channel alike, as it goes into the
        // source's own cell; no other field holds a frequency.
        return SetForChannels(image, field, source, value, commitSource, channels);
    }
    // The others take the source's offset as the source's cell stores it.
    SetForChannels(image, field, source, value, commitSource, {source});
    // Collected after the source's commit, since the check reads the shift and offset the source
    // now has in the image. Checking earlier would judge the others by its old offset.
    std::vector<int> taking;
    for (int channel : channels) {
        // Empty channels have no receive frequency to apply the offset to; they are left out
        // without being listed as refused.
        if (channel == source || image.IsRxEmpty(channel)) {
            continue;
        }
        const FrequencyRefusal refusal = CheckCopiedFrequency(image, field, source, channel);
        if (refusal.fault == FillFault::None) {
            taking.push_back(channel);
        } else if (refused != nullptr) {
            refused->push_back(refusal);
        }
    }
    // commitSource is false because the source has had its turn above; passing true would commit
    // it a second time.
    return SetForChannels(image, field, source, value, false, taking);
}

// Expects a refusal with a real fault: whatever is not InGap is worded as outside the range.
Error RefusalReason(const RadioImage& image, const FrequencyRefusal& refusal) {
    const std::string channel = std::to_string(refusal.channel);
    const std::string frequency = FrequencyText(refusal.frequency);
    if (refusal.fault == FillFault::InGap) {
        const std::vector<std::string> details = {channel, frequency, FrequencyText(image.GapLow()),
                                                  FrequencyText(image.GapHigh())};
        return refusal.transmit
                   ? Error(ErrorCode::Invalid, "IDS_TARGET_TX_IN_GAP",
                           "channel %1 would transmit on %2 MHz, between this radio's two bands "
                           "(%3 to %4 MHz)",
                           details)
                   : Error(ErrorCode::Invalid, "IDS_TARGET_RX_IN_GAP",
                           "channel %1 would receive on %2 MHz, between this radio's two bands "
                           "(%3 to %4 MHz)",
                           details);
    }
    // BelowLow and AboveHigh share one message, since it quotes both limits and the frequency
    // shows which side it is on.
    const std::vector<std::string> details = {channel, frequency, image.GetLimitText(0),
                                              image.GetLimitText(1)};
    return refusal.transmit
               ? Error(ErrorCode::Invalid, "IDS_TARGET_TX_OUTSIDE",
                       "channel %1 would transmit on %2 MHz, outside this radio's range %3 to "
                       "%4 MHz",
                       details)
               : Error(ErrorCode::Invalid, "IDS_TARGET_RX_OUTSIDE",
                       "channel %1 would receive on %2 MHz, outside this radio's range %3 to "
                       "%4 MHz",
                       details);
}

Error CopyRefused(const RadioImage& image, CopyCommand command,
                  const std::vector<FrequencyRefusal>& refused) {
    // Names the first refused channel only. The test for an empty list is needed because front()
    // must not be called on one.
    const std::string reason =
        refused.empty() ? std::string() : ErrorText(RefusalReason(image, refused.front()));
    return command == CopyCommand::Set
               ? Error(ErrorCode::Invalid, "IDS_SET_REFUSED", "Nothing was set: %1.", {reason})
               : Error(ErrorCode::Invalid, "IDS_FILL_REFUSED", "Nothing was filled: %1.", {reason});
}

Error CopyQuestion(const RadioImage& image, CopyCommand command,
                   const std::vector<FrequencyRefusal>& refused) {
    // Each entry begins with its own line break, so the list can follow directly after the colon
    // in the message.
    std::string list;
    for (size_t i = 0; i < refused.size() && i < kListedRefusals; ++i) {
        list += "\n    " + ErrorText(RefusalReason(image, refused[i]));
    }
    // Twelve refusals give ten lines and then "... and 2 more"; exactly ten give no such line.
    if (refused.size() > kListedRefusals) {
        list += "\n    " + ErrorText(Error(ErrorCode::Invalid, "IDS_TARGET_MORE", "... and %1 more",
                                           {std::to_string(refused.size() - kListedRefusals)}));
    }
    return command == CopyCommand::Set
               ? Error(ErrorCode::Invalid, "IDS_SET_SOME_REFUSED",
                       "Not every channel can take the value; these stay as they are:%1\n\n"
                       "Set the other channels?",
                       {list})
               : Error(ErrorCode::Invalid, "IDS_FILL_SOME_REFUSED",
                       "Not every channel can take the value; these stay as they are:%1\n\n"
                       "Fill the other channels?",
                       {list});
}

}  // namespace tavrik::channel
