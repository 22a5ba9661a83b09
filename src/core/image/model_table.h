// SPDX-License-Identifier: GPL-3.0-or-later
// The model table of [ModelInfo] in setting.ini: band edges of each radio version.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

struct ModelEntry {
    std::string data;                // the 16 hexadecimal characters as read
    std::array<uint8_t, 8> bytes{};  // decoded BandIdent bytes
    bool twoBand = false;
    int band1LowMHz = 0, band1HighMHz = 0;  // characters 2,3,0 and 6,7,4
    int band2LowMHz = 0, band2HighMHz = 0;  // characters 10,11,8 and 14,15,12
};

// Entries data0.. until the first missing key (at most 16).
std::vector<ModelEntry> ReadModelTable(const std::string& settingsPath);
ModelEntry DecodeModelEntry(const std::string& data);

// The data key of entry n alone (read at every call); false when it delivers no text.
bool ReadModelEntry(const std::string& settingsPath, int n, ModelEntry* entry);

// Texts Freq0.. until the first missing key (at most 16), for the frequency range list.
std::vector<std::string> ReadFrequencyRangeTexts(const std::string& settingsPath);

}  // namespace tavrik
