// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli export: the channels of a data file as a CSV channel list.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "exchange/channel_csv.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// Loads one data file and writes its channel list either to standard output or to a named file.
// The two targets take different routes: standard output gets the whole text built in memory,
// while a file is left to ExportChannelsCsvFile. Wrong arguments print the usage and give 2, and
// failures after that give Fail's default of 1.
constexpr char kUsage[] =
    "usage: tavrik-cli export FILE.8Q [-o OUT.csv]\n\n"
    "Writes the used channels of FILE.8Q as a channel list in the generic channel CSV\n"
    "format (Location, Name, Frequency, Duplex, Offset, Tone, ...), one row per channel.\n"
    "Without -o the list goes to standard output.\n\n"
    "  -o, --output OUT.csv   write the list to OUT.csv\n";

int RunExport(std::vector<std::string>& args) {
    std::string output;
    TakeOption(args, {"-o", "--output"}, &output);
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CTavrikDoc doc(tavrik::SettingsPath());
    if (const Status loaded = doc.LoadFile(args[0]); !loaded) {
        return Fail(ErrorText(loaded.error()));
    }
    if (output.empty()) {
        // Whether it reached standard output is checked for every command as it ends.
        const std::string csv = ExportChannelsCsv(doc);
        std::fwrite(csv.data(), 1, csv.size(), stdout);
        return 0;
    }
    // Never truncated first: an interrupted export or a full disk keeps the old list.
    if (const Status written = ExportChannelsCsvFile(doc, output); !written) {
        return Fail(ErrorText(written.error()));
    }
    return 0;
}

const bool registered = RegisterCommand(
    {"export", "write the channels of a data file as a CSV channel list", kUsage, RunExport});

}  // namespace
}  // namespace tavrik::cli
