// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/image_diff.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/channel_columns.h"
#include "image/fields.h"
#include "image/model_table.h"

namespace tavrik {
namespace {

// A field: the bits of the image it is made of (so a difference there is accounted for)
// and how it reads.
struct Bits {
    // Offset from the start of the whole image, not of the record, so CompareImages can use it
    // directly as an index into its coverage array.
    int offset;
    // The set bits belong to the field; 0xFF claims the whole byte.
    uint8_t mask;
};

// Pairs a report with the bits it explains. CompareImages takes the bits into its coverage mask
// and passes only the difference on to the caller.
struct FieldDiff {
    Difference difference;
    std::vector<Bits> bits;
};

// The braces mark a key that DescribeValue later swaps for text, so the stored values stay
// independent of the language.
std::string Word(std::string_view key) {
    return "{" + std::string(key) + "}";
}

std::string Hex(const RadioImage& image, int at, int length) {
    std::string text;
    constexpr int kShown = 16;
    // Room for a space, two digits and the terminating NUL; the first byte is printed without the
    // space.
    char byte[4];
    for (int i = 0; i < std::min(length, kShown); ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", image[at + i]);
        text += byte;
    }
    if (length > kShown) {
        text += " ...";
    }
    return text;
}

std::vector<Bits> WholeBytes(int at, int length) {
    std::vector<Bits> bits;
    for (int i = 0; i < length; ++i) {
        bits.push_back({at + i, 0xFF});
    }
    return bits;
}

// The bits of a column's field in the record at `at`: its bytes, then its flags.
std::vector<Bits> ColumnBits(int at, columns::Column column) {
    const columns::ColumnInfo& c = columns::kColumns[column];
    std::vector<Bits> bits = WholeBytes(at + c.byte, c.length);
    if (c.flags != 0) {
        // The flags byte is shared between fields, so only this column's bits are claimed.
        // Claiming 0xFF here would hide a change in another field's flag from the raw scan.
        bits.push_back({at + kFlagsByte, c.flags});
    }
    return bits;
}

// The fields of channel record or VFO record `index`. A channel that is empty on both
// sides has no fields: its bytes mean nothing to the radio, and any that differ are
// reported by address.
void RecordFields(const RadioImage& a, const RadioImage& b, int index,
                  std::vector<FieldDiff>* out) {
    const bool vfo = index == kVfoA || index == kVfoB;
    // Both sides must be empty to skip the record. If only one is, the fields are still compared,
    // so a newly filled channel shows as "{empty}" against its frequency. VFO records are never
    // skipped.
    if (!vfo && a.IsRxEmpty(index) && b.IsRxEmpty(index)) {
        return;
    }
    // Channel 12 starts at 16 * 12 = 192 (0x0C0), VFO A at 16 * 122 = 1952 (0x7A0).
    const int at = RecordOffset(index);
    const Difference::Area area = vfo ? Difference::Area::Vfo : Difference::Area::Channel;
    // Reads the field from both images with the same reader and reports it when the texts differ.
    // The list of bits must not be empty, since its first entry supplies the address.
    auto add = [&](const char* field, std::vector<Bits> bits, auto read) {
        std::string before = read(a);
        std::string after = read(b);
        // The texts are compared, not the bytes. Bytes that differ but read alike add no field and
        // no coverage here, so the raw scan in CompareImages still reports them.
        if (before == after) {
            return;
        }
        Difference d;
        d.area = area;
        d.index = index;
        d.field = field;
        // Taken before the bits are moved away below. For a column with no bytes of its own this
        // is the flags byte, record offset + 10.
        d.address = bits.front().offset;
        d.length = 1;
        d.before = std::move(before);
        d.after = std::move(after);
        out->push_back({std::move(d), std::move(bits)});
    };
    auto orEmpty = [](std::string text) { return text.empty() ? Word("empty") : text; };
    auto tone = [](int code) { return code == 0 ? Word("off") : std::string(ToneName(code)); };

    add("rx_freq", ColumnBits(at, columns::kRxFreq),
        [&](const RadioImage& im) { return orEmpty(im.GetFreqText(index, true)); });
    add("tx_freq", ColumnBits(at, columns::kTxFreq), [&](const RadioImage& im) {
        // An empty receive side decides the answer alone; the transmit text is not consulted then.
        return im.IsRxEmpty(index) ? Word("empty") : orEmpty(im.GetTransmitText(index));
    });
    add("rx_tone", ColumnBits(at, columns::kRxTone),
        [&](const RadioImage& im) { return tone(im.GetToneCode(index, true)); });
    add("tx_tone", ColumnBits(at, columns::kTxTone),
        [&](const RadioImage& im) { return tone(im.GetToneCode(index, false)); });
    add("bandwidth", ColumnBits(at, columns::kBandwidth),
        [&](const RadioImage& im) { return Word(im.GetWide(index) ? "wide" : "narrow"); });
    add("power", ColumnBits(at, columns::kPower),
        [&](const RadioImage& im) { return Word(im.GetHighPower(index) ? "high" : "low"); });
    // Only VFO records use the step byte and only channel records the name bytes, so each kind
    // gets its own last field. A change in the other's bytes is left to the raw scan.
    if (vfo) {
        add("step", {{at + kStepByte, 0xFF}}, [&](const RadioImage& im) {
            // Builds a list key from section and position. With a list called "Step" and position
            // 1 the value is "{Step:1}", which reads as "6.25K" in the built-in English.
            return Word(std::string(fields::Vfo("step").list) + ":" +
                        std::to_string(im.GetStep(index)));
        });
    } else {
        add("name", ColumnBits(at, columns::kName),
            [&](const RadioImage& im) { return orEmpty(DecodeName(im.data() + at + kNameByte)); });
    }
}

void OptionFields(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
    // Collected apart from the output so that the sort below moves options only.
    std::vector<FieldDiff> found;
    for (const fields::OptionField& f : fields::Options()) {
        std::string before = fields::DiffValue(f, fields::Get(a, f));
        std::string after = fields::DiffValue(f, fields::Get(b, f));
        if (before != after) {
            Difference d;
            d.area = Difference::Area::Option;
            d.field = std::string(f.id);
            d.address = f.offset;
            d.length = 1;
            d.before = std::move(before);
            d.after = std::move(after);
            // Several options can share a byte, so each accounts for its own mask only.
            found.push_back({std::move(d), {{f.offset, f.mask}}});
        }
    }
    // The options of one byte in the order of their bits, as the radio's memory holds them.
    std::stable_sort(found.begin(), found.end(), [](const FieldDiff& x, const FieldDiff& y) {
        // Offset first, then mask: within one byte, mask 0x08 comes before 0x80. The final sort in
        // CompareImages goes by address alone but is stable, so this order within a byte survives
        // it.
        return x.bits.front().offset != y.bits.front().offset
                   ? x.bits.front().offset < y.bits.front().offset
                   : x.bits.front().mask < y.bits.front().mask;
    });
    for (FieldDiff& f : found) {
        out->push_back(std::move(f));
    }
}

std::string FmText(const RadioImage& im, int base, int index) {
    const std::string text = FmListText(im.GetWordBE(base, index));
    return text.empty() ? Word("empty") : text;
}

void FmFields(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
    auto add = [&](Difference::Area area, int base, int index) {
        std::string before = FmText(a, base, index);
        std::string after = FmText(b, base, index);
        if (before == after) {
            return;
        }
        // The same arithmetic as the big-endian word accessor. Preset 3 lies at 2016 - 2 + 6 =
        // 2020 (0x7E4), the FM frequency at 1996 - 2 + 2 = 1996 (0x7CC).
        const int at = base - 2 + 2 * index;
        Difference d;
        d.area = area;
        d.index = area == Difference::Area::FmPreset ? index : 0;
        d.address = at;
        d.length = 2;
        d.before = std::move(before);
        d.after = std::move(after);
        out->push_back({std::move(d), WholeBytes(at, 2)});
    };
    add(Difference::Area::FmFrequency, kFmFrequencyBase, 1);
    // Presets count from 1, as the word formula requires; the last one, 15, occupies bytes 2044
    // and 2045, still inside the radio's 2048.
    for (int k = 1; k <= kFmPresetCount; ++k) {
        add(Difference::Area::FmPreset, kFmPresetBase, k);
    }
}

// The band identification as hexadecimal text, as the model table writes an entry.
std::string BandIdentData(const BandIdentBytes& bands) {
    std::string data;
    char byte[3];
    for (uint8_t value : bands) {
        std::snprintf(byte, sizeof byte, "%02X", value);
        data += byte;
    }
    return data;
}

// The bands of the band identification as the model list names them.
std::string ModelText(const RadioImage& im) {
    const std::string data = BandIdentData(im.GetBandIdent());
    // In each half the decoder takes the hundreds and tens of an edge from one byte and the units
    // from the byte before it. "6013401700400048" gives 136-174 MHz and 400-480 MHz.
    const ModelEntry entry = DecodeModelEntry(data);
    std::string text =
        std::to_string(entry.band1LowMHz) + "-" + std::to_string(entry.band1HighMHz) + " MHz";
    if (entry.twoBand) {
        text += ", " + std::to_string(entry.band2LowMHz) + "-" +
                std::to_string(entry.band2HighMHz) + " MHz";
    }
    // The hexadecimal is appended because some digits do not enter the MHz figures, so two
    // different identifications could otherwise read the same.
    return text + " (" + data + ")";
}

void ModelField(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
    if (a.GetBandIdent() == b.GetBandIdent()) {
        return;
    }
    Difference d;
    d.area = Difference::Area::Model;
    d.field = "model";
    d.address = kBandIdentAt;
    d.length = kBandIdentSize;
    d.before = ModelText(a);
    d.after = ModelText(b);
    // One report claims all eight bytes, even if a single one differs, so none of them turns up
    // again as a raw byte.
    out->push_back({std::move(d), WholeBytes(kBandIdentAt, kBandIdentSize)});
}

// The bytes the program derives from the rest before every transfer and save.
void DerivedFields(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
    // A run of bytes reported as one item in hexadecimal, since it has no value the user sets
    // directly.
    struct Derived {
        const char* field;
        int at;
        int length;
    };
    static const Derived derived[] = {
        {"marker", kMarkerAt, kMarkerSize},
        {"first_channel", kFirstChannelAt, 1},
        {"first_preset", kFirstPresetAt, 1},
        {"in_use", kChannelBitmapAt, (kChannelCount + 7) / 8},
    };
    for (const Derived& item : derived) {
        // Any differing byte reports the item over its full length. The 99 channel bits take (99 +
        // 7) / 8 = 13 bytes.
        if (!std::equal(a.begin() + item.at, a.begin() + item.at + item.length,
                        b.begin() + item.at)) {
            Difference d;
            d.area = Difference::Area::Derived;
            d.field = item.field;
            d.address = item.at;
            d.length = item.length;
            d.before = Hex(a, item.at, item.length);
            d.after = Hex(b, item.at, item.length);
            out->push_back({std::move(d), WholeBytes(item.at, item.length)});
        }
    }
}

}  // namespace

std::vector<Difference> CompareImages(const RadioImage& a, const RadioImage& b,
                                      CompareScope scope) {
    // Limits the equality test and the raw scan: the first 2048 bytes for the radio, all 4096 for
    // a file.
    const int end = scope == CompareScope::Radio ? kRadioBytes : kImageSize;
    if (std::equal(a.begin(), a.begin() + end, b.begin())) {
        return {};
    }
    std::vector<FieldDiff> fields;
    ModelField(a, b, &fields);
    // Record 0 is not a channel, so differences there come out by address.
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        RecordFields(a, b, channel, &fields);
    }
    RecordFields(a, b, kVfoA, &fields);
    RecordFields(a, b, kVfoB, &fields);
    OptionFields(a, b, &fields);
    FmFields(a, b, &fields);
    DerivedFields(a, b, &fields);

