// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli stock: the stock channel lists shipped with the program.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "exchange/stock_lists.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// Loads each stock list against a document's image and prints its name, channel total and
// description. With a data file named, that file's image is the one the lists are loaded against,
// and each line gains the number of channels that fit.
constexpr char kUsage[] =
    "usage: tavrik-cli stock [FILE.8Q]\n\n"
    "Lists the stock channel lists shipped with the program (pmr446, frs, noaa, calling),\n"
    "with their number of channels and what they hold. With FILE.8Q, also how many of each\n"
    "list's channels the radio version of FILE.8Q can store.\n\n"
    "Import one with: tavrik-cli import FILE.8Q --stock NAME -o OUT.8Q\n";

int RunStock(std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CTavrikDoc doc(tavrik::SettingsPath());
    // A new document supplies the image when no file is named. A named file is loaded over it, and
    // if that fails the command ends before any list is printed.
    doc.NewDocument();
    const bool withFile = !args.empty();
    if (withFile) {
        if (const Status loaded = doc.LoadFile(args[0]); !loaded) {
            return Fail(ErrorText(loaded.error()));
        }
    }
    const std::string folder = StockFolder(tavrik::ProgramFolder());
    int status = 0;
    for (const std::string& name : StockListNames()) {
        const Result<StockList> list = LoadStockList(folder, name, doc.Image());
        // A list that cannot be loaded costs only its own line: the rest are still printed, and
        // status 1 tells at the end that one was missing.
        if (!list) {
            std::fprintf(stderr, "tavrik-cli: %s\n", ErrorText(list.error()).c_str());
            status = 1;
            continue;
        }
        const StockList& l = list.value();
        std::printf("%-8s %3d channels", name.c_str(), l.total);
        if (withFile) {
            std::printf(", %3zu fit this radio", l.fitting.size());
        }
        std::printf("  %s\n", l.description.c_str());
    }
    return status;
}

const bool registered = RegisterCommand(
    {"stock", "list the stock channel lists shipped with the program", kUsage, RunStock});

}  // namespace
}  // namespace tavrik::cli
