// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a channel list: where its rows go (their Locations, the first empty channels,
// or from a channel the user names), what the names become, and the one undo step.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "exchange/channel_csv.h"
#include "exchange/csv_text.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "image/tavrik_doc.h"
#include "util/file_io.h"

namespace tavrik {
namespace {

using csv::Message;

// Refuses the whole list: a part of it stored elsewhere than asked is worse than none.
void Refuse(ImportPlan* plan, Error why) {
    plan->report.Add({0, std::move(why), true});
    plan->rows.clear();
    plan->channels.clear();
    plan->report.imported = 0;
}

// The channel of each row, by the placement; the list refused when the rows do not fit.
void Place(const RadioImage& image, const ImportPlacement& placement, ImportPlan* plan) {
    const size_t count = plan->rows.size();
    const std::string rows = std::to_string(count);
    switch (placement.kind) {
        case ImportPlacement::Kind::AtLocations:
            for (const ParsedChannel& row : plan->rows) {
                plan->channels.push_back(row.location);
            }
            return;
        case ImportPlacement::Kind::FirstEmpty: {
            const std::vector<int> empty = EmptyChannels(image);
            if (empty.size() < count) {
                Refuse(plan, Message("IDS_CSV_PLACE_NO_EMPTY",
                                     "the list has %1 channels to store, but only %2 channels "
                                     "are empty; nothing imported",
                                     {rows, std::to_string(empty.size())}));
                return;
            }
            plan->channels.assign(empty.begin(), empty.begin() + static_cast<long>(count));
            return;
        }
        case ImportPlacement::Kind::StartingAt: {
            const int first = placement.first;
            if (first < 1 || first > kChannelCount) {
                Refuse(plan, Message("IDS_CSV_PLACE_BAD_START",
                                     "channel %1 is not a channel number 1 to 99",
                                     {std::to_string(first)}));
                return;
            }
            const size_t room = static_cast<size_t>(kChannelCount - first + 1);
            if (room < count) {
                Refuse(plan, Message("IDS_CSV_PLACE_NO_ROOM",
                                     "the list has %1 channels to store, but from channel %2 "
                                     "there is room for %3 (the last is 99); nothing imported",
                                     {rows, std::to_string(first), std::to_string(room)}));
                return;
            }
            for (size_t i = 0; i < count; ++i) {
                plan->channels.push_back(first + static_cast<int>(i));
            }
            return;
        }
    }
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (const int n : numbers) {
        out += (out.empty() ? "" : ", ") + std::to_string(n);
    }
    return out;
}

// Names that the file wrote differently but the radio will show alike: the user cannot
// tell those channels apart on the radio.
void WarnEqualNames(ImportPlan* plan) {
    // The row that ends up in each channel: a later row for the same Location wins.
    std::array<const ParsedChannel*, kChannelCount + 1> stored{};
    for (size_t i = 0; i < plan->rows.size(); ++i) {
        stored[plan->channels[i]] = &plan->rows[i];
    }
    struct Group {
        std::vector<int> channels;
        std::set<std::string> given;
    };
    std::map<std::string, Group> byName;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (stored[n] != nullptr && !stored[n]->name.empty()) {
            Group& group = byName[stored[n]->name];
            group.channels.push_back(n);
            group.given.insert(stored[n]->given);
        }
    }
    for (const auto& [name, group] : byName) {
        if (group.given.size() < 2) {
            continue;  // written alike in the file too: as the user meant it
        }
        std::string written;
        for (const std::string& g : group.given) {
            written += (written.empty() ? "" : ", ") + csv::Quote(g);
        }
        ImportIssue issue{0,
                          Message("IDS_CSV_NAMES_EQUAL",
                                  "channels %1 will all be named %2 (the list names them %3)",
                                  {JoinNumbers(group.channels), csv::Quote(name), written}),
                          false};
        issue.isWarning = true;
        plan->report.Add(std::move(issue));
    }
}

int DistinctChannels(const std::vector<int>& channels) {
    return static_cast<int>(std::set<int>(channels.begin(), channels.end()).size());
}

// A byte order mark of UTF-16 in either byte order, or a first line whose every second
// byte is NUL, as plain letters in UTF-16 are; a UTF-8 text has neither.
bool IsUtf16Text(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return true;
    }
    const std::string_view line = text.substr(0, std::min(text.find('\n'), size_t{256}));
    if (line.size() < 4) {
        return false;
    }
    // In little-endian order the NUL follows each letter; in big-endian order it comes first.
    for (const size_t zero : {size_t{1}, size_t{0}}) {
        bool pattern = true;
        for (size_t i = 0; i + 1 < line.size() && pattern; i += 2) {
            pattern = line[i + zero] == '\0' && line[i + 1 - zero] != '\0';
        }
        if (pattern) {
            return true;
        }
    }
    return false;
}

