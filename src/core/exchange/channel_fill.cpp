/*
 * Programs channels from a band plan and copies one field of a channel to others, with each write
 * going through the Commit functions. The band plan is worked out in full before the first write,
 * while the column copy goes target by target and skips those it cannot fill. Both work on the
 * image itself: values read back from it feed the next commit, so a channel's receive frequency
 * goes in before its transmit frequency. The step parser touches no image and turns typed kHz into
 * the 10 Hz units a plan counts in.
 */
#include "exchange/channel_fill.h"

#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "util/text.h"

namespace tavrik::channel {
namespace {

constexpr int32_t kMaxStep = 10000000;  // 100 MHz in 10 Hz units

// Works in 64 bits so that an offset larger than the receive frequency, or a sum past the 32-bit
// range, still reaches the limit check as the true number. A direction other than 1 or 2 gives
// simplex.
int64_t TransmitOf(int64_t rx, int direction, int64_t offset) {
    return direction == 1 ? rx - offset : direction == 2 ? rx + offset : rx;
}

void Program(RadioImage& image, int channel, int32_t rx, int direction, int32_t offset) {
    CommitFrequency(image, channel, true, FormatFrequency(rx), image.GetTransmitText(channel));
    // The transmit frequency is derived from what the image now holds, not from the argument, so
    // the offset is exact against the stored receive frequency.
    const int64_t stored = ParseFrequency(image.GetFreqText(channel, true));
    const int64_t tx = TransmitOf(stored, direction, offset);
    CommitFrequency(image, channel, false, FormatFrequency(static_cast<int32_t>(tx)),
                    image.GetTransmitText(channel));
}

}  // namespace

// Gathers whole kHz and hundredths of a kHz separately in integers, so no rounding enters: "12.5"
// gives 12 and 50, hence 1250. A second point falls through to the digit test and is refused, and
// a lone "." fails for want of a digit.
int32_t ParseStepKHz(std::string_view text) {
    text = Trim(text);
    int64_t whole = 0;
    int64_t hundredths = 0;
    int fraction = -1;  // digits after the point so far; -1 before the point
    bool digits = false;
    for (char c : text) {
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return -1;
        }
        digits = true;
        if (fraction < 0) {
            whole = whole * 10 + (c - '0');
            // Tested at each digit, so a long run of digits is refused before it could overflow.
            if (whole * 100 > kMaxStep) {
                return -1;
            }
        } else if (++fraction <= 2) {
            // The first decimal counts tens of hundredths and the second counts ones: ".25" adds
            // 20 and then 5. Later zeros are harmless, so "12.500" passes and "12.505" does not.
            hundredths += (c - '0') * (fraction == 1 ? 10 : 1);
        } else if (c != '0') {
            return -1;  // finer than 10 Hz: the radio has no such frequency
        }
    }
    const int64_t step = whole * 100 + hundredths;
    // The limit is tested again because the fraction can exceed it: "100000" is just allowed,
    // "100000.01" is not.
    return digits && step <= kMaxStep ? static_cast<int32_t>(step) : -1;
}

// The limits and both edges of the gap count as usable; only frequencies strictly between the
// edges are in the gap.
FillFault CheckFillFrequency(const RadioImage& image, int64_t frequency) {
    if (frequency < image.LowLimit()) {
        return FillFault::BelowLow;
    }
    if (frequency > image.HighLimit()) {
        return FillFault::AboveHigh;
    }
    if (image.IsTwoBand() && frequency > image.GapLow() && frequency < image.GapHigh()) {
        return FillFault::InGap;
    }
    return FillFault::None;
}

FillResult FillFrequencies(RadioImage& image, const std::vector<int>& channels,
                           const FillPlan& plan) {
    FillResult result;
    const int64_t offset = plan.direction == 0 ? 0 : plan.offset;
    std::vector<int32_t> rxs;
    rxs.reserve(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        // Counted from the start each time, not from the previous snapped value, so snapping
        // errors do not add up along the plan. With start 14500000 and step 1250, the third
        // channel wants 14502500.
        const int64_t wanted = plan.start + static_cast<int64_t>(i) * plan.step;
        FillFault fault = CheckFillFrequency(image, wanted);
        int64_t rx = wanted;
        int64_t tx = 0;
        // The wanted value is checked before it is narrowed to 32 bits for snapping, and the
        // snapped one again because snapping may carry it across a limit or into the gap.
        if (fault == FillFault::None) {
            rx = SnapFrequency(static_cast<int32_t>(wanted), image.GetLimits());
            fault = CheckFillFrequency(image, rx);
        }
        bool transmit = false;
        if (fault == FillFault::None) {
            tx = TransmitOf(rx, plan.direction, offset);
            fault = CheckFillFrequency(image, tx);
            transmit = true;
        }
        // Returning here leaves the image untouched, since writing starts only after this loop has
        // passed the last channel.
        if (fault != FillFault::None) {
            result.fault = fault;
            result.channel = channels[i];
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

// The source must be a channel number, as only the targets are range-checked. Targets are written
// in the given order, and one listed twice is written and reported twice.
std::vector<int> FillDown(RadioImage& image, FillField field, int source,
                          const std::vector<int>& targets) {
    std::vector<int> written;
    if (image.IsRxEmpty(source)) {
        return written;  // an empty channel has no field to copy
    }
    const std::string rx = image.GetFreqText(source, true);
    if (field == FillField::TxTone && image.IsTxBlank(source)) {
        return written;
    }
    for (int target : targets) {
        if (target == source || target < 1 || target > kChannelCount) {
            continue;
        }
        // Only a receive frequency can bring an empty channel into use; the other fields need a
        // programmed target.
        if (field != FillField::RxFreq && image.IsRxEmpty(target)) {
            continue;
        }
        switch (field) {
            case FillField::RxFreq:
                CommitFrequency(image, target, true, rx, image.GetTransmitText(target));
                break;
            case FillField::TxFreq:
                CommitFrequency(image, target, false, TransmitLike(image, source, target),
                                image.GetTransmitText(target));
                break;
            case FillField::RxTone:
                CommitTone(image, target, true, image.GetToneCode(source, true));
                break;
            case FillField::TxTone:
                if (image.IsTxBlank(target)) {
                    // Continues the target loop, not just the switch, so a skipped target stays
                    // out of the returned list.
                    continue;
                }
                CommitTone(image, target, false, image.GetToneCode(source, false));
                break;
            case FillField::Bandwidth:
                CommitChoice(image, target, Choice::Bandwidth, image.GetWide(source));
                break;
            case FillField::Power:
                CommitChoice(image, target, Choice::Power, image.GetHighPower(source));
                break;
            case FillField::Name:
                CommitName(image, target, DecodeName(image.GetName(source).data()));
                break;
        }
        written.push_back(target);
    }
    return written;
}

}  // namespace tavrik::channel
