// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/stock_lists.h"

#include <algorithm>
#include <set>
#include <utility>

#include "image/radio_image.h"
#include "image/tavrik_doc.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik {
namespace {

// Turns a shipped CSV into channels of the open document. Loading accepts only a known name, reads
// the file and parses it against the image's model, keeping the fitting rows and a report on the
// rest. Importing tries those rows on a copy of the image, drops the ones whose stored frequencies
// are already present, and writes to the document only after every check has passed.
std::string FirstComment(std::string_view text) {
    while (!text.empty()) {
        const size_t eol = text.find_first_of("\r\n");
        const std::string_view line = Trim(text.substr(0, eol));
        if (!line.empty()) {
            if (line.front() != '#') {
                break;
            }
            return std::string(Trim(line.substr(1)));
        }
        if (eol == std::string_view::npos) {
            break;
        }
        // Steps over one character only: the \n of a \r\n pair then starts an empty line, which
        // the loop passes over.
        text.remove_prefix(eol + 1);
    }
    return {};
}

// A channel by what makes it the same channel to the user: where it receives and where it
// transmits ("" for receive-only), as the image stores them.
using Frequencies = std::pair<std::string, std::string>;

// The key for finding duplicates. Nothing else counts, so two channels on the same frequencies
// with different tones are one and the same here.
Frequencies FrequenciesOf(const RadioImage& image, int channel) {
    return {image.GetFreqText(channel, true), image.GetTransmitText(channel)};
}

}  // namespace

const std::vector<std::string>& StockListNames() {
    static const std::vector<std::string> names = {"pmr446", "frs", "noaa", "calling"};
    return names;
}

std::string StockFolder(const std::string& programFolder) {
    return programFolder + "/stock";
}

StockList ReadStockList(const std::string& name, std::string_view text, const RadioImage& image) {
    StockList list;
    list.name = name;
    list.description = FirstComment(text);
    list.report = ParseChannelsCsv(text, image, &list.fitting, CsvLocations::Ignored);
    // Skipped rows count too: 14 fitting and 2 skipped give 16.
    list.total = static_cast<int>(list.fitting.size()) + list.report.skipped;
    return list;
}

Result<StockList> LoadStockList(const std::string& folder, const std::string& name,
                                const RadioImage& image) {
    const auto& names = StockListNames();
    // Only a name from the fixed list becomes part of a file path.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return Error(ErrorCode::NotFound, "IDS_STOCK_UNKNOWN",
                     "%1 is not a stock list (pmr446, frs, noaa, calling)", {name});
    }
    Result<std::string> text =
        file_io::ReadFile(folder + "/" + name + ".csv", file_io::kMaxTextFileBytes);
    if (!text) {
        return text.error();
    }
    return ReadStockList(name, text.value(), image);
}

Result<std::vector<int>> ImportStockList(CTavrikDoc& doc, const StockList& list, int* skipped) {
    const RadioImage& image = doc.Image();
    if (list.fitting.empty()) {
        return Error(ErrorCode::Invalid, "IDS_STOCK_NONE_FITS",
                     "no channel of the list %1 lies inside this radio's range %2 to %3 MHz",
                     {list.name, image.GetLimitText(0), image.GetLimitText(1)});
    }
    const std::vector<int> empty = EmptyChannels(image);
    std::set<Frequencies> present;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (!image.IsRxEmpty(n)) {
            present.insert(FrequenciesOf(image, n));
        }
    }
    // Each row as it will be stored, tried on a copy, so that it is compared in the image's
    // own form (snapped, receive-only) rather than as the file wrote it. A row that repeats
    // an earlier one of the list is left out as well.
    std::vector<const ParsedChannel*> rows;
    RadioImage trial = image;
    // With no empty channel, channel 1 of the copy serves. Its own frequencies are already in the
    // set, so a full document can still tell "all present" from "no room".
    const int scratch = empty.empty() ? 1 : empty.front();
    for (const ParsedChannel& row : list.fitting) {
        // Emptied before each row, so that nothing of the previous row is left in the comparison.
        EmptyChannel(trial, scratch);
        ApplyChannel(trial, scratch, row);
        // The insert succeeds only for a new pair and records it at once, which is how a later
        // repeat within the list is caught.
        if (present.insert(FrequenciesOf(trial, scratch)).second) {
            rows.push_back(&row);
        }
    }
    // Set before the next two refusals, so the caller has the count even when they return an
    // error.
    if (skipped != nullptr) {
        *skipped = static_cast<int>(list.fitting.size() - rows.size());
    }
    if (rows.empty()) {
        return Error(ErrorCode::Invalid, "IDS_STOCK_ALL_PRESENT",
                     "Every channel of the list %1 is already in the document.", {list.name});
    }
    if (empty.size() < rows.size()) {
        return Error(ErrorCode::Invalid, "IDS_STOCK_NO_ROOM",
                     "the list %1 needs %2 empty channels; only %3 are empty",
                     {list.name, std::to_string(rows.size()), std::to_string(empty.size())});
    }
    std::vector<int> written(empty.begin(),
                             empty.begin() + static_cast<std::ptrdiff_t>(rows.size()));
    {
        // The inner block closes the undo step before the document is marked modified.
        CTavrikDoc::StepScope step(doc, StepName(steps::kStock));
        for (size_t i = 0; i < written.size(); ++i) {
            ApplyChannel(step.Image(), written[i], *rows[i]);
        }
    }
    doc.SetModifiedFlag(true);
    return written;
}

}  // namespace tavrik
