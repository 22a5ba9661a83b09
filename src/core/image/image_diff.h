// SPDX-License-Identifier: GPL-3.0-or-later
// Field-by-field comparison of two radio images: what differs, named the way the user
// knows it (channel 12 receive frequency, option squelch, VFO B step, FM preset 3, the
// model), and the raw address of every differing byte that no field accounts for.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/radio_image.h"

namespace tavrik {

// What a comparison covers: the bytes that travel to the radio (a read-back after a write
// can only see those), or the whole image of a data file.
enum class CompareScope { Radio, File };

struct Difference {
    enum class Area { Channel, Vfo, Option, FmFrequency, FmPreset, Model, Derived, Raw };
    Area area = Area::Raw;
    int index = 0;      // channel 1..99, VFO record (kVfoA / kVfoB), preset 1..15; else 0
    std::string field;  // key of the field ("rx_freq", "squelch", ...); "" for Raw
    int address = 0;    // first image offset of what differs
    int length = 0;     // bytes from address (Raw and Derived: the run of differing bytes)
    // The values as the user reads them. Texts of words that depend on the language
    // (on / off, wide / narrow, empty) are given as keys in braces: "{on}", "{empty}".
    std::string before, after;
};

// The bands a band identification describes, as the model list names them: "136-174 MHz",
// "400-480 MHz", or "136-174 MHz, 400-480 MHz" for a two-band model; its bytes in hex
// when it describes no band at all.
std::string BandIdentText(const BandIdentBytes& bands);

std::vector<Difference> CompareImages(const RadioImage& before, const RadioImage& after,
                                      CompareScope scope);

// The texts a description is made of, looked up by key: areas ("channel", "vfo_a",
// "fm_preset", "option", "model", "byte", ...), field keys and the value words of
// Difference::before / after.
using DiffWords = std::function<std::string(std::string_view key)>;
// A word in the current language: its text key, or for a list value ("ScanMode:1") that
// position of the language file's list, and the built-in English where the file lacks it.
// An unknown key stands for itself.
std::string DiffWord(std::string_view key);
// The same in the built-in English.
std::string EnglishDiffWord(std::string_view key);

// A word of the comparison with the key of its text; the options' names are theirs
// (image/fields.h).
struct DiffWordEntry {
    std::string_view key;
    std::string_view textKey;
    std::string_view english;
};
std::span<const DiffWordEntry> DiffWordTable();

// "0x03C" for one byte, "0x640-0x64F" for a run of length bytes from address.
std::string AddressText(int address, int length);

// Where the difference lies: "channel 12 receive frequency", "option squelch",
// "bytes 0x0640-0x064F".
std::string DescribePlace(const Difference& difference, const DiffWords& words);
// A value with its word keys replaced.
std::string DescribeValue(const std::string& value, const DiffWords& words);
// One line: "channel 12 receive frequency: 145.12500 -> 146.00000".
std::string DescribeDifference(const Difference& difference, const DiffWords& words);

}  // namespace tavrik
