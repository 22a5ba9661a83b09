// SPDX-License-Identifier: GPL-3.0-or-later
// The name of an undo step: the key of its text in the language files with the arguments
// that fill its %1 ... %9, kept as such by the document and put into words only when it is
// shown, so that the Undo item reads in the language current at that moment.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A kind of step: its text key and the built-in English of its text.
struct StepKind {
    std::string_view key;
    std::string_view english;
};

struct StepName {
    std::string key;      // empty: english is plain text, shown as it is
    std::string english;  // the built-in text, with %1 ... %9
    // What fills %1 ...; an argument in braces ("{squelch}") is a word of the comparison,
    // looked up as well.
    std::vector<std::string> args;

    StepName() = default;
    // Plain text without a key, for tests and tools.
    StepName(std::string text) : english(std::move(text)) {}  // NOLINT: text converts
    StepName(const char* text) : english(text) {}             // NOLINT: text converts
    StepName(const StepKind& kind, std::vector<std::string> arguments = {})
        : key(kind.key), english(kind.english), args(std::move(arguments)) {}

    bool empty() const { return key.empty() && english.empty(); }
    friend bool operator==(const StepName&, const StepName&) = default;
};

// "Delete channel %1" for one channel, "Delete %1 channels" for more: the kind and its
// number (the channel, or the count).
StepName CountedStep(const StepKind& one, const StepKind& many, const std::vector<int>& channels);

// The built-in English of the name, its arguments filled in.
std::string EnglishStepText(const StepName& name);
// The name in the current language (the English of a language file that lacks the key).
std::string StepText(const StepName& name);

// The steps the program itself names (not those of the field table and the columns).
namespace steps {
inline constexpr StepKind kFmPreset{"IDS_STEP_FM_PRESET", "Edit of FM preset %1"};
inline constexpr StepKind kFmFrequency{"IDS_STEP_FM_FREQ", "Edit of FM frequency"};
inline constexpr StepKind kFmPresets{"IDS_STEP_FM_PRESETS", "Edit of FM presets"};
inline constexpr StepKind kRange{"IDS_STEP_RANGE", "Change of frequency range"};
inline constexpr StepKind kRead{"IDS_STEP_READ", "Read from radio"};
inline constexpr StepKind kImport{"IDS_STEP_IMPORT", "Import channels"};
inline constexpr StepKind kPaste{"IDS_STEP_PASTE", "Paste channels"};
inline constexpr StepKind kCutOne{"IDS_STEP_CUT_ONE", "Cut channel %1"};
inline constexpr StepKind kCutMany{"IDS_STEP_CUT_MANY", "Cut %1 channels"};
inline constexpr StepKind kDeleteOne{"IDS_STEP_DELETE_ONE", "Delete channel %1"};
inline constexpr StepKind kDeleteMany{"IDS_STEP_DELETE_MANY", "Delete %1 channels"};
inline constexpr StepKind kInsert{"IDS_STEP_INSERT", "Insert empty channel at %1"};
inline constexpr StepKind kUpOne{"IDS_STEP_UP_ONE", "Move channel %1 up"};
inline constexpr StepKind kUpMany{"IDS_STEP_UP_MANY", "Move %1 channels up"};
inline constexpr StepKind kDownOne{"IDS_STEP_DOWN_ONE", "Move channel %1 down"};
inline constexpr StepKind kDownMany{"IDS_STEP_DOWN_MANY", "Move %1 channels down"};
inline constexpr StepKind kSetMany{"IDS_STEP_SET_MANY", "Set %1 channels"};
inline constexpr StepKind kClearMany{"IDS_STEP_CLEAR_MANY", "Clear cells of %1 channels"};
inline constexpr StepKind kFill{"IDS_STEP_FILL", "Fill frequencies of %1 channels"};
inline constexpr StepKind kFillDown{"IDS_STEP_FILL_DOWN", "Fill down %1 channels"};
inline constexpr StepKind kSortFrequency{"IDS_STEP_SORT_FREQ", "Sort %1 channels by frequency"};
inline constexpr StepKind kSortName{"IDS_STEP_SORT_NAME", "Sort %1 channels by name"};
inline constexpr StepKind kMoveOne{"IDS_STEP_MOVE_ONE", "Move channel %1"};
inline constexpr StepKind kMoveMany{"IDS_STEP_MOVE_MANY", "Move %1 channels"};
inline constexpr StepKind kStock{"IDS_STEP_STOCK", "Import stock list"};
}  // namespace steps

// Every kind of step the program can name, for the translations to cover: the list above,
// the steps of the field table and of the channel columns.
std::vector<StepKind> AllStepKinds();

}  // namespace tavrik
