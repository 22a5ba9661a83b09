// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/codecs.h"

#include <cstdio>
#include <limits>

namespace tavrik {
namespace {

// The low four bits of a character: ASCII digits give their values. Positions past the
// end of a short text count as a terminating NUL.
uint8_t Nibble(std::string_view text, size_t i) {
    // '7' is 0x37 and gives 7. Nothing tests for a digit, so the caller must pass digits in the
    // places it reads.
    return i < text.size() ? static_cast<uint8_t>(text[i]) & 0x0F : 0;
}

// Leading decimal digits as a number, saturated so that no input can overflow.
int64_t LeadingDigits(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so ten times it plus nine fits in 64 bits.
        if (value > std::numeric_limits<int32_t>::max()) {
            return std::numeric_limits<int32_t>::max();
        }
    }
    return value;
}

// The order is part of the image format: the entry at index i is tone code i + 1, so "67.0" is 1
// and "254.1" is 50. Moving an entry would change the meaning of stored tones.
constexpr std::array<std::string_view, kCtcssCount> kCtcss = {
    "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
    "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};

// Each entry serves two tone codes, 51 + i for normal and 155 + i for inverted polarity: "023" is
// 51 and 155, "754" is 154 and 258.
constexpr std::array<std::string_view, kDcsCount> kDcs = {
    "023", "025", "026", "031", "032", "036", "043", "047", "051", "053", "054", "065", "071",
    "072", "073", "074", "114", "115", "116", "122", "125", "131", "132", "134", "143", "145",
    "152", "155", "156", "162", "165", "172", "174", "205", "212", "223", "225", "226", "243",
    "244", "245", "246", "251", "252", "255", "261", "263", "265", "266", "271", "274", "306",
    "311", "315", "325", "331", "332", "343", "346", "351", "356", "364", "365", "371", "411",
    "412", "413", "423", "431", "432", "445", "446", "452", "454", "455", "462", "464", "465",
    "466", "503", "506", "516", "523", "526", "532", "546", "565", "606", "612", "624", "627",
    "631", "632", "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754"};

// Storage for the 259 list texts; index 0 (off) stays empty.
struct ToneNames {
    // ToneName hands out views into these strings, so they must stay unchanged once built.
    std::array<std::string, kToneCodeCount> names;
    ToneNames() {
        for (int i = 0; i < kCtcssCount; ++i) {
            names[1 + i] = std::string(kCtcss[i]);
        }
        for (int i = 0; i < kDcsCount; ++i) {
            const std::string code(kDcs[i]);
            names[1 + kCtcssCount + i] = "D" + code + "N";
            names[1 + kCtcssCount + kDcsCount + i] = "D" + code + "I";
        }
    }
};

}  // namespace

// 14652500 gives "146.52500". The value must not be negative, as the remainder would take the sign
// too and print it after the point.
std::string FormatFrequency(int32_t tenHz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d.%05d", tenHz / 100000, tenHz % 100000);
    return buf;
}

// Moves the decimal mark five places to the right, turning MHz into 10 Hz units: "146,525" becomes
// "14652500.000" and "146" becomes "14600000.".
std::string NormaliseFrequencyText(std::string_view text) {
    std::string s(text);
    // A comma is the decimal mark where the desktop writes one: 146,525 is 146.525 MHz,
    // not 146525 MHz clamped to the upper limit.
    size_t point = s.find_first_of(".,");
    if (point == std::string::npos) {
        point = s.size();
        s += ".00000";
    } else {
        s += "00000";
    }
    // The appended zeros guarantee five characters after the point.
    s.insert(point + 6, 1, '.');
    // The old mark is erased after the new one is inserted; the other way round, the position
    // point + 6 would be one too far.
    s.erase(point, 1);
    return s;
}

// The cast loses nothing because LeadingDigits stops at the 32-bit maximum. Decimals past the
// fifth lie behind the moved mark and are dropped.
int32_t ParseFrequency(std::string_view text) {
    return static_cast<int32_t>(LeadingDigits(NormaliseFrequencyText(text)));
}

int32_t SnapFrequency(int32_t tenHz, const Limits& limits) {
    // 64 bits leave room for the additions below when the input is near the 32-bit maximum.
    int64_t v = tenHz;
    // The gap applies when the limits lie on both sides of 200 MHz. Its two edges are themselves
    // allowed; a value strictly between them goes to the lower limit.
    if (limits.low < 20000000 && limits.high >= 20000000 && v > limits.gapLow &&
        v < limits.gapHigh) {
        v = limits.low;
    }
    // The 6.25 kHz grid point is taken if it shares the whole kHz of the value, so a frequency
    // typed without its last decimals is completed: 14653100 becomes 14653125.
    const int64_t a = ((v + 75) / 625) * 625;
    if (a / 100 == v / 100) {
        return static_cast<int32_t>(a);
    }
    const int64_t q = v / 500;
    const int64_t up = 500 * (q + 1);
    // Otherwise the nearer multiple of 5 kHz wins, and a tie goes down: 14653300 becomes 14653500,
    // 14653250 becomes 14653000.
    const int64_t result = (v % 500 > up - v) ? up : 500 * q;
    return static_cast<int32_t>(result);
}

void TextToBcd(std::string_view text, bool snap, const Limits& limits, uint8_t* field) {
    if (text.empty()) {
        // BcdToText reads this fill back as an empty text, since 0xFF is above 0x99.
        field[0] = field[1] = field[2] = field[3] = 0xFF;
        return;
    }
    std::string digits = NormaliseFrequencyText(text);
    if (snap) {
        const int32_t v = SnapFrequency(static_cast<int32_t>(LeadingDigits(digits)), limits);
        char buf[32];
        // Padding to eight digits keeps each digit in its place for a value below 100 MHz. The
        // loop reads eight characters, so the trailing letter is not stored.
        std::snprintf(buf, sizeof buf, "%08dL", v);
        digits = buf;
    }
    // "14652500" is stored as 0x14, 0x65, 0x25, 0x00 from byte 3 down to byte 0. Without snapping,
    // the text needs three digits before its mark to fill all eight places.
    for (int pair = 0; pair < 4; ++pair) {
        const uint8_t hi = Nibble(digits, 2 * pair);
        const uint8_t lo = Nibble(digits, 2 * pair + 1);
        field[3 - pair] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

std::string BcdToText(const uint8_t* field) {
    if (field[3] > 0x99) {
        return {};
    }
    char buf[32];
    // The point falls between the two halves of byte 2. Byte 3 is printed without padding, so a
    // frequency below 100 MHz has no leading zero: 0x06 with zeros after it reads "60.00000".
    std::snprintf(buf, sizeof buf, "%x%x.%x%02x%02x", field[3], field[2] >> 4, field[2] & 0x0F,
                  field[1], field[0]);
    return buf;
}

int ToneCodeFromByte(uint8_t toneByte, bool polarityBit) {
    if (toneByte <= kCtcssCount) {
        return toneByte;
    }
    if (toneByte <= kCtcssCount + kDcsCount) {
        // The polarity bit moves the code up by the length of the DCS list: byte 51 is D023N (51)
        // without it and D023I (155) with it.
        return polarityBit ? toneByte + kDcsCount : toneByte;
    }
    // 155 is the one byte above the DCS range that still names a code; the rest are off.
    return toneByte == 155 ? 155 : 0;
}

// Expects a code from 0 to 258. Code 155 is written as byte 51 with the bit set, so an image byte
// of 155 keeps its tone but changes its form when read and written back.
void ToneCodeToByte(int toneCode, uint8_t* toneByte, bool* polarityBit) {
    if (toneCode > kCtcssCount + kDcsCount) {
        *toneByte = static_cast<uint8_t>(toneCode - kDcsCount);
        *polarityBit = true;
    } else {
        *toneByte = static_cast<uint8_t>(toneCode);
        *polarityBit = false;
    }
}

std::string_view ToneName(int toneCode) {
    // Built at the first call and kept until the program ends, which keeps the returned views
    // valid.
    static const ToneNames table;
    if (toneCode <= 0 || toneCode >= kToneCodeCount) {
        return {};
    }
    return table.names[toneCode];
}

const std::array<std::string_view, kCtcssCount>& CtcssTones() {
    return kCtcss;
}
const std::array<std::string_view, kDcsCount>& DcsCodes() {
    return kDcs;
}

// Must accept the same characters as EncodeName, which ends the name at the first one it does not
// know.
bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ' ' || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

NameBytes EncodeName(std::string_view text) {
    // Unused places keep 0xFF, which ends the name in DecodeName. "Ab-1" fills all four with 12,
    // 13, 10, 1, while "A#B" stores 12 and then three times 0xFF.
    NameBytes bytes{0xFF, 0xFF, 0xFF, 0xFF};
    for (size_t i = 0; i < bytes.size() && i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            bytes[i] = static_cast<uint8_t>(c - '0');
        } else if (c == '-') {
            bytes[i] = 10;
        } else if (c == ' ') {
            bytes[i] = 11;
        } else if (c >= 'A' && c <= 'Z') {
            bytes[i] = static_cast<uint8_t>(12 + c - 'A');
        } else if (c >= 'a' && c <= 'z') {
            bytes[i] = static_cast<uint8_t>(12 + c - 'a');
        } else {
            break;
        }
    }
    return bytes;
}

// Needs four readable bytes. Spaces are kept, also at the end, and lower case comes back as upper
// case.
std::string DecodeName(const uint8_t* nameBytes) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = nameBytes[i];
        if (b <= 9) {
            name += static_cast<char>('0' + b);
        } else if (b == 10) {
            name += '-';
        } else if (b == 11) {
            name += ' ';
        } else if (b <= 37) {
            name += static_cast<char>('A' + b - 12);
        } else {
            break;
        }
    }
    return name;
}

std::string FmListText(int index) {
    if (index < 0 || index >= kFmListSize) {
        return {};
    }
    // Index 126 gives 65 + 12 and 6, so "77M6"; the last one, 430, gives "108M0".
    return std::to_string(65 + index / 10) + "M" + std::to_string(index % 10);
}

}  // namespace tavrik
