// SPDX-License-Identifier: GPL-3.0-or-later
// Every field of the image outside the channel grid, described once: where its bits lie,
// how they read and are written, the words its values read as, the keys of its name in
// a comparison and of its undo step, the controls that edit it and its line in the
// printout. RadioImage's option accessors, the comparison, `tavrik-cli show`, the option
// and VFO panels and the step names are all built from these rows, so a new option is one
// row here plus its name in each language file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/codecs.h"
#include "image/layout.h"
#include "image/step_name.h"

namespace tavrik {
class RadioImage;
}

namespace tavrik::fields {

enum class Codec {
    Number,     // the bits under mask, shifted down; a value above max reads as overflow
    Switch,     // one bit; any non-zero value sets it
    Tone,       // a record's tone byte, with its polarity bit (mask) in the flags byte
    Frequency,  // four BCD bytes of a record
};

// How a value reads to the user.
enum class Words {
    Number,      // the number itself
    Seconds,     // 0 off, else 30 s per step
    OnOff,       // off / on
    List,        // position in a value list of the language file (section `list`)
    Channel,     // 0 off, else the channel number
    Tone,        // off or the tone's list text
    Frequency,   // the frequency text
    LowHigh,     // low / high
    NarrowWide,  // narrow / wide
};

// Where an option's control sits on the option panel; the places come in keyboard order.
enum class Place { Scan, Levels, Switches };

struct OptionField {
    std::string_view id;  // its key in a comparison: "squelch"
    int offset;           // image offset
    uint8_t mask;         // its bits there
    Codec codec;          // Number or Switch
    int max;              // Number: the largest value the radio reads
    int overflow;         // Number: what a larger stored value reads as
    Words words;
    std::string_view list;  // Words::List: the section of its value words
    // Its name: the key and built-in English of its word in a comparison; a new field
    // also takes its label from this key (labelId 0 with a list, controlId's check box).
    std::string_view nameKey;
    std::string_view nameEnglish;
    // The undo step of an edit; a field without its own is "Edit of <name>".
    std::string_view stepKey;
    std::string_view stepEnglish;
    Place place;
    int row;                     // row of its grid in its place
    int labelId;                 // control number of its label; 0 for a check box
    int controlId;               // control number of its list or check box
    std::string_view builtIn;    // the built-in text of its label or check box
    std::string_view showLabel;  // its line of `tavrik-cli show`
};

// A field of the two VFO records, with the controls of the VFO A and the VFO B panel.
struct VfoField {
    std::string_view id;  // its key in a comparison: "rx_freq"
    int byte;             // byte within the record
    uint8_t mask;
    Codec codec;
    int max;
    int overflow;
    Words words;
    std::string_view list;
    std::string_view stepKey;
    std::string_view stepEnglish;
    std::array<int, 2> labelIds;    // VFO A, VFO B
    std::array<int, 2> controlIds;  // VFO A, VFO B
    std::string_view builtIn;
};

inline constexpr uint8_t kBackLightMask = 3u << kBackLightShift;

// In the order `tavrik-cli show` prints them.
inline constexpr OptionField kOptions[] = {
    {"squelch", kSquelchAt, 0xFF, Codec::Number, 9, 9, Words::Number, "", "IDS_DIFF_SQUELCH",
     "squelch", "IDS_STEP_SQUELCH", "Edit of squelch level", Place::Levels, 0, 1030, 1031,
     "静噪等级", "Squelch level"},
    {"vox", kVoxAt, 0xFF, Codec::Number, 9, 9, Words::Number, "", "IDS_DIFF_VOX", "VOX",
     "IDS_STEP_VOX", "Edit of VOX level", Place::Levels, 1, 1032, 1033, "声控等级", "VOX level"},
    {"tx_limit", kTxLimitAt, 0xFF, Codec::Number, 6, 6, Words::Seconds, "", "IDS_DIFF_TX_LIMIT",
     "transmit time limit", "IDS_STEP_TXLIMIT", "Edit of transmit time limit", Place::Levels, 2,
     1034, 1035, "发射限时[秒]", "TX time limit"},
    {"channel_flag", kOptionsAAt, kChannelFlagBit, Codec::Switch, 1, 1, Words::List, "ChannelFlag",
     "IDS_DIFF_CHANNEL_FLAG", "channel flag", "IDS_STEP_CHANNELFLAG", "Edit of channel flag",
     Place::Levels, 3, 1036, 1037, "信道标志", "Channel flag"},
    {"show_channel", kOptionsAAt, kShowChannelBit, Codec::Switch, 1, 1, Words::List, "ShowChannel",
     "IDS_DIFF_SHOW_CHANNEL", "channel display", "IDS_STEP_SHOWCHANNEL", "Edit of channel display",
     Place::Switches, 3, 1040, 1041, "信道显示方式", "Channel display"},
    {"busy_lock", kOptionsAAt, kBusyLockBit, Codec::Switch, 1, 1, Words::OnOff, "",
     "IDS_DIFF_BUSY_LOCK", "busy lock", "IDS_STEP_BUSYLOCK", "Edit of busy lock", Place::Switches,
     2, 0, 1038, "繁忙锁定", "Busy lock"},
    {"key_beep", kOptionsAAt, kKeyBeepBit, Codec::Switch, 1, 1, Words::OnOff, "",
     "IDS_DIFF_KEY_BEEP", "key beep", "IDS_STEP_KEYBEEP", "Edit of key beep", Place::Switches, 0, 0,
     1039, "按键音", "Key beep"},
    {"power_save", kOptionsAAt, kPowerSaveBit, Codec::Switch, 1, 1, Words::OnOff, "",
     "IDS_DIFF_POWER_SAVE", "power save", "IDS_STEP_POWERSAVE", "Edit of power save",
     Place::Switches, 1, 0, 1042, "省电功能", "Power save"},
    {"back_light", kOptionsBAt, kBackLightMask, Codec::Number, 2, 2, Words::List, "BackLight",
     "IDS_DIFF_BACK_LIGHT", "back light", "IDS_STEP_BACKLIGHT", "Edit of back light",
     Place::Switches, 4, 1046, 1047, "背景灯", "Back light"},
    {"scan_mode", kOptionsBAt, kScanModeBit, Codec::Switch, 1, 1, Words::List, "ScanMode",
     "IDS_DIFF_SCAN_MODE", "scan mode", "IDS_STEP_SCANMODE", "Edit of scan mode", Place::Scan, 1,
     1044, 1045, "扫描模式", "Scan mode"},
    {"priority_scan", kOptionsBAt, kPriorityScanBit, Codec::Switch, 1, 1, Words::OnOff, "",
     "IDS_DIFF_PRIORITY_SCAN", "priority scan", "IDS_STEP_PRIORITYSCAN", "Edit of priority scan",
     Place::Scan, 0, 0, 1043, "优先扫描", "Priority scan"},
    {"priority_channel", kPriorityChannelAt, 0xFF, Codec::Number, kChannelCount, 0, Words::Channel,
     "", "IDS_DIFF_PRIORITY_CHANNEL", "priority channel", "IDS_STEP_PRIORITY",
     "Edit of priority channel", Place::Scan, 2, 1052, 1053, "优先信道", "Priority channel"},
};

// In the order of the panel's rows.
inline constexpr VfoField kVfoFields[] = {
    {"rx_freq",
     kRxFreqByte,
     0xFF,
     Codec::Frequency,
     0,
     0,
     Words::Frequency,
     "",
     "IDS_STEP_VFO_RX",
     "Edit of VFO receive frequency",
     {1093, 1103},
     {1094, 1104},
     "接收频率"},
    {"tx_freq",
     kOffsetByte,
     0xFF,
     Codec::Frequency,
     0,
     0,
     Words::Frequency,
     "",
     "IDS_STEP_VFO_TX",
     "Edit of VFO transmit frequency",
     {1095, 1107},
     {1096, 1108},
     "发射频率"},
    {"rx_tone",
     kRxToneByte,
     kRxInvertedBit,
     Codec::Tone,
     kToneCodeCount - 1,
     0,
     Words::Tone,
     "",
     "IDS_STEP_VFO_DECODE",
     "Edit of VFO decode tone",
     {1097, 1119},
     {1098, 1120},
     "CTC/DCS解码"},
    {"tx_tone",
     kTxToneByte,
     kTxInvertedBit,
     Codec::Tone,
     kToneCodeCount - 1,
     0,
     Words::Tone,
     "",
     "IDS_STEP_VFO_ENCODE",
     "Edit of VFO encode tone",
     {1099, 1111},
     {1100, 1112},
     "CTC/DCS编码"},
    {"power",
     kFlagsByte,
     kHighPowerBit,
     Codec::Switch,
     1,
     1,
     Words::LowHigh,
     "",
     "IDS_STEP_VFO_POWER",
     "Edit of VFO power",
     {1101, 1113},
     {1102, 1114},
     "功率"},
    {"bandwidth",
     kFlagsByte,
     kWideBit,
     Codec::Switch,
     1,
     1,
     Words::NarrowWide,
     "",
     "IDS_STEP_VFO_WIDE",
     "Edit of VFO bandwidth",
     {1105, 1115},
     {1106, 1116},
     "宽/窄"},
    {"step",
     kStepByte,
     0xFF,
     Codec::Number,
     5,
     0,
     Words::List,
     "Step",
     "IDS_STEP_VFO_STEP",
     "Edit of VFO step",
     {1109, 1117},
     {1110, 1118},
     "步进"},
};

constexpr std::span<const OptionField> Options() {
    return kOptions;
}
constexpr std::span<const VfoField> VfoFields() {
    return kVfoFields;
}

// The row of a comparison key, or nullptr.
constexpr const OptionField* FindOption(std::string_view id) {
    for (const OptionField& f : kOptions) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}
constexpr const VfoField* FindVfoField(std::string_view id) {
    for (const VfoField& f : kVfoFields) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}
// The row of a key the program names in its own code: a key without a row does not compile.
// Found by index, not through the pointer of Find...: a sanitizer's null checks make a
// pointer test no constant expression.
consteval const OptionField& Option(std::string_view id) {
    for (const OptionField& f : kOptions) {
        if (f.id == id) {
            return f;
        }
    }
    throw "no such option";
}
consteval const VfoField& Vfo(std::string_view id) {
    for (const VfoField& f : kVfoFields) {
        if (f.id == id) {
            return f;
        }
    }
    throw "no such VFO field";
}

// The undo step of an option edit when the row names none: its name is the argument.
inline constexpr std::string_view kOptionStepKey = "IDS_STEP_OPTION";
inline constexpr std::string_view kOptionStepEnglish = "Edit of %1";

// ---- The codecs over the bytes. base is 0 for an option, the record's offset for a
// record field; an offset outside the image reads 0 and is not written.
int Read(const ImageBytes& bytes, int base, int offset, uint8_t mask, Codec codec, int max,
         int overflow);
void Write(ImageBytes& bytes, int base, int offset, uint8_t mask, Codec codec, int value);

int Get(const RadioImage& image, const OptionField& field);
void Set(RadioImage& image, const OptionField& field, int value);
int Get(const RadioImage& image, int record, const VfoField& field);
void Set(RadioImage& image, int record, const VfoField& field, int value);

// The undo step of an edit of the field: its own, or "Edit of <its name>".
inline StepName EditStep(const OptionField& f) {
    if (!f.stepKey.empty()) {
        return StepName(StepKind{f.stepKey, f.stepEnglish});
    }
    return StepName(StepKind{kOptionStepKey, kOptionStepEnglish}, {"{" + std::string(f.id) + "}"});
}
inline StepName EditStep(const VfoField& f) {
    return StepName(StepKind{f.stepKey, f.stepEnglish});
}

// Its value in words of a comparison: keys in braces ("{on}", "{ScanMode:1}").
std::string DiffValue(const OptionField& field, int value);
// The number of values a list control of the field offers (Number, Seconds, List: max + 1).
int ValueCount(const OptionField& field);

}  // namespace tavrik::fields
