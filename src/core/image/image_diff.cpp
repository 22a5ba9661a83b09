#include "image/image_diff.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "image/model_table.h"

namespace tavrik {
namespace {

// A field: the bits of the image it is made of (so a difference there is accounted for)
// and how it reads.
struct Bits {
    int offset;
    uint8_t mask;
};

struct FieldDiff {
    Difference difference;
    std::vector<Bits> bits;
};

std::string Word(std::string_view key) {
    return "{" + std::string(key) + "}";
}

std::string OnOff(int on) {
    return Word(on != 0 ? "on" : "off");
}

std::string Hex(const RadioImage& image, int at, int length) {
    std::string text;
    constexpr int kShown = 16;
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

// The fields of channel record or VFO record `index`. A channel that is empty on both
// sides has no fields: its bytes mean nothing to the radio, and any that differ are
// reported by address.
void RecordFields(const RadioImage& a, const RadioImage& b, int index,
                  std::vector<FieldDiff>* out) {
    const bool vfo = index == kVfoA || index == kVfoB;
    if (!vfo && a.IsRxEmpty(index) && b.IsRxEmpty(index)) {
        return;
    }
    const int at = RecordOffset(index);
    const int flags = at + kFlagsByte;
    const Difference::Area area = vfo ? Difference::Area::Vfo : Difference::Area::Channel;
    auto add = [&](const char* field, std::vector<Bits> bits, auto read) {
        std::string before = read(a);
        std::string after = read(b);
        if (before == after) {
            return;
        }
        Difference d;
        d.area = area;
        d.index = index;
        d.field = field;
        d.address = bits.front().offset;
        d.length = 1;
        d.before = std::move(before);
        d.after = std::move(after);
        out->push_back({std::move(d), std::move(bits)});
    };
    auto orEmpty = [](std::string text) { return text.empty() ? Word("empty") : text; };
    auto tone = [](int code) { return code == 0 ? Word("off") : std::string(ToneName(code)); };
    auto with = [](std::vector<Bits> bits, Bits more) {
        bits.push_back(more);
        return bits;
    };

    add("rx_freq", WholeBytes(at + kRxFreqByte, kFreqFieldSize),
        [&](const RadioImage& im) { return orEmpty(im.GetFreqText(index, true)); });
    add("tx_freq", with(WholeBytes(at + kOffsetByte, kFreqFieldSize), {flags, kShiftMask}),
        [&](const RadioImage& im) {
            return im.IsRxEmpty(index) ? Word("empty") : orEmpty(im.GetTransmitText(index));
        });
    add("rx_tone", {{at + kRxToneByte, 0xFF}, {flags, kRxInvertedBit}},
        [&](const RadioImage& im) { return tone(im.GetToneCode(index, true)); });
    add("tx_tone", {{at + kTxToneByte, 0xFF}, {flags, kTxInvertedBit}},
        [&](const RadioImage& im) { return tone(im.GetToneCode(index, false)); });
    add("bandwidth", {{flags, kWideBit}},
        [&](const RadioImage& im) { return Word(im.GetWide(index) ? "wide" : "narrow"); });
    add("power", {{flags, kHighPowerBit}},
        [&](const RadioImage& im) { return Word(im.GetHighPower(index) ? "high" : "low"); });
    if (vfo) {
        add("step", {{at + kStepByte, 0xFF}}, [&](const RadioImage& im) {
            return Word("Step:" + std::to_string(im.GetStep(index)));
        });
    } else {
        add("name", with(WholeBytes(at + kNameByte, kNameSize), {flags, kNamePresentBit}),
            [&](const RadioImage& im) { return orEmpty(DecodeName(im.data() + at + kNameByte)); });
    }
}

void OptionFields(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
    struct Option {
        const char* field;
        Bits bits;
        std::string (*read)(const RadioImage&);
    };
    static const Option options[] = {
        {"squelch",
         {kSquelchAt, 0xFF},
         [](const RadioImage& im) { return std::to_string(im.GetSquelch()); }},
        {"vox", {kVoxAt, 0xFF}, [](const RadioImage& im) { return std::to_string(im.GetVox()); }},
        {"tx_limit",
         {kTxLimitAt, 0xFF},
         [](const RadioImage& im) {
             const int n = im.GetTxLimit();
             return n == 0 ? Word("off") : std::to_string(30 * n) + " s";
         }},
        {"channel_flag",
         {kOptionsAAt, kChannelFlagBit},
         [](const RadioImage& im) {
             return Word("ChannelFlag:" + std::to_string(im.GetChannelFlag()));
         }},
        {"busy_lock",
         {kOptionsAAt, kBusyLockBit},
         [](const RadioImage& im) { return OnOff(im.GetBusyLock()); }},
        {"key_beep",
         {kOptionsAAt, kKeyBeepBit},
         [](const RadioImage& im) { return OnOff(im.GetKeyBeep()); }},
        {"show_channel",
         {kOptionsAAt, kShowChannelBit},
         [](const RadioImage& im) {
             return Word("ShowChannel:" + std::to_string(im.GetShowChannel()));
         }},
        {"power_save",
         {kOptionsAAt, kPowerSaveBit},
         [](const RadioImage& im) { return OnOff(im.GetPowerSave()); }},
        {"priority_scan",
         {kOptionsBAt, kPriorityScanBit},
         [](const RadioImage& im) { return OnOff(im.GetPriorityScan()); }},
        {"scan_mode",
         {kOptionsBAt, kScanModeBit},
         [](const RadioImage& im) { return Word("ScanMode:" + std::to_string(im.GetScanMode())); }},
        {"back_light",
         {kOptionsBAt, static_cast<uint8_t>(3u << kBackLightShift)},
         [](const RadioImage& im) {
             return Word("BackLight:" + std::to_string(im.GetBackLight()));
         }},
        {"priority_channel",
         {kPriorityChannelAt, 0xFF},
         [](const RadioImage& im) {
             const int n = im.GetPriorityChannel();
             return n == 0 ? Word("off") : std::to_string(n);
         }},
    };
    for (const Option& option : options) {
        std::string before = option.read(a);
        std::string after = option.read(b);
        if (before != after) {
            Difference d;
            d.area = Difference::Area::Option;
            d.field = option.field;
            d.address = option.bits.offset;
            d.length = 1;
            d.before = std::move(before);
            d.after = std::move(after);
            out->push_back({std::move(d), {option.bits}});
        }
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
    const ModelEntry entry = DecodeModelEntry(data);
    std::string text =
        std::to_string(entry.band1LowMHz) + "-" + std::to_string(entry.band1HighMHz) + " MHz";
    if (entry.twoBand) {
        text += ", " + std::to_string(entry.band2LowMHz) + "-" +
                std::to_string(entry.band2HighMHz) + " MHz";
    }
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
    out->push_back({std::move(d), WholeBytes(kBandIdentAt, kBandIdentSize)});
}

// The bytes the program derives from the rest before every transfer and save.
void DerivedFields(const RadioImage& a, const RadioImage& b, std::vector<FieldDiff>* out) {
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
    const int end = scope == CompareScope::Radio ? kRadioBytes : kImageSize;
    if (std::equal(a.begin(), a.begin() + end, b.begin())) {
        return {};
    }
    std::vector<FieldDiff> fields;
    ModelField(a, b, &fields);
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
            covered[bits.offset] |= bits.mask;
        }
        result.push_back(std::move(f.difference));
    }
    int runStart = -1;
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
        const bool unexplained = ((a[at] ^ b[at]) & ~covered[at]) != 0;
        // A run stays within one record, so each line names one place.
        if (runStart >= 0 && (!unexplained || at % kRecordSize == 0)) {
            closeRun(at);
        }
        if (unexplained && runStart < 0) {
            runStart = at;
        }
    }
    closeRun(end);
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
        const std::string descriptor = data.substr(8 * half, 8);
        if (descriptor == "00000000" || descriptor == "FFFFFFFF") {
            continue;
        }
        const ModelEntry entry = DecodeModelEntry(descriptor + "00000000");
        text += (text.empty() ? "" : ", ") + std::to_string(entry.band1LowMHz) + "-" +
                std::to_string(entry.band1HighMHz) + " MHz";
    }
    return text.empty() ? "(" + data + ")" : text;
}

