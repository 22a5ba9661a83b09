// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/radio_image.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>

#include "image/fields.h"

namespace tavrik {
namespace {

// Turns the packed bytes of a radio's memory image into frequency texts, tone codes and switches,
// and writes edits back in place. Most record methods reach their bytes through Record and test
// its pointer before use, while the option bytes and the tuning step go through the shared field
// table. The image bytes and the model's limits are the whole state, so the limits have to be set
// before LoadDefaults fills in frequencies. Setters do not refresh the derived bytes:
// UpdateImageIndexes recomputes them from the records and FM words as they stand when it is
// called.
constexpr char kMarker[] = "LISTENIN";
// In the 10 Hz units of the limits, 200 MHz is 200 * 100000.
constexpr int32_t k200MHz = 20000000;
// A preset below this list position is one the radio starts its FM scan from; the bound is
// the radio's, not the size of the list.
constexpr int kFirstPresetBound = 210;

int Bit(uint8_t byte, uint8_t mask) {
    return (byte & mask) ? 1 : 0;
}

// Any non-zero value of on sets the bit, and the other bits of the byte keep their value, which
// matters because several fields share the flags byte.
void PutBit(uint8_t& byte, uint8_t mask, int on) {
    byte = static_cast<uint8_t>(on ? (byte | mask) : (byte & ~mask));
}

// Offset of a GetWordBE word, or -1 when the word would not lie inside the image.
int WordOffset(int base, int index) {
    // Indexes count from 1: index 1 gives base itself and index 3 gives base + 4. The sum is
    // formed in 64 bits so that extreme arguments cannot overflow before the range test.
    const int64_t at = static_cast<int64_t>(base) - 2 + 2 * static_cast<int64_t>(index);
    // A word takes two bytes, so the last offset allowed is kImageSize - 2; one further and the
    // low byte would lie past the end.
    return (at < 0 || at > kImageSize - 2) ? -1 : static_cast<int>(at);
}

// The channel table's reading of a frequency text: the digits without the point.
int64_t DigitsWithoutPoint(const std::string& text) {
    // Dropping the point gives 10 Hz units only when the text has five decimals: "145.60000"
    // becomes 14560000. Reading stops at the first other character, so a text that begins with one
    // gives 0.
    int64_t value = 0;
    for (char c : text) {
        if (c == '.') {
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char is needed because std::tolower is undefined for
               // negative values other than EOF, which a plain char may hold.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Each direction has its own inversion bit in the one flags byte, so receive and transmit tones
// can be inverted independently.
uint8_t InvertedBit(bool receive) {
    return receive ? kRxInvertedBit : kTxInvertedBit;
}

}  // namespace

const uint8_t* RadioImage::Record(int index) const {
    assert(IsRecord(index) && "record index outside the image");
    return IsRecord(index) ? m_bytes.data() + RecordOffset(index) : nullptr;
}

uint8_t* RadioImage::Record(int index) {
    assert(IsRecord(index) && "record index outside the image");
    return IsRecord(index) ? m_bytes.data() + RecordOffset(index) : nullptr;
}

RecordBytes RadioImage::GetRecord(int index) const {
    RecordBytes record;
    // Filled before the copy so that a refused index gives a record whose frequency fields read as
    // empty.
    record.fill(0xFF);
    if (const uint8_t* r = Record(index)) {
        std::memcpy(record.data(), r, kRecordSize);
    }
    return record;
}

void RadioImage::SetRecord(int index, const RecordBytes& record) {
    if (uint8_t* r = Record(index)) {
        std::memcpy(r, record.data(), kRecordSize);
    }
}

// ---- Record fields. The neutral value of a refused read is that of an empty record.

bool RadioImage::IsRxEmpty(int index) const {
    const uint8_t* r = Record(index);
    // Two BCD digits reach at most 0x99, so a larger value in the fourth byte, such as the 0xFF of
    // an emptied field, marks the field as empty. The other three bytes are not examined.
    return !r || r[kRxFreqByte + 3] > 0x99;
}

bool RadioImage::IsOffsetEmpty(int index) const {
    const uint8_t* r = Record(index);
    return !r || r[kOffsetByte + 3] > 0x99;
}

bool RadioImage::IsTxBlank(int index) const {
    const uint8_t* r = Record(index);
    // The order of the two tests matters: IsRxEmpty is true for a refused index, so memcmp is not
    // reached with a null record. A transmit side counts as blank when the offset field repeats
    // the receive field byte for byte.
    return IsRxEmpty(index) || std::memcmp(r + kRxFreqByte, r + kOffsetByte, kFreqFieldSize) == 0;
}

std::string RadioImage::GetFreqText(int index, bool receive) const {
    const uint8_t* r = Record(index);
    return r ? BcdToText(r + (receive ? kRxFreqByte : kOffsetByte)) : std::string();
}

void RadioImage::SetFreqText(int index, bool receive, std::string_view text) {
    if (uint8_t* r = Record(index)) {
        // The receive flag is passed on as well as choosing the field, since the limits apply to a
        // receive frequency and not to an offset.
        TextToBcd(text, receive, m_limits, r + (receive ? kRxFreqByte : kOffsetByte));
    }
}

std::string RadioImage::GetLimitText(int which) const {
    return FormatFrequency(which <= 0 ? m_limits.low : m_limits.high);
}

// Returns 1 above the upper limit, -1 below the lower one and 0 otherwise; both limits themselves
// are accepted, and so is an empty text. With an upper limit of 17399500, a frequency of 17400000
// gives 1. The gap of a two-band model is not consulted.
int RadioImage::CheckFrequency(std::string_view text) const {
    if (text.empty()) {
        return 0;
    }
    const int32_t v = ParseFrequency(text);
    if (v > m_limits.high) {
        return 1;
    }
    return v < m_limits.low ? -1 : 0;
}

int RadioImage::GetToneCode(int index, bool receive) const {
    const uint8_t* r = Record(index);
    if (!r) {
        return 0;
    }
    // The tone byte alone does not give the code; the inversion bit from the flags byte is needed
    // with it.
    return ToneCodeFromByte(r[receive ? kRxToneByte : kTxToneByte],
                            Bit(r[kFlagsByte], InvertedBit(receive)));
}

void RadioImage::SetToneCode(int index, bool receive, int toneCode) {
    uint8_t* r = Record(index);
    if (!r) {
        return;
    }
    bool inverted = false;
    ToneCodeToByte(toneCode, &r[receive ? kRxToneByte : kTxToneByte], &inverted);
    // Written for both outcomes, so an inversion left by the previous tone is cleared when the new
    // code is not inverted.
    PutBit(r[kFlagsByte], InvertedBit(receive), inverted);
}

bool RadioImage::IsDcsInverted(int index, bool receive) const {
    const uint8_t* r = Record(index);
    return r && Bit(r[kFlagsByte], InvertedBit(receive));
}

void RadioImage::SetDcsInverted(int index, bool receive, int on) {
    if (uint8_t* r = Record(index)) {
        PutBit(r[kFlagsByte], InvertedBit(receive), on);
    }
}

int RadioImage::GetShift(int index) const {
    const uint8_t* r = Record(index);
    const int d = r ? r[kFlagsByte] & kShiftMask : 0;
    // The two direction bits can hold 3, which is no direction; it reads as 0, while the stored
    // bits stay as they are.
    return d == 3 ? 0 : d;
}

void RadioImage::SetShift(int index, int direction) {
    if (uint8_t* r = Record(index)) {
        uint8_t& flags = r[kFlagsByte];
        // Only the direction bits are replaced; the mask also keeps a larger argument from
        // spilling into the neighbouring flags.
        flags = static_cast<uint8_t>((flags & ~kShiftMask) | (direction & kShiftMask));
    }
}

int RadioImage::GetWide(int index) const {
    const uint8_t* r = Record(index);
    return r ? Bit(r[kFlagsByte], kWideBit) : 0;
}

void RadioImage::SetWide(int index, int on) {
    if (uint8_t* r = Record(index)) {
        PutBit(r[kFlagsByte], kWideBit, on);
    }
}

int RadioImage::GetHighPower(int index) const {
    const uint8_t* r = Record(index);
    return r ? Bit(r[kFlagsByte], kHighPowerBit) : 0;
}

void RadioImage::SetHighPower(int index, int on) {
    if (uint8_t* r = Record(index)) {
        PutBit(r[kFlagsByte], kHighPowerBit, on);
    }
}

NameBytes RadioImage::GetName(int index) const {
    const uint8_t* r = Record(index);
    if (!r) {
        return {0xFF, 0xFF, 0xFF, 0xFF};
    }
    r += kNameByte;
    return {r[0], r[1], r[2], r[3]};
}

void RadioImage::SetName(int index, const NameBytes& name) {
    if (uint8_t* r = Record(index)) {
        // The name-present bit is not touched here; it has its own setter, SetNamePresent.
        std::memcpy(r + kNameByte, name.data(), name.size());
    }
}

int RadioImage::GetNamePresent(int index) const {
    const uint8_t* r = Record(index);
    return r ? Bit(r[kFlagsByte], kNamePresentBit) : 0;
}

void RadioImage::SetNamePresent(int index, int on) {
    if (uint8_t* r = Record(index)) {
        PutBit(r[kFlagsByte], kNamePresentBit, on);
    }
}

int RadioImage::GetStep(int index) const {
    assert(IsRecord(index) && "record index outside the image");
    return fields::Get(*this, index, fields::Vfo("step"));
}

void RadioImage::SetStep(int index, int value) {
    assert(IsRecord(index) && "record index outside the image");
    fields::Set(*this, index, fields::Vfo("step"), value);
}

void RadioImage::ResetRecordFields(int index) {
    if (uint8_t* r = Record(index)) {
        r[kRxToneByte] = 0;
        r[kTxToneByte] = 0;
        // Replaces the whole flags byte, so direction, inversion, width, power and the
        // name-present bit all return to their cleared state together.
        r[kFlagsByte] = kClearedFlags;
        std::memset(r + kNameByte, 0xFF, kNameSize);
    }
}

// The record holds a direction and a positive difference instead of a transmit frequency. For rx
// 14560000 and tx 14500000 it stores direction 1 and offset 60000; GetTransmitText reverses this.
// The receive field is not written, so rx must match what the record holds.
void RadioImage::SetTransmitOffset(int index, int32_t rx, int32_t tx) {
    int direction = 0;
    int32_t offset = 0;
    if (rx > tx) {
        direction = 1;
        offset = rx - tx;
    } else if (rx < tx) {
        direction = 2;
        offset = tx - rx;
    }
    SetShift(index, direction);
    SetFreqText(index, false, FormatFrequency(offset));
}

std::string RadioImage::GetTransmitText(int index) const {
    const std::string rx = GetFreqText(index, true);
    const std::string offset = GetFreqText(index, false);
    // Equal texts mean receive-only, the text counterpart of IsTxBlank; two empty fields also end
    // here, before any arithmetic.
    if (EqualNoCase(rx, offset)) {
        return {};
    }
    const int64_t r = DigitsWithoutPoint(rx);
    const int64_t o = DigitsWithoutPoint(offset);
    switch (GetShift(index)) {
        case 1:
            // For "145.60000" with offset "0.60000" this is 14560000 - 60000 = 14500000.
            return FormatFrequency(static_cast<int32_t>(r - o));
        case 2:
            return FormatFrequency(static_cast<int32_t>(r + o));
        default:
            // Without a direction the radio transmits on the receive frequency, whatever offset is
            // stored.
            return rx;
    }
}

// ---- Option bytes: each one as its row of the field table reads and writes it.

int RadioImage::GetSquelch() const {
    // The text picks the row of the field table, so the getter and setter of an option must pass
    // the same one.
    return fields::Get(*this, fields::Option("squelch"));
}
void RadioImage::SetSquelch(int value) {
    fields::Set(*this, fields::Option("squelch"), value);
}
int RadioImage::GetVox() const {
    return fields::Get(*this, fields::Option("vox"));
}
void RadioImage::SetVox(int value) {
    fields::Set(*this, fields::Option("vox"), value);
}
int RadioImage::GetTxLimit() const {
    return fields::Get(*this, fields::Option("tx_limit"));
}
void RadioImage::SetTxLimit(int value) {
    fields::Set(*this, fields::Option("tx_limit"), value);
}
int RadioImage::GetChannelFlag() const {
    return fields::Get(*this, fields::Option("channel_flag"));
}
void RadioImage::SetChannelFlag(int on) {
    fields::Set(*this, fields::Option("channel_flag"), on);
}
int RadioImage::GetBusyLock() const {
    return fields::Get(*this, fields::Option("busy_lock"));
}
void RadioImage::SetBusyLock(int on) {
    fields::Set(*this, fields::Option("busy_lock"), on);
}
int RadioImage::GetKeyBeep() const {
    return fields::Get(*this, fields::Option("key_beep"));
}
void RadioImage::SetKeyBeep(int on) {
    fields::Set(*this, fields::Option("key_beep"), on);
}
int RadioImage::GetShowChannel() const {
    return fields::Get(*this, fields::Option("show_channel"));
}
void RadioImage::SetShowChannel(int on) {
    fields::Set(*this, fields::Option("show_channel"), on);
}
int RadioImage::GetPowerSave() const {
    return fields::Get(*this, fields::Option("power_save"));
}
void RadioImage::SetPowerSave(int on) {
    fields::Set(*this, fields::Option("power_save"), on);
}
int RadioImage::GetPriorityScan() const {
    return fields::Get(*this, fields::Option("priority_scan"));
}
void RadioImage::SetPriorityScan(int on) {
    fields::Set(*this, fields::Option("priority_scan"), on);
}
int RadioImage::GetScanMode() const {
    return fields::Get(*this, fields::Option("scan_mode"));
}
void RadioImage::SetScanMode(int on) {
    fields::Set(*this, fields::Option("scan_mode"), on);
}
int RadioImage::GetBackLight() const {
    return fields::Get(*this, fields::Option("back_light"));
}
void RadioImage::SetBackLight(int value) {
    fields::Set(*this, fields::Option("back_light"), value);
}
int RadioImage::GetPriorityChannel() const {
    return fields::Get(*this, fields::Option("priority_channel"));
}
void RadioImage::SetPriorityChannel(int value) {
    fields::Set(*this, fields::Option("priority_channel"), value);
}

int RadioImage::GetWordBE(int base, int index) const {
    const int at = WordOffset(base, index);
    if (at < 0) {
        return 0xFFFF;
    }
    // The high byte comes first: 0x01 followed by 0x2C reads as 300.
    return m_bytes[at] << 8 | m_bytes[at + 1];
}

void RadioImage::SetWordBE(int base, int index, int value) {
    const int at = WordOffset(base, index);
    if (at < 0) {
        return;
    }
    // A value above 0xFFFF loses its upper bits in the cast: 0x12345 is stored as 0x23, 0x45.
    m_bytes[at] = static_cast<uint8_t>(value / 256);
    m_bytes[at + 1] = static_cast<uint8_t>(value % 256);
}

// ---- Band edges and whole-image rules

BandIdentBytes RadioImage::GetBandIdent() const {
    BandIdentBytes bytes;
    std::memcpy(bytes.data(), &m_bytes[kBandIdentAt], kBandIdentSize);
    return bytes;
}

void RadioImage::SetBandIdent(int at, const uint8_t* bytes, int size) {
    // Both ends are tested, so a 4-byte write may start at either half but an 8-byte one only at
    // kBandIdentAt. In a release build a range that does not fit is ignored.
    const bool inside =
        at >= kBandIdentAt && size >= 0 && at + size <= kBandIdentAt + kBandIdentSize;
    assert(inside && "outside the band identification");
    if (inside) {
        std::memcpy(&m_bytes[at], bytes, static_cast<size_t>(size));
    }
}

void RadioImage::UpdateImageIndexes() {
    std::memcpy(&m_bytes[kMarkerAt], kMarker, kMarkerSize);

    bool found = false;
    for (int n = 1; n <= kChannelCount; ++n) {
        const bool used = !IsRxEmpty(n);
        // Channel 10 is bit 1 of the second byte: 9 / 8 = 1 and 9 % 8 = 1. The bit is written for
        // unused channels too, which clears those emptied since the last call.
        PutBit(m_bytes[kChannelBitmapAt + (n - 1) / 8], static_cast<uint8_t>(1u << ((n - 1) % 8)),
               used);
        if (!found) {
            // Holds the zero-based number of the first used channel. With channels 3 and 7 in use
            // it is written as 0, 0, then 2, and found keeps channel 7 from replacing it. With no
            // channel in use it stays 0.
            m_bytes[kFirstChannelAt] = static_cast<uint8_t>(used ? n - 1 : 0);
            found = used;
        }
    }

    for (int k = 1; k <= kFmPresetCount; ++k) {
        // A blank word reads as 0xFFFF and is therefore passed over. The first preset below the
        // bound is stored zero-based and ends the search; if there is none, the byte is left at 0.
        if (GetWordBE(kFmPresetBase, k) < kFirstPresetBound) {
            m_bytes[kFirstPresetAt] = static_cast<uint8_t>(k - 1);
            break;
        }
        m_bytes[kFirstPresetAt] = 0;
    }
}

void RadioImage::LoadDefaults() {
    // Shared by channels and VFOs. It returns the record pointer so that each caller can treat the
    // remaining bytes its own way, and it does not test for null, so it is only for indexes inside
    // the image.
    const auto emptyFields = [this](int index) {
        uint8_t* r = Record(index);
        std::memset(r + kRxFreqByte, 0xFF, kFreqFieldSize);
        r[kRxToneByte] = 0;
        std::memset(r + kOffsetByte, 0xFF, kFreqFieldSize);
        r[kTxToneByte] = 0;
        r[kFlagsByte] = kClearedFlags;
        return r;
    };
    for (int n = 1; n <= kChannelCount; ++n) {
        uint8_t* r = emptyFields(n);
        std::memset(r + kNameByte, 0xFF, kNameSize);  // the step byte is left as it is
    }
    for (int vfo : {kVfoB, kVfoA}) {
        uint8_t* r = emptyFields(vfo);
        r[kStepByte] = 0;  // a VFO has no name: bytes 12 to 15 are left as they are
    }

    // These stores must follow the emptying above, which would otherwise erase them.
    const std::string low = GetLimitText(0);
    const std::string noOffset = FormatFrequency(0);
    SetFreqText(1, true, low);
    SetFreqText(1, false, noOffset);
    auto setVfo = [&](int vfo, const std::string& freq) {
        SetFreqText(vfo, true, freq);
        SetFreqText(vfo, false, noOffset);
    };
    // On a two-band model VFO A starts at the lower edge of the first band and VFO B at that of
    // the second, which is the upper end of the gap. A one-band model fills only the VFO of its
    // band, A below 200 MHz and B from there up; the other stays empty.
    if (IsTwoBand()) {
        setVfo(kVfoA, low);
        setVfo(kVfoB, FormatFrequency(m_limits.gapHigh));
    } else if (m_limits.low < k200MHz) {
        setVfo(kVfoA, low);
    } else {
        setVfo(kVfoB, low);
    }

    std::memcpy(&m_bytes[kMarkerAt], kMarker, kMarkerSize);
    m_bytes[kResetPairAt] = 0x76;
    m_bytes[kResetPairAt + 1] = 0x95;
    m_bytes[kSquelchAt] = 5;
    m_bytes[kVoxAt] = 5;
    m_bytes[kTxLimitAt] = 6;                                            // 180 s
    // This byte and the next are assigned whole, so every other option bit they hold is cleared.
    m_bytes[kOptionsAAt] = kPowerSaveBit;                               // power save alone
    m_bytes[kOptionsBAt] = kPriorityScanBit | (1u << kBackLightShift);  // back light 1
    m_bytes[kResetByteAt] = 5;
}

}  // namespace tavrik
