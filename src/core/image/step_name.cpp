// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/step_name.h"

#include "i18n/language.h"
#include "image/channel_columns.h"
#include "image/fields.h"
#include "image/image_diff.h"

namespace tavrik {
namespace {

// The arguments with the words in braces put into words.
std::vector<std::string> Arguments(const StepName& name, const DiffWords& words) {
    std::vector<std::string> args;
    args.reserve(name.args.size());
    for (const std::string& arg : name.args) {
        // Each argument is put into words before it is filled in; the words function passed in
        // decides the language.
        args.push_back(DescribeValue(arg, words));
    }
    return args;
}

}  // namespace

StepName CountedStep(const StepKind& one, const StepKind& many, const std::vector<int>& channels) {
    // front() is read only when there is exactly one channel. {7} gives the single form with "7",
    // {3, 4, 9} the plural with "3", and an empty list the plural with "0".
    const size_t number =
        channels.size() == 1 ? static_cast<size_t>(channels.front()) : channels.size();
    return StepName(channels.size() == 1 ? one : many, {std::to_string(number)});
}

std::string EnglishStepText(const StepName& name) {
    return FormatText(name.english, Arguments(name, EnglishDiffWord));
}

std::string StepText(const StepName& name) {
    // A name without a key is plain text, so it skips the lookup; its arguments are still filled
    // in.
    const std::string pattern =
        name.key.empty() ? name.english : LookupText(name.key, name.english);
    return FormatText(pattern, Arguments(name, DiffWord));
}

std::vector<StepKind> AllStepKinds() {
    using namespace steps;
    // Kept by hand: a constant added to the steps namespace must be added here too, or the
    // translations will not be asked to cover it.
    std::vector<StepKind> kinds = {
        kFmPreset, kFmFrequency, kFmPresets, kRange,      kRead,   kImport,   kPaste,
        kCutOne,   kCutMany,     kDeleteOne, kDeleteMany, kInsert, kUpOne,    kUpMany,
        kDownOne,  kDownMany,    kSetMany,   kClearMany,  kFill,   kFillDown, kSortFrequency,
        kSortName, kMoveOne,     kMoveMany,  kStock,
    };
    kinds.push_back({fields::kOptionStepKey, fields::kOptionStepEnglish});
    for (const fields::OptionField& f : fields::Options()) {
        // An option without a step key of its own adds no entry.
        if (!f.stepKey.empty()) {
            kinds.push_back({f.stepKey, f.stepEnglish});
        }
    }
    for (const fields::VfoField& f : fields::VfoFields()) {
        // A StepKind only views its texts, so the tables must outlive the returned list.
        kinds.push_back({f.stepKey, f.stepEnglish});
    }
    for (const columns::ColumnInfo& c : columns::kColumns) {
        kinds.push_back({c.stepKey, c.stepEnglish});
    }
    return kinds;
}

}  // namespace tavrik