std::string EnglishDiffWord(std::string_view key) {
    static const std::map<std::string, std::string, std::less<>> words = {
        {"channel", "channel"},
        {"vfo_a", "VFO A"},
        {"vfo_b", "VFO B"},
        {"option", "option"},
        {"fm_frequency", "FM frequency"},
        {"fm_preset", "FM preset"},
        {"model", "model"},
        {"derived", "index bytes"},
        {"byte", "byte"},
        {"bytes", "bytes"},
        {"rx_freq", "receive frequency"},
        {"tx_freq", "transmit frequency"},
        {"rx_tone", "receive tone"},
        {"tx_tone", "transmit tone"},
        {"bandwidth", "bandwidth"},
        {"power", "power"},
        {"name", "name"},
        {"step", "step"},
        {"squelch", "squelch"},
        {"vox", "VOX"},
        {"tx_limit", "transmit time limit"},
        {"channel_flag", "channel flag"},
        {"busy_lock", "busy lock"},
        {"key_beep", "key beep"},
        {"show_channel", "channel display"},
        {"power_save", "power save"},
        {"priority_scan", "priority scan"},
        {"scan_mode", "scan mode"},
        {"back_light", "back light"},
        {"priority_channel", "priority channel"},
        {"marker", "marker"},
        {"first_channel", "first used channel"},
        {"first_preset", "first FM preset"},
        {"in_use", "channels in use"},
        {"on", "on"},
        {"off", "off"},
        {"wide", "wide"},
        {"narrow", "narrow"},
        {"high", "high"},
        {"low", "low"},
        {"empty", "(empty)"},
        {"ChannelFlag:0", "off"},
        {"ChannelFlag:1", "on"},
        {"ShowChannel:0", "frequency"},
        {"ShowChannel:1", "channel number"},
        {"ScanMode:0", "time operated"},
        {"ScanMode:1", "carrier operated"},
        {"BackLight:0", "off"},
        {"BackLight:1", "auto"},
        {"BackLight:2", "on"},
        {"Step:0", "5K"},
        {"Step:1", "6.25K"},
        {"Step:2", "10K"},
        {"Step:3", "12.5K"},
        {"Step:4", "25K"},
        {"Step:5", "50K"},
    };
    const auto it = words.find(key);
    return it == words.end() ? std::string(key) : it->second;
}

