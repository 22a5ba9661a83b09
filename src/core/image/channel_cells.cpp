// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/channel_cells.h"

#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/channel_columns.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

// Turns one channel of a radio image into the texts and read-only marks of its table row, and
// keeps the image's name-present bit in step with the stored name. An empty channel gets just its
// number and an open receive frequency cell. The name switch, read by ReadNameSwitch, decides
// whether names are shown and whether that bit may be touched.
std::string ToneCellText(const RadioImage& doc, int channel, bool receive) {
    const int code = doc.GetToneCode(channel, receive);
    return code == 0 ? LookupText("IDS_OFF") : std::string(ToneName(code));
}

}  // namespace

ChannelCells GetChannelCells(const RadioImage& doc, int channel, char nameSwitch) {
    ChannelCells cells;
    cells.text[columns::kNumber] = std::to_string(channel);
    cells.readOnly[columns::kNumber] = true;
    // Set before the early return, so that empty rows carry it too.
    cells.nameColumnOff = nameSwitch == '0';

    if (doc.IsRxEmpty(channel)) {
        // Only the receive frequency can be typed in: that is how a channel is programmed.
        for (int c = columns::kRxTone; c < columns::kCount; ++c) {
            cells.readOnly[c] = true;
        }
        return cells;
    }

    // The transmit tone is locked and left blank, but the transmit frequency stays open so that
    // one can be entered.
    const bool receiveOnly = doc.IsTxBlank(channel);
    cells.readOnly[columns::kTxTone] = receiveOnly;
    cells.readOnly[columns::kName] = cells.nameColumnOff;

    cells.text[columns::kRxFreq] = doc.GetFreqText(channel, true);
    cells.text[columns::kRxTone] = ToneCellText(doc, channel, true);
    cells.text[columns::kTxFreq] = doc.GetTransmitText(channel);
    if (!receiveOnly) {
        cells.text[columns::kTxTone] = ToneCellText(doc, channel, false);
    }
    cells.text[columns::kBandwidth] = LookupText(doc.GetWide(channel) ? "IDS_WIDE" : "IDS_NARROW");
    cells.text[columns::kPower] = LookupText(doc.GetHighPower(channel) ? "IDS_HIGH" : "IDS_LOW");
    if (nameSwitch == '1') {
        cells.text[columns::kName] = DecodeName(doc.GetName(channel).data());
    }
    return cells;
}

bool UpdateNamePresent(RadioImage& image, int channel, char nameSwitch) {
    if (channel < 1 || channel > kChannelCount || nameSwitch != '1' || image.IsRxEmpty(channel)) {
        return false;
    }
    const int before = image.GetNamePresent(channel);
    // Judged by the decoded text, so stored bytes that decode to nothing count as no name.
    image.SetNamePresent(channel, !DecodeName(image.GetName(channel).data()).empty());
    return image.GetNamePresent(channel) != before;
}

char ReadNameSwitch(const std::string& settingsPath) {
    std::string value;
    // An empty value also means '1', which keeps value[0] below valid.
    if (profile::ReadString("setup", "name", "1", &value, 8, settingsPath) == 0 || value.empty()) {
        return '1';
    }
    return value[0];
}

}  // namespace tavrik
