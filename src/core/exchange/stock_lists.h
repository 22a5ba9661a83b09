// SPDX-License-Identifier: GPL-3.0-or-later
// Stock channel lists: CSV files shipped in the program's stock folder, written from the
// public band plans (PMR446, FRS, NOAA weather, the amateur calling frequencies). A list is
// offered when at least one of its channels lies inside the current model's limits; its
// channels go into the first empty channels, so nothing the user programmed is overwritten,
// and a channel the document already has is not added a second time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/channel_csv.h"
#include "util/result.h"

namespace tavrik {

class CTavrikDoc;
class RadioImage;

// The lists the program ships, in the order they are offered; each is NAME.csv in the
// stock folder.
const std::vector<std::string>& StockListNames();
// The stock folder of a program folder (programFolder + "/stock").
std::string StockFolder(const std::string& programFolder);

struct StockList {
    std::string name;
    std::string description;             // the file's first comment line, in English
    std::vector<ParsedChannel> fitting;  // the channels this model can store, in file order
    int total = 0;                       // channels in the file
    ImportReport report;                 // the rows that do not fit, and why
};

// Reads the list NAME from the stock folder and checks it against the image's model.
Result<StockList> LoadStockList(const std::string& folder, const std::string& name,
                                const RadioImage& image);
// The same from the text of a list.
StockList ReadStockList(const std::string& name, std::string_view text, const RadioImage& image);

// Stores the list's fitting channels in the first empty channels as one undo step
// ("Import stock list") and marks the document modified. A channel the document already
// holds (the same receive and transmit frequency) is left out and counted in *skipped.
// Refused, changing nothing, when no channel fits the model, when the document already
// holds every one, or when there are fewer empty channels than channels to store. Returns
// the channels written.
Result<std::vector<int>> ImportStockList(CTavrikDoc& doc, const StockList& list,
                                         int* skipped = nullptr);

}  // namespace tavrik