const std::vector<std::string_view>& DiffWordKeys() {
    static const std::vector<std::string_view> keys = {
        "channel",    "vfo_a",         "vfo_b",        "option",     "fm_frequency",
        "fm_preset",  "model",         "derived",      "byte",       "bytes",
        "rx_freq",    "tx_freq",       "rx_tone",      "tx_tone",    "bandwidth",
        "power",      "name",          "step",         "squelch",    "vox",
        "tx_limit",   "channel_flag",  "busy_lock",    "key_beep",   "show_channel",
        "power_save", "priority_scan", "scan_mode",    "back_light", "priority_channel",
        "marker",     "first_channel", "first_preset", "in_use",     "on",
        "off",        "wide",          "narrow",       "high",       "low",
        "empty",
    };
    return keys;
}

std::string DescribeValue(const std::string& value, const DiffWords& words) {
    std::string text;
    size_t i = 0;
    while (i < value.size()) {
        const size_t open = value.find('{', i);
        const size_t close = open == std::string::npos ? open : value.find('}', open);
        if (close == std::string::npos) {
            text += value.substr(i);
            break;
        }
        text += value.substr(i, open - i);
        text += words(std::string_view(value).substr(open + 1, close - open - 1));
        i = close + 1;
    }
    return text;
}

std::string AddressText(int address, int length) {
    char text[32];
    if (length > 1) {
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
            break;
    }
    std::string place = words(d.length > 1 ? "bytes" : "byte") + " " + address;
    const int record = d.address / kRecordSize;
    if (record >= 1 && record <= kChannelCount) {
        place += " (" + words("channel") + " " + std::to_string(record) + ")";
    } else if (record == kVfoA || record == kVfoB) {
        place += " (" + words(record == kVfoA ? "vfo_a" : "vfo_b") + ")";
    }
    return place;
}

std::string DescribeDifference(const Difference& d, const DiffWords& words) {
    return DescribePlace(d, words) + ": " + DescribeValue(d.before, words) + " -> " +
           DescribeValue(d.after, words);
}

}  // namespace tavrik
