// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/model_table.h"

#include <string_view>

#include "i18n/profile.h"

namespace tavrik {
namespace {

constexpr int kMaxEntries = 16;
constexpr int kDataCapacity = 32;
constexpr int kFreqCapacity = 30;

// Pairwise hexadecimal digits: '0'..'9' as themselves, anything else as the low four bits
// of c - 0x37, which gives 'A'..'F' and 'a'..'f' alike. Missing characters count as NUL.
uint8_t HexNibble(const std::string& s, size_t i) {
    const int c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    return static_cast<uint8_t>((c - 0x37) & 0x0F);
}

// Leading decimal digits of up to `count` characters (at most 8, so no overflow).
int LeadingNumber(const std::string& s, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            break;
        }
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// The MHz of one band edge: the characters at a, b, c are its hundreds, tens and units.
int EdgeMHz(const std::string& s, size_t a, size_t b, size_t c) {
    std::string digits;
    for (size_t i : {a, b, c}) {
        if (i >= s.size()) {
            break;
        }
        digits += s[i];
    }
    return LeadingNumber(digits, 0, digits.size());
}

}  // namespace

ModelEntry DecodeModelEntry(const std::string& data) {
    ModelEntry e;
    e.data = data;
    for (size_t i = 0; i < e.bytes.size(); ++i) {
        e.bytes[i] = static_cast<uint8_t>(HexNibble(data, 2 * i) << 4 | HexNibble(data, 2 * i + 1));
    }
    e.twoBand = LeadingNumber(data, 8, 8) != 0;
    e.band1LowMHz = EdgeMHz(data, 2, 3, 0);
    e.band1HighMHz = EdgeMHz(data, 6, 7, 4);
    e.band2LowMHz = EdgeMHz(data, 10, 11, 8);
    e.band2HighMHz = EdgeMHz(data, 14, 15, 12);
    return e;
}

bool ReadModelEntry(const std::string& settingsPath, int n, ModelEntry* entry) {
    std::string value;
    if (profile::ReadString("ModelInfo", "data" + std::to_string(n), "", &value, kDataCapacity,
                            settingsPath) == 0) {
        return false;
    }
    *entry = DecodeModelEntry(value);
    return true;
}

std::vector<ModelEntry> ReadModelTable(const std::string& settingsPath) {
    std::vector<ModelEntry> table;
    ModelEntry entry;
    for (int n = 0; n < kMaxEntries && ReadModelEntry(settingsPath, n, &entry); ++n) {
        table.push_back(entry);
    }
    return table;
}

std::vector<std::string> ReadFrequencyRangeTexts(const std::string& settingsPath) {
    std::vector<std::string> texts;
    for (int n = 0; n < kMaxEntries; ++n) {
        std::string value;
        if (profile::ReadString("ModelInfo", "Freq" + std::to_string(n), "", &value, kFreqCapacity,
                                settingsPath) == 0) {
            break;
        }
        texts.push_back(value);
    }
    return texts;
}

}  // namespace tavrik
