/*
 * Turns the CSV text of a named list into the channels a radio image can take, and then puts those
 * into a document. LoadStockList checks the name and reads the file, and ReadStockList sorts the
 * rows into fitting and skipped ones. ImportStockList takes that result and checks only that there
 * is room, so the list has to be read against the same model as the document's image.
 */
#include "exchange/stock_lists.h"

#include <algorithm>

#include "image/radio_image.h"
#include "image/tavrik_doc.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik {
namespace {

// Blank lines before the comment are skipped, but a data row ends the search: a list that starts
// with a row gets an empty description.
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
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and a blank last
        // line would loop forever.
        if (eol == std::string_view::npos) {
            break;
        }
        text.remove_prefix(eol + 1);
    }
    return {};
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
    // Skipped rows count too: 8 fitting and 2 skipped give 10.
    list.total = static_cast<int>(list.fitting.size()) + list.report.skipped;
    return list;
}

Result<StockList> LoadStockList(const std::string& folder, const std::string& name,
                                const RadioImage& image) {
    const auto& names = StockListNames();
    // The name becomes part of a path below, so only names from the table get that far.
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

std::vector<int> EmptyChannels(const RadioImage& image) {
    std::vector<int> empty;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (image.IsRxEmpty(n)) {
            empty.push_back(n);
        }
    }
    return empty;
}

Result<std::vector<int>> ImportStockList(CTavrikDoc& doc, const StockList& list) {
    if (list.fitting.empty()) {
        return Error(ErrorCode::Invalid, "IDS_STOCK_NONE_FITS",
                     "no channel of the list %1 lies inside this radio's range %2 to %3 MHz",
                     {list.name, doc.Image().GetLimitText(0), doc.Image().GetLimitText(1)});
    }
    const std::vector<int> empty = EmptyChannels(doc.Image());
    if (empty.size() < list.fitting.size()) {
        return Error(
            ErrorCode::Invalid, "IDS_STOCK_NO_ROOM",
            "the list %1 needs %2 empty channels; only %3 are empty",
            {list.name, std::to_string(list.fitting.size()), std::to_string(empty.size())});
    }
    // With channels 3, 7 and 9 empty and two to store, this takes 3 and 7; the size check above
    // keeps the range inside the vector.
    std::vector<int> written(empty.begin(),
                             empty.begin() + static_cast<std::ptrdiff_t>(list.fitting.size()));
    {
        // Both refusals return before the step opens, so a refused import leaves no undo step.
        CTavrikDoc::StepScope step(doc, "Import stock list");
        for (size_t i = 0; i < written.size(); ++i) {
            ApplyChannel(step.Image(), written[i], list.fitting[i]);
        }
    }
    doc.SetModifiedFlag(true);
    return written;
}

}  // namespace tavrik
