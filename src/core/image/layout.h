// SPDX-License-Identifier: GPL-3.0-or-later
// Where each field lives in the 4096-byte radio image: record geometry, the bytes and bits
// of a channel record, and the offsets of everything outside the records. Every access to
// the image names its place through these constants.
#pragma once

#include <cstdint>

namespace tavrik {

// ---- Geometry
constexpr int kImageSize = 4096;
constexpr int kHeaderSize = 48;
constexpr int kFileSize = kHeaderSize + kImageSize;  // 4144
constexpr int kRadioBytes = 2048;                    // what travels to and from the radio
constexpr int kRecordSize = 16;
constexpr int kRecordCount = kImageSize / kRecordSize;
constexpr int kChannelCount = 99;
constexpr int kVfoB = 121;  // record index of VFO B
constexpr int kVfoA = 122;  // record index of VFO A

constexpr int RecordOffset(int index) {
    return kRecordSize * index;
}

// ---- Bytes of a record (channels and both VFOs share the layout)
constexpr int kRxFreqByte = 0;  // 4 bytes BCD
constexpr int kRxToneByte = 4;
constexpr int kOffsetByte = 5;  // 4 bytes BCD
constexpr int kTxToneByte = 9;
constexpr int kFlagsByte = 10;
constexpr int kStepByte = 11;  // VFO records only
constexpr int kNameByte = 12;  // 4 bytes, channel records only
constexpr int kFreqFieldSize = 4;
constexpr int kNameSize = 4;

// ---- Bits of the flags byte
constexpr uint8_t kShiftMask = 0x03;
constexpr uint8_t kRxInvertedBit = 0x08;
constexpr uint8_t kNamePresentBit = 0x10;
constexpr uint8_t kTxInvertedBit = 0x20;
constexpr uint8_t kWideBit = 0x40;
constexpr uint8_t kHighPowerBit = 0x80;
// Wide, high power, no offset direction, normal polarity, no name: an emptied record.
constexpr uint8_t kClearedFlags = kWideBit | kHighPowerBit;

// ---- Offsets outside the records
constexpr int kBandIdentAt = 0x780;  // 8 bytes: band below 200 MHz, then band at or above
constexpr int kBandIdentSize = 8;
constexpr int kUpperBandIdentAt = kBandIdentAt + 4;
constexpr int kMarkerAt = 0x7B0;  // 8 ASCII characters
constexpr int kMarkerSize = 8;
// Two bytes and one byte the radio expects to hold fixed values after a reset to defaults;
// the program never reads them.
constexpr int kResetPairAt = 0x7C0;
constexpr int kResetByteAt = 0x7CB;
constexpr int kSquelchAt = 0x7C2;
constexpr int kVoxAt = 0x7C3;
constexpr int kTxLimitAt = 0x7C4;
constexpr int kOptionsAAt = 0x7C5;
constexpr int kOptionsBAt = 0x7C6;
constexpr int kFirstChannelAt = 0x7C7;  // derived
constexpr int kFirstPresetAt = 0x7C9;   // derived
constexpr int kPriorityChannelAt = 0x7CA;
constexpr int kFmFrequencyAt = 0x7CC;    // 16-bit big-endian list index
constexpr int kChannelBitmapAt = 0x7D0;  // 99 bits, derived
constexpr int kFmPresetsAt = 0x7E0;      // 15 16-bit big-endian list indexes
constexpr int kFmPresetCount = 15;

// Bases of the big-endian words as GetWordBE counts them: word k lies at base - 2 + 2 * k,
// so the FM frequency is word 1 of its base and preset k word k of its.
constexpr int kFmFrequencyBase = kFmFrequencyAt;  // 1996
constexpr int kFmPresetBase = kFmPresetsAt;       // 2016
static_assert(kFmFrequencyBase == 1996 && kFmPresetBase == 2016);

// ---- Bits of the option bytes
constexpr uint8_t kChannelFlagBit = 0x01;   // options A
constexpr uint8_t kBusyLockBit = 0x02;      // options A
constexpr uint8_t kKeyBeepBit = 0x08;       // options A
constexpr uint8_t kShowChannelBit = 0x10;   // options A
constexpr uint8_t kPowerSaveBit = 0x80;     // options A
constexpr uint8_t kPriorityScanBit = 0x08;  // options B
constexpr uint8_t kScanModeBit = 0x10;      // options B
constexpr int kBackLightShift = 6;          // options B, bits 6 and 7

}  // namespace tavrik