Result<std::string> ReadListFile(const std::string& path) {
    Result<std::string> text = file_io::ReadFile(path, file_io::kMaxTextFileBytes);
    if (!text) {
        return text.error();
    }
    // Read as bytes of UTF-8 it is one row of NULs and stray letters: say what it is.
    if (IsUtf16Text(text.value())) {
        return Error(ErrorCode::BadContent, "IDS_CSV_UTF16",
                     "%1 is UTF-16 text: save the channel list as UTF-8 and import it again",
                     {path});
    }
    return text;
}

}  // namespace

std::vector<int> EmptyChannels(const RadioImage& image) {
    std::vector<int> empty;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (image.IsRxEmpty(n)) {
            empty.push_back(n);
        }
    }
    return empty;
}

ImportPlan PlanChannelsCsv(std::string_view text, const RadioImage& image,
                           const ImportPlacement& placement) {
    ImportPlan plan;
    const CsvLocations locations = placement.kind == ImportPlacement::Kind::AtLocations
                                       ? CsvLocations::Required
                                       : CsvLocations::Ignored;
    plan.report = ParseChannelsCsv(text, image, &plan.rows, locations);
    if (plan.rows.empty()) {
        return plan;
    }
    Place(image, placement, &plan);
    if (plan.rows.empty()) {
        return plan;
    }
    WarnEqualNames(&plan);
    // A later row for the same channel replaces the earlier one: what counts is how many
    // channels are stored, not how many rows were read.
    plan.report.imported = DistinctChannels(plan.channels);
    return plan;
}

ImportReport ApplyImportPlan(CTavrikDoc& doc, const ImportPlan& plan) {
    if (plan.rows.empty()) {
        return plan.report;
    }
    {
        CTavrikDoc::StepScope step(doc, StepName(steps::kImport));
        for (size_t i = 0; i < plan.rows.size(); ++i) {
            ApplyChannel(step.Image(), plan.channels[i], plan.rows[i]);
        }
    }
    doc.SetModifiedFlag(true);
    return plan.report;
}

ImportReport ImportChannelsCsv(CTavrikDoc& doc, std::string_view text,
                               const ImportPlacement& placement) {
    return ApplyImportPlan(doc, PlanChannelsCsv(text, doc.Image(), placement));
}

Result<ImportReport> ImportChannelsCsvFile(CTavrikDoc& doc, const std::string& path,
                                           const ImportPlacement& placement) {
    Result<std::string> text = ReadListFile(path);
    if (!text) {
        return text.error();
    }
    return ImportChannelsCsv(doc, text.value(), placement);
}

Result<ImportPlan> PlanChannelsCsvFile(const RadioImage& image, const std::string& path,
                                       const ImportPlacement& placement) {
    Result<std::string> text = ReadListFile(path);
    if (!text) {
        return text.error();
    }
    return PlanChannelsCsv(text.value(), image, placement);
}

}  // namespace tavrik
