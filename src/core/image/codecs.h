// SPDX-License-Identifier: GPL-3.0-or-later
// Field codecs of the radio image: frequency BCD, tones, names.
// Free functions so that the document, the CSV codec and the tools share one rule each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/layout.h"

namespace tavrik {

constexpr int kToneCodeCount = 259;
constexpr int kCtcssCount = 50;
constexpr int kDcsCount = 104;
constexpr int kFmListSize = 431;  // 65.0 .. 108.0 MHz in 0.1 MHz steps

using ImageBytes = std::array<uint8_t, kImageSize>;
using HeaderBytes = std::array<uint8_t, kHeaderSize>;
using NameBytes = std::array<uint8_t, 4>;

// The four frequency limits of the current model, in 10 Hz units.
struct Limits {
    int32_t low = 10000000;
    int32_t high = 52000000;
    int32_t gapLow = 0;
    int32_t gapHigh = 0;
};

// "%03d.%05d" of value / 100000 and value % 100000.
std::string FormatFrequency(int32_t tenHz);

// The normalised text of TextToBcd step 2: the digits before its point are 10 Hz units.
// The first '.' or ',' of the text is its decimal mark.
std::string NormaliseFrequencyText(std::string_view text);

// Leading digits of the normalised text as a number of 10 Hz units (0 when none).
int32_t ParseFrequency(std::string_view text);

// Gap rule, then 6.25 kHz grid or 5 kHz rounding.
int32_t SnapFrequency(int32_t tenHz, const Limits& limits);

// Stores text into a 4-byte BCD field (byte 3 most significant); snapping for rxFreq.
void TextToBcd(std::string_view text, bool snap, const Limits& limits, uint8_t* field);

// Read-back form "%x%x.%x%02x%02x"; empty when byte 3 is above 0x99.
std::string BcdToText(const uint8_t* field);

// Tone byte plus polarity bit <-> ToneCode (0 off, 1..50 CTCSS, 51..154 DCS N, 155..258 DCS I).
int ToneCodeFromByte(uint8_t toneByte, bool polarityBit);
void ToneCodeToByte(int toneCode, uint8_t* toneByte, bool* polarityBit);

// List text of a ToneCode: "67.0" .. "254.1", "D023N" .. "D754N", "D023I" .. "D754I".
// Code 0 gives the empty text: callers show LookupText("IDS_OFF") there.
std::string_view ToneName(int toneCode);
const std::array<std::string_view, kCtcssCount>& CtcssTones();  // "67.0" ..
const std::array<std::string_view, kDcsCount>& DcsCodes();      // "023" ..

// Name alphabet: 0-9, '-', ' ', A-Z; lower case maps to upper case; first other char ends it.
NameBytes EncodeName(std::string_view text);
std::string DecodeName(const uint8_t* nameBytes);
bool IsNameChar(char c);

// FM list entry v: 65.0 MHz + v * 0.1 MHz, shown as "65M0" .. "108M0"; empty outside 0..430.
std::string FmListText(int index);

}  // namespace tavrik
