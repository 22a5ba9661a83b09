// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/write_check.h"

#include <algorithm>

#include "i18n/language.h"
#include "image/layout.h"

namespace tavrik {
namespace {

// The 8 BCD digits of a frequency field (byte 3 most significant) as 10 Hz units; -1
// when a digit is no decimal digit.
int64_t DecodeBcd(const RecordBytes& record, int at) {
    // Works from the most significant byte down, two digits at a time. The bytes 00 50 45 14 give
    // 14, 1445, 144550 and at last 14455000, which is 144.55000 MHz.
    int64_t value = 0;
    for (int i = kFreqFieldSize - 1; i >= 0; --i) {
        const uint8_t b = record[at + i];
        // Both halves of the byte are tested, so FF gives -1. A valid result is never negative,
        // which leaves -1 free as the failure mark.
        if ((b >> 4) > 9 || (b & 0x0F) > 9) {
            return -1;
        }
        value = value * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return value;
}

void CheckOne(const RadioImage& image, int index, bool transmit, int64_t frequency,
              std::vector<LimitFinding>* out) {
    LimitFault fault;
    // The limits themselves are allowed: with a low limit of 13600000, that value passes and
    // 13599999 is BelowLow. The edges of the gap are allowed in the same way, as they belong to
    // the bands.
    if (frequency < image.LowLimit()) {
        fault = LimitFault::BelowLow;
    } else if (frequency > image.HighLimit()) {
        fault = LimitFault::AboveHigh;
    } else if (image.IsTwoBand() && frequency > image.GapLow() && frequency < image.GapHigh()) {
        fault = LimitFault::InGap;
    } else {
        return;
    }
    out->push_back({index, transmit, frequency, fault});
}

void NotAFrequency(int index, bool transmit, std::vector<LimitFinding>* out) {
    // The frequency is stored as 0 because there is no value to give; the fault, not the 0, tells
    // the reader so.
    out->push_back({index, transmit, 0, LimitFault::NotAFrequency});
}

void CheckRecord(const RadioImage& image, int index, std::vector<LimitFinding>* out) {
    if (image.IsRxEmpty(index)) {
        return;
    }
    const RecordBytes record = image.GetRecord(index);
    const int64_t rx = DecodeBcd(record, kRxFreqByte);
    // The transmit frequency is worked out from the receive one, so an unreadable receive field
    // ends the record with a single finding.
    if (rx < 0) {
        NotAFrequency(index, false, out);
        return;
    }
    // A finding here does not end the record: the transmit side is still checked, so one channel
    // can give two findings.
    CheckOne(image, index, false, rx, out);
    if (image.IsTxBlank(index) || image.GetShift(index) == 0) {
        return;  // receive only, or transmitting on the receive frequency
    }
    const int64_t offset = DecodeBcd(record, kOffsetByte);
    if (offset < 0) {
        NotAFrequency(index, true, out);
        return;
    }
    // Shift 1 subtracts the offset and any other non-zero shift adds it: 14520000 with an offset
    // of 60000 transmits on 14460000 or 14580000. An offset larger than the receive frequency
    // gives a negative result.
    CheckOne(image, index, true, image.GetShift(index) == 1 ? rx - offset : rx + offset, out);
}

std::string FrequencyText(int64_t tenHz) {
    // Negative values come from an offset larger than the receive frequency. The sign is written
    // here, so FormatFrequency gets a positive number. Two fields of eight digits add up to less
    // than 200000000, so the cast to 32 bits loses nothing.
    if (tenHz < 0) {
        return "-" + FormatFrequency(static_cast<int32_t>(-tenHz));
    }
    return FormatFrequency(static_cast<int32_t>(tenHz));
}

// "136-174 MHz" or "136-174 MHz, 400-480 MHz", as the comparison names a model.
std::string BandsOf(const RadioImage& image) {
    return BandIdentText(image.GetBandIdent());
}

}  // namespace

std::vector<LimitFinding> CheckWriteLimits(const RadioImage& image) {
    std::vector<LimitFinding> findings;
    for (int n = 1; n <= kChannelCount; ++n) {
        CheckRecord(image, n, &findings);
    }
    CheckRecord(image, kVfoA, &findings);
    CheckRecord(image, kVfoB, &findings);
    return findings;
}

std::string DescribeLimitFinding(const LimitFinding& finding, const RadioImage& image,
                                 const DiffWords& words) {
    Difference place;
    // The place is described as a Difference, so that DescribePlace words it as it does for an
    // image comparison.
    place.area = finding.index == kVfoA || finding.index == kVfoB ? Difference::Area::Vfo
                                                                  : Difference::Area::Channel;
    place.index = finding.index;
    place.field = finding.transmit ? "tx_freq" : "rx_freq";
    std::string reason;
    switch (finding.fault) {
        case LimitFault::BelowLow:
            reason = ErrorText(
                Error(ErrorCode::Invalid, "IDS_LIMIT_BELOW", "below %1", {image.GetLimitText(0)}));
            break;
        case LimitFault::AboveHigh:
            reason = ErrorText(
                Error(ErrorCode::Invalid, "IDS_LIMIT_ABOVE", "above %1", {image.GetLimitText(1)}));
            break;
        case LimitFault::InGap:
            reason = ErrorText(
                Error(ErrorCode::Invalid, "IDS_LIMIT_GAP", "between the bands (%1 to %2)",
                      {FormatFrequency(image.GapLow()), FormatFrequency(image.GapHigh())}));
            break;
        case LimitFault::NotAFrequency:
            // Returns at once, since the stored 0 must not be printed as a frequency.
            return DescribePlace(place, words) + ": " +
                   ErrorText(Error(ErrorCode::BadContent, "IDS_LIMIT_NOTFREQ",
                                   "its bytes are no frequency"));
    }
    return DescribePlace(place, words) + " " + FrequencyText(finding.frequency) + ": " + reason;
}

Error LimitsError(const std::vector<LimitFinding>& findings, const RadioImage& image,
                  const DiffWords& words) {
    std::string list;
    // With 23 findings, 20 are listed, the last line says "and 3 more", and the message still
    // opens with the full count of 23.
    for (size_t i = 0; i < findings.size() && i < kLimitFindingsNamed; ++i) {
        list += (i > 0 ? "\n" : "") + DescribeLimitFinding(findings[i], image, words);
    }
    if (findings.size() > kLimitFindingsNamed) {
        list += "\n" + ErrorText(Error(ErrorCode::Invalid, "IDS_LIMIT_MORE", "and %1 more",
                                       {std::to_string(findings.size() - kLimitFindingsNamed)}));
    }
    return Error(ErrorCode::Invalid, "IDS_ERR_WRITE_LIMITS",
                 "%1 frequencies of the file lie outside what its model (%2) can use:\n%3",
                 {std::to_string(findings.size()), BandsOf(image), list});
}

// Only the band identification is compared; limits and channel contents play no part.
bool SameModel(const RadioImage& radio, const RadioImage& file) {
    return radio.GetBandIdent() == file.GetBandIdent();
}

// Only builds the message and compares nothing, so the caller decides with SameModel first.
Error ModelChangeError(const RadioImage& radio, const RadioImage& file) {
    return Error(ErrorCode::Invalid, "IDS_ERR_WRITE_MODEL",
                 "the radio is a %1 model, the file is for %2: writing it changes the radio's "
                 "band identification",
                 {BandsOf(radio), BandsOf(file)});
}

}  // namespace tavrik