    // Bits that a reported field accounts for; whatever else differs is named by address,
    // so that no differing byte goes unreported.
    std::array<uint8_t, kImageSize> covered{};
    std::vector<Difference> result;
    for (FieldDiff& f : fields) {
        for (const Bits& bits : f.bits) {
            // Masks are combined because fields share bytes: 0x40 and 0x80 together cover 0xC0.
            // All fields must be entered before the raw scan starts.
            covered[bits.offset] |= bits.mask;
        }
        result.push_back(std::move(f.difference));
    }
    // First offset of the open run of unexplained bytes, or -1 when none is open.
    int runStart = -1;
    // Reports the open run up to but not including `at`, then marks it closed. Without an open run
    // it does nothing, so it can be called unconditionally at the end.
    auto closeRun = [&](int at) {
        if (runStart < 0) {
            return;
        }
        Difference d;
        d.area = Difference::Area::Raw;
        d.address = runStart;
        d.length = at - runStart;
        d.before = Hex(a, runStart, d.length);
        d.after = Hex(b, runStart, d.length);
        result.push_back(std::move(d));
        runStart = -1;
    };
    for (int at = 0; at < end; ++at) {
        // XOR leaves the bits that differ, and the mask removes the explained ones. 0xC0 against
        // 0x40 leaves 0x80, which vanishes if a reported field covers 0x80.
        const bool unexplained = ((a[at] ^ b[at]) & ~covered[at]) != 0;
        // A run stays within one record, so each line names one place.
        if (runStart >= 0 && (!unexplained || at % kRecordSize == 0)) {
            closeRun(at);
        }
        // Tested after the close above, so a run cut at a record boundary reopens on the same
        // byte. Unexplained bytes 0x64E to 0x651 become 0x64E-0x64F and 0x650-0x651.
        if (unexplained && runStart < 0) {
            runStart = at;
        }
    }
    // A run that reaches the last compared byte has no following byte to close it.
    closeRun(end);
    // Stability keeps the order of entry among equal addresses: fields sharing a flags byte stay
    // in sequence.
    std::stable_sort(result.begin(), result.end(), [](const Difference& x, const Difference& y) {
        // The model first: it changes what everything else means.
        const bool xm = x.area == Difference::Area::Model;
        const bool ym = y.area == Difference::Area::Model;
        if (xm != ym) {
            return xm;
        }
        return x.address < y.address;
    });
    return result;
}

