// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/channel_set.h"

#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik::channel {
namespace {

// Puts single-cell edits onto channels by passing them to the channel rules, which do the writing
// to the image. Commit picks the rule for a field and reads either the text or the position of the
// value, by the kind of field. SetForChannels and ClearField both ask IsFieldEditable before they
// commit, so a closed field is left untouched. The image carries the state between steps:
// SetForChannels writes the source first and then works out the transmit frequencies of the others
// from it.
void Commit(RadioImage& image, int channel, Field field, const FieldValue& value) {
    switch (field) {
        case Field::RxFreq:
        case Field::TxFreq:
            CommitFrequency(image, channel, field == Field::RxFreq, value.text,
                            image.GetTransmitText(channel));
            break;
        case Field::RxTone:
        case Field::TxTone:
            CommitTone(image, channel, field == Field::RxTone, value.position);
            break;
        case Field::Bandwidth:
        case Field::Power:
            CommitChoice(image, channel,
                         field == Field::Bandwidth ? Choice::Bandwidth : Choice::Power,
                         value.position);
            break;
        case Field::Name:
            CommitName(image, channel, value.text);
            break;
    }
}

}  // namespace

bool IsFieldEditable(const RadioImage& image, int channel, Field field) {
    if (field == Field::RxFreq) {
        return true;
    }
    if (image.IsRxEmpty(channel)) {
        return false;
    }
    return field != Field::TxTone || !image.IsTxBlank(channel);
}

std::vector<int> SetForChannels(RadioImage& image, Field field, int source, const FieldValue& value,
                                bool commitSource, const std::vector<int>& channels) {
    std::vector<int> written;
    if (!IsFieldEditable(image, source, field)) {
        return written;
    }
    // The source goes first because TransmitLike below reads its offset and direction from the
    // image.
    if (commitSource) {
        Commit(image, source, field, value);
    }
    written.push_back(source);
    for (int channel : channels) {
        // IsFieldEditable accepts a receive frequency on an empty channel, so emptiness needs its
        // own test here, or spreading a frequency would program empty channels.
        if (channel == source || image.IsRxEmpty(channel) ||
            !IsFieldEditable(image, channel, field)) {
            continue;
        }
        // With a source receiving 145.00000 and transmitting 144.40000, a channel receiving
        // 146.00000 is given 145.40000, not the typed text.
        if (field == Field::TxFreq) {
            Commit(image, channel, field, {TransmitLike(image, source, channel), -1});
        } else {
            Commit(image, channel, field, value);
        }
        written.push_back(channel);
    }
    return written;
}

bool ClearField(RadioImage& image, int channel, Field field) {
    if (!IsFieldEditable(image, channel, field)) {
        return false;
    }
    switch (field) {
        case Field::RxFreq:
            if (image.IsRxEmpty(channel)) {
                return false;
            }
            break;
        case Field::TxFreq:
            if (image.IsTxBlank(channel)) {
                return false;
            }
            break;
        case Field::RxTone:
        case Field::TxTone:
            if (image.GetToneCode(channel, field == Field::RxTone) == 0) {
                return false;
            }
            Commit(image, channel, field, {{}, 0});
            return true;
        case Field::Bandwidth:
            if (image.GetWide(channel) != 0) {
                return false;
            }
            // The position must be given: the default of -1 counts as nothing chosen and
            // CommitChoice refuses it.
            Commit(image, channel, field, {{}, 1});
            return true;
        case Field::Power:
            if (image.GetHighPower(channel) != 0) {
                return false;
            }
            Commit(image, channel, field, {{}, 1});
            return true;
        case Field::Name:
            if (!IsNameChange(image, channel, "")) {
                return false;
            }
            break;
    }
    // Both frequencies and the name arrive here, where the empty text is what clears them.
    Commit(image, channel, field, {});
    return true;
}

}  // namespace tavrik::channel
