// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/channel_rules.h"

#include "image/radio_image.h"

namespace tavrik::channel {
// Applies edits of single table cells to a radio image, keeping the fields that depend on each
// other in step. A typed frequency is first held within the image's limits, stored, and read back
// in the form the image gives it; the transmit side is then kept as an offset and a direction
// relative to the receive frequency. Tone, choice and name edits are checked or encoded and stored
// directly.
std::string ClampToLimits(const RadioImage& image, std::string text) {
    const int range = image.CheckFrequency(text);
    if (range < 0) {
        return image.GetLimitText(0);
    }
    if (range > 0) {
        return image.GetLimitText(1);
    }
    return text;
}

void UpdateOffset(RadioImage& image, int channel, const std::string& rx, const std::string& tx) {
    // With both texts empty the offset is stored blank, not as zero.
    if (rx.empty() && tx.empty()) {
        image.SetShift(channel, 0);
        image.SetFreqText(channel, false, "");
        return;
    }
    image.SetTransmitOffset(channel, ParseFrequency(rx), ParseFrequency(tx));
}

void ClearChannel(RadioImage& image, int channel) {
    image.SetFreqText(channel, false, "");
    image.ResetRecordFields(channel);
}

void CommitFrequency(RadioImage& image, int channel, bool receiveColumn, const std::string& typed,
                     const std::string& shownTx) {
    // Taken before anything is stored: a channel without an offset is being programmed.
    const bool programming = image.IsOffsetEmpty(channel);
    const std::string text = ClampToLimits(image, typed);

    if (receiveColumn) {
        image.SetFreqText(channel, true, text);
        // Read back because the stored value may differ from the typed one, and the offset must
        // fit what is stored.
        const std::string rx = image.GetFreqText(channel, true);
        // The transmit frequency stays where it was; the offset follows the receive one.
        UpdateOffset(image, channel, rx, rx.empty() ? std::string() : shownTx);
        if (text.empty()) {
            ClearChannel(image, channel);
        }
        if (programming) {
            // A newly programmed channel is simplex.
            image.SetFreqText(channel, true, rx);
            image.SetFreqText(channel, false, FormatFrequency(0));
            // Equal frequencies make the offset zero. If rx is empty, this call instead blanks the
            // zero stored just above.
            UpdateOffset(image, channel, rx, rx);
        }
        return;
    }
    // The transmit frequency is snapped like a receive frequency, then only the offset and
    // the direction are kept.
    const std::string rx = image.GetFreqText(channel, true);
    // The receive field is borrowed to snap the text; rx must be put back before UpdateOffset
    // runs.
    image.SetFreqText(channel, true, text);
    const std::string tx = image.GetFreqText(channel, true);
    image.SetFreqText(channel, true, rx);
    UpdateOffset(image, channel, rx, tx);
    if (text.empty()) {
        // Receive-only: nothing is transmitted, so no transmit tone either.
        image.SetToneCode(channel, false, 0);
    }
}

std::string TransmitLike(const RadioImage& image, int source, int channel) {
    if (image.IsTxBlank(source)) {
        return {};
    }
    const int64_t rx = ParseFrequency(image.GetFreqText(channel, true));
    // The transmit field holds the offset, not a frequency: 145.0 MHz received with 0.6 MHz and
    // shift 2 gives 145.6 MHz.
    const int64_t offset = ParseFrequency(image.GetFreqText(source, false));
    int64_t tx = rx;
    if (image.GetShift(source) == 1) {
        tx = rx - offset;
    } else if (image.GetShift(source) == 2) {
        tx = rx + offset;
    }
    // An offset larger than the receive frequency would go below zero, so the result stops at 0.
    return FormatFrequency(static_cast<int32_t>(tx < 0 ? 0 : tx));
}

bool CommitTone(RadioImage& image, int channel, bool receive, int toneCode) {
    if (toneCode < 0 || toneCode >= kToneCodeCount) {
        return false;
    }
    image.SetToneCode(channel, receive, toneCode);
    return true;
}

bool CommitChoice(RadioImage& image, int channel, Choice choice, int position) {
    // A negative position, meaning no choice, leaves the image untouched. Others are stored as
    // they are, so the list must follow the image's own order.
    if (position < 0) {
        return false;
    }
    if (choice == Choice::Bandwidth) {
        image.SetWide(channel, position);
    } else {
        image.SetHighPower(channel, position);
    }
    return true;
}

bool IsNameChange(const RadioImage& image, int channel, std::string_view typed) {
    // Compares encoded bytes, so typed text that encodes to the stored name is no change.
    return EncodeName(typed) != image.GetName(channel);
}

void CommitName(RadioImage& image, int channel, std::string_view typed) {
    const NameBytes name = EncodeName(typed);
    image.SetName(channel, name);
    // Tests the encoded name, not the typed text, by the same rule as UpdateNamePresent.
    image.SetNamePresent(channel, DecodeName(name.data()).empty() ? 0 : 1);
}

}  // namespace tavrik::channel