std::string BandIdentText(const BandIdentBytes& bands) {
    // Each half describes one band; a one-band model leaves the other half blank (all 0x00,
    // or 0xFF as erased memory reads).
    const std::string data = BandIdentData(bands);
    std::string text;
    for (int half = 0; half < 2; ++half) {
        // Four bytes make eight digits, so the halves start at digits 0 and 8.
        const std::string descriptor = data.substr(8 * half, 8);
        if (descriptor == "00000000" || descriptor == "FFFFFFFF") {
            continue;
        }
        // Either half is decoded as a first band; the zeros appended keep the decoder from seeing
        // a second one. "00400048" gives 400-480 MHz.
        const ModelEntry entry = DecodeModelEntry(descriptor + "00000000");
        text += (text.empty() ? "" : ", ") + std::to_string(entry.band1LowMHz) + "-" +
                std::to_string(entry.band1HighMHz) + " MHz";
    }
    return text.empty() ? "(" + data + ")" : text;
}

namespace {

// The words of the comparison besides the option names, which are the option rows' own.
constexpr DiffWordEntry kWords[] = {
    {"channel", "IDS_DIFF_CHANNEL", "channel"},
    {"vfo_a", "IDS_DIFF_VFO_A", "VFO A"},
    {"vfo_b", "IDS_DIFF_VFO_B", "VFO B"},
    {"option", "IDS_DIFF_OPTION", "option"},
    {"fm_frequency", "IDS_DIFF_FM_FREQUENCY", "FM frequency"},
    {"fm_preset", "IDS_DIFF_FM_PRESET", "FM preset"},
    {"model", "IDS_DIFF_MODEL", "model"},
    {"derived", "IDS_DIFF_DERIVED", "index bytes"},
    {"byte", "IDS_DIFF_BYTE", "byte"},
    {"bytes", "IDS_DIFF_BYTES", "bytes"},
    {"rx_freq", "IDS_DIFF_RX_FREQ", "receive frequency"},
    {"tx_freq", "IDS_DIFF_TX_FREQ", "transmit frequency"},
    {"rx_tone", "IDS_DIFF_RX_TONE", "receive tone"},
    {"tx_tone", "IDS_DIFF_TX_TONE", "transmit tone"},
    {"bandwidth", "IDS_DIFF_BANDWIDTH", "bandwidth"},
    {"power", "IDS_DIFF_POWER", "power"},
    {"name", "IDS_DIFF_NAME", "name"},
    {"step", "IDS_DIFF_STEP", "step"},
    {"marker", "IDS_DIFF_MARKER", "marker"},
    {"first_channel", "IDS_DIFF_FIRST_CHANNEL", "first used channel"},
    {"first_preset", "IDS_DIFF_FIRST_PRESET", "first FM preset"},
    {"in_use", "IDS_DIFF_IN_USE", "channels in use"},
    {"on", "IDS_DIFF_ON", "on"},
    {"off", "IDS_DIFF_OFF", "off"},
    {"wide", "IDS_DIFF_WIDE", "wide"},
    {"narrow", "IDS_DIFF_NARROW", "narrow"},
    {"high", "IDS_DIFF_HIGH", "high"},
    {"low", "IDS_DIFF_LOW", "low"},
    {"empty", "IDS_DIFF_EMPTY", "(empty)"},
};

// Value words of the lists ("ScanMode:1"): a position in the list of that section of the
// language file; these are the built-in English ones.
struct ListWords {
    std::string_view section;
    // Shorter lists leave the remaining entries empty, which EnglishListWord returns as "no word".
    std::array<std::string_view, 6> english;
};
constexpr ListWords kListWords[] = {
    {"ChannelFlag", {"off", "on"}},
    {"ShowChannel", {"frequency", "channel number"}},
    {"ScanMode", {"time operated", "carrier operated"}},
    {"BackLight", {"off", "auto", "on"}},
    {"Step", {"5K", "6.25K", "10K", "12.5K", "25K", "50K"}},
};
// As the option panel reads the lists: a shorter buffer cut "Carrier operated".
constexpr int kListCapacity = 30;

// A list's item inside a sentence starts in lower case ("carrier operated"), unless it
// starts with an acronym or is not a word of Latin letters.
std::string InSentence(std::string text) {
    // Plain ASCII ranges, independent of the locale, so bytes of other scripts are never altered.
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    // "Carrier operated" becomes "carrier operated", while a text starting with two capitals
    // stays. The size test guards the look at the second character.
    if (text.size() > 1 && upper(text[0]) && (lower(text[1]) || text[1] == ' ')) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// The list section and position of a value word, or false.
bool SplitListWord(std::string_view key, std::string_view* section, int* position) {
    const size_t colon = key.find(':');
    // At least one character must follow the colon; the outputs are written only on success.
    if (colon == std::string_view::npos || colon + 1 >= key.size()) {
        return false;
    }
    int n = 0;
    for (char c : key.substr(colon + 1)) {
        // The limit is tested before the next digit is added, so n cannot pass 1000 * 10 + 9 =
        // 10009 and the int cannot overflow.
        if (c < '0' || c > '9' || n > 1000) {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    *section = key.substr(0, colon);
    *position = n;
    return true;
}

std::string_view EnglishListWord(std::string_view section, int position) {
    for (const ListWords& list : kListWords) {
        // Only the upper bound needs a test, because SplitListWord never yields a negative
        // position.
        if (list.section == section && position < static_cast<int>(list.english.size())) {
            return list.english[static_cast<size_t>(position)];
        }
    }
    return {};
}

// The key and English of a word, from the table or an option row; false when unknown.
bool FindWord(std::string_view key, std::string_view* textKey, std::string_view* english) {
    // The fixed words are searched first, so one of them wins over an option with the same key.
    for (const DiffWordEntry& w : kWords) {
        if (w.key == key) {
            *textKey = w.textKey;
            *english = w.english;
            return true;
        }
    }
    if (const fields::OptionField* f = fields::FindOption(key)) {
        *textKey = f->nameKey;
        *english = f->nameEnglish;
        return true;
    }
    return false;
}

}  // namespace

std::span<const DiffWordEntry> DiffWordTable() {
    return kWords;
}

std::string EnglishDiffWord(std::string_view key) {
    std::string_view section;
    int position = 0;
    if (SplitListWord(key, &section, &position)) {
        const std::string_view word = EnglishListWord(section, position);
        // An unknown section or position gives back the key itself, such as "BackLight:4".
        return std::string(word.empty() ? key : word);
    }
    std::string_view textKey, english;
    return std::string(FindWord(key, &textKey, &english) ? english : key);
}

std::string DiffWord(std::string_view key) {
    std::string_view section;
    int position = 0;
    if (SplitListWord(key, &section, &position)) {
        const std::vector<std::string> list =
            profile::ReadList(std::string(section), kListCapacity, LanguagePath());
        // A list that is too short or has a blank at this position falls back to the built-in
        // English, whose entries are already in sentence form.
        if (position < static_cast<int>(list.size()) &&
            !list[static_cast<size_t>(position)].empty()) {
            return InSentence(list[static_cast<size_t>(position)]);
        }
        return EnglishDiffWord(key);
    }
    std::string_view textKey, english;
    if (!FindWord(key, &textKey, &english)) {
        return std::string(key);
    }
    return LookupText(textKey, english);
}

std::string DescribeValue(const std::string& value, const DiffWords& words) {
    std::string text;
    size_t i = 0;
    while (i < value.size()) {
        const size_t open = value.find('{', i);
        // Without an opening brace the closing position is npos as well, so the single test below
        // covers both cases.
        const size_t close = open == std::string::npos ? open : value.find('}', open);
        if (close == std::string::npos) {
            // Text after the last key, or from a brace that is never closed, is copied unchanged.
            text += value.substr(i);
            break;
        }
        text += value.substr(i, open - i);
        // For "{Step:1}" the braces are at 0 and 7, so the six characters "Step:1" are looked up.
        text += words(std::string_view(value).substr(open + 1, close - open - 1));
        // Continues after the closing brace in the source value; the inserted word is not searched
        // for keys again.
        i = close + 1;
    }
    return text;
}

std::string AddressText(int address, int length) {
    char text[32];
    if (length > 1) {
        // The second address is the last byte included: 0x640 with length 16 ends at 0x64F.
        std::snprintf(text, sizeof text, "0x%03X-0x%03X", address, address + length - 1);
    } else {
        std::snprintf(text, sizeof text, "0x%03X", address);
    }
    return text;
}

std::string DescribePlace(const Difference& d, const DiffWords& words) {
    using Area = Difference::Area;
    const std::string address = AddressText(d.address, d.length);
    switch (d.area) {
        case Area::Channel:
            return words("channel") + " " + std::to_string(d.index) + " " + words(d.field);
        case Area::Vfo:
            return words(d.index == kVfoA ? "vfo_a" : "vfo_b") + " " + words(d.field);
        case Area::Option:
            return words("option") + " " + words(d.field);
        case Area::FmFrequency:
            return words("fm_frequency");
        case Area::FmPreset:
            return words("fm_preset") + " " + std::to_string(d.index);
        case Area::Model:
            return words("model");
        case Area::Derived:
            return words("derived") + " " + words(d.field) + " (" + address + ")";
        case Area::Raw:
            // Raw differences have no field name and are described by the code after the switch.
            break;
    }
    std::string place = words(d.length > 1 ? "bytes" : "byte") + " " + address;
    // The starting address is enough, since a raw run never crosses a record. 0x0C4 / 16 = 12 adds
    // channel 12; 0x640 / 16 = 100 is past the last channel and adds nothing.
    const int record = d.address / kRecordSize;
    if (record >= 1 && record <= kChannelCount) {
        place += " (" + words("channel") + " " + std::to_string(record) + ")";
    } else if (record == kVfoA || record == kVfoB) {
        place += " (" + words(record == kVfoA ? "vfo_a" : "vfo_b") + ")";
    }
    return place;
}

std::string DescribeDifference(const Difference& d, const DiffWords& words) {
    // The place and both values go through the same lookup, so the whole line is in one language.
    return DescribePlace(d, words) + ": " + DescribeValue(d.before, words) + " -> " +
           DescribeValue(d.after, words);
}

}  // namespace tavrik
