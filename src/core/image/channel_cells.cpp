/*
 * Turns one channel of a RadioImage into display texts and read-only flags, and keeps the
 * name-present bit in step with the stored name. GetChannelCells only reads the image;
 * UpdateNamePresent is the separate step that changes it. Both take the switch character that
 * ReadNameSwitch delivers.
 */
#include "image/channel_cells.h"

#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

std::string ToneCellText(const RadioImage& doc, int channel, bool receive) {
    const int code = doc.GetToneCode(channel, receive);
    return code == 0 ? LookupText("IDS_OFF") : std::string(ToneName(code));
}

}  // namespace

ChannelCells GetChannelCells(const RadioImage& doc, int channel, char nameSwitch) {
    ChannelCells cells;
    cells.text[0] = std::to_string(channel);
    cells.readOnly[0] = true;
    cells.nameColumnOff = nameSwitch == '0';

    if (doc.IsRxEmpty(channel)) {
        // Only the receive frequency can be typed in: that is how a channel is programmed.
        for (int c = 2; c < 8; ++c) {
            cells.readOnly[c] = true;
        }
        return cells;
    }

    const bool receiveOnly = doc.IsTxBlank(channel);
    // Only the transmit tone is locked on a receive-only channel; the transmit cell stays open so
    // that a frequency can be typed there again.
    cells.readOnly[4] = receiveOnly;
    cells.readOnly[7] = cells.nameColumnOff;

    cells.text[1] = doc.GetFreqText(channel, true);
    cells.text[2] = ToneCellText(doc, channel, true);
    cells.text[3] = doc.GetTransmitText(channel);
    if (!receiveOnly) {
        cells.text[4] = ToneCellText(doc, channel, false);
    }
    cells.text[5] = LookupText(doc.GetWide(channel) ? "IDS_WIDE" : "IDS_NARROW");
    cells.text[6] = LookupText(doc.GetHighPower(channel) ? "IDS_HIGH" : "IDS_LOW");
    if (nameSwitch == '1') {
        cells.text[7] = DecodeName(doc.GetName(channel).data());
    }
    return cells;
}

bool UpdateNamePresent(RadioImage& image, int channel, char nameSwitch) {
    if (channel < 1 || channel > kChannelCount || nameSwitch != '1' || image.IsRxEmpty(channel)) {
        return false;
    }
    // The bit is read back after the store, so the result tells whether the image really changed.
    const int before = image.GetNamePresent(channel);
    image.SetNamePresent(channel, !DecodeName(image.GetName(channel).data()).empty());
    return image.GetNamePresent(channel) != before;
}

char ReadNameSwitch(const std::string& settingsPath) {
    std::string value;
    // A missing key yields the default "1"; an empty value delivers 0 bytes and ends up as '1'
    // too.
    if (profile::ReadString("setup", "name", "1", &value, 8, settingsPath) == 0 || value.empty()) {
        return '1';
    }
    return value[0];
}

}  // namespace tavrik
