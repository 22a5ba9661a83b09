// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/vfo_rules.h"

#include <strings.h>
#include <cstdio>

#include "image/codecs.h"

namespace tavrik::vfo {
namespace {

constexpr int32_t k200MHz = 20000000;

// Nearest multiple of 5 kHz; an exact half rounds down.
int32_t Round5k(int32_t v) {
    const int32_t q = v / 500;
    const int32_t up = 500 * (q + 1);
    return v % 500 > up - v ? up : 500 * q;
}

// "%.5f" of a signed count of 10 Hz units, without going through floating point.
std::string FormatMHz(int64_t tenHz) {
    const bool negative = tenHz < 0;
    const int64_t m = negative ? -tenHz : tenHz;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%lld.%05lld", negative ? "-" : "",
                  static_cast<long long>(m / 100000), static_cast<long long>(m % 100000));
    return buf;
}

}  // namespace

std::string StepRound(int32_t tenHz, int stepIndex) {
    const int32_t grid = ((tenHz + 75) / 625) * 625;
    const bool fineStep = stepIndex == 1 || stepIndex == 3;
    if (fineStep && grid / 100 == tenHz / 100) {
        return FormatFrequency(grid);
    }
    return FormatFrequency(Round5k(tenHz));
}

std::optional<std::string> LeaveText(const RadioImage& image, int record, const std::string& text) {
    const bool isA = record == kVfoA;
    if (image.GapLow() != 0) {
        // Two bands: VFO A lives in band 1, VFO B in band 2 (or the gap above band 1).
        const int32_t v = ParseFrequency(text);
        if (isA && (text.empty() || v > image.GapLow())) {
            return FormatFrequency(image.LowLimit());
        }
        if (!isA && (text.empty() || v < image.GapLow())) {
            return FormatFrequency(image.GapHigh());
        }
        return text;
    }
    // One band: it is VFO A's when below 200 MHz, VFO B's otherwise.
    const bool lowBand = image.LowLimit() < k200MHz;
    if (isA != lowBand) {
        return std::nullopt;
    }
    return text.empty() ? FormatFrequency(image.LowLimit()) : text;
}

void CommitVfo(RadioImage& image, int record, std::string rx, std::string tx) {
    if (rx.empty()) {
        // Without this the receive field would be stored as 0 MHz, outside every band.
        rx = LeaveText(image, record, rx).value_or(image.GetLimitText(0));
    }
    for (std::string* text : {&rx, &tx}) {
        const int range = image.CheckFrequency(*text);
        if (range == 1) {
            *text = image.GetLimitText(1);
        } else if (range == -1) {
            *text = image.GetLimitText(0);
        }
    }
    const Limits limits = image.GetLimits();
    const int step = image.GetStep(record);
    tx = StepRound(SnapFrequency(ParseFrequency(tx), limits), step);
    rx = StepRound(SnapFrequency(ParseFrequency(rx), limits), step);
    image.SetFreqText(record, true, rx);
    rx = image.GetFreqText(record, true);

    image.SetTransmitOffset(record, ParseFrequency(rx), ParseFrequency(tx));
}

VfoTexts ShowVfo(const RadioImage& image, int record) {
    VfoTexts texts;
    texts.rx = image.GetFreqText(record, true);
    const std::string offset = image.GetFreqText(record, false);
    if (strcasecmp(texts.rx.c_str(), offset.c_str()) == 0) {
        return texts;  // receive only, or both fields empty
    }
    const int64_t rx = ParseFrequency(texts.rx);
    const int64_t off = ParseFrequency(offset);
    switch (image.GetShift(record)) {
        case 1:
            texts.tx = FormatMHz(rx - off);
            break;
        case 2:
            texts.tx = FormatMHz(rx + off);
            break;
        default:
            texts.tx = texts.rx;
            break;
    }
    return texts;
}

}  // namespace tavrik::vfo
