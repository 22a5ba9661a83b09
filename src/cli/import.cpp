// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli import: channels from a CSV channel list into a data file.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "exchange/channel_csv.h"
#include "exchange/stock_lists.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// Puts channels from a CSV list or a named stock list into a loaded copy of a data file and saves
// that copy under the output name. RunImport takes the options, makes sure the settings file is
// there and loads the document; then ImportStock handles a stock list, while a CSV list becomes a
// plan that is reported and then applied. Both ways end in Store, or in DryRunEnd for a dry run,
// so a failure before that point leaves the output file untouched.
constexpr char kUsage[] =
    "usage: tavrik-cli import FILE.8Q IN.csv [--first-empty | --at N] -o OUT.8Q\n"
    "       tavrik-cli import FILE.8Q IN.csv [--first-empty | --at N] --dry-run\n"
    "       tavrik-cli import FILE.8Q --stock NAME -o OUT.8Q\n\n"
    "Loads FILE.8Q, replaces the channels named in the Location column of IN.csv (a\n"
    "channel list in the generic channel CSV format) and saves the result as OUT.8Q.\n"
    "Other channels and all settings stay as they are in FILE.8Q. Frequencies are checked\n"
    "against the radio version of FILE.8Q as setting.ini describes it. Lists separated\n"
    "by commas, semicolons or tabs are read, with a point or a comma as decimal mark.\n\n"
    "With --first-empty the rows go, in the list's order, into the empty channels of\n"
    "FILE.8Q; with --at N into channels N, N+1, ... whatever they hold. Their Location\n"
    "cells are then not looked at, so lists numbered from 0 can be placed. A list that\n"
    "does not fit is refused whole.\n\n"
    "Every row that cannot be taken is reported on standard error with its line number,\n"
    "and the other rows are still imported. The exit status is 1 when no row could be\n"
    "imported (OUT.8Q is then not written).\n\n"
    "With --stock, the stock list NAME (pmr446, frs, noaa or calling; see tavrik-cli stock)\n"
    "goes into the first empty channels instead: the channels that lie inside the radio\n"
    "version's range are stored, the others are reported. Nothing is written when no\n"
    "channel fits or too few channels are empty.\n\n"
    "  -o, --output OUT.8Q   the data file to write (may be FILE.8Q itself)\n"
    "      --first-empty     the rows into the first empty channels\n"
    "      --at N            the rows into channels N (1 to 99) onwards\n"
    "      --dry-run         print the report on standard output and write nothing\n"
    "      --stock NAME      import the stock list NAME in place of IN.csv\n";

// stat follows symbolic links, so a link to a regular file counts. A folder gives false, and so
// does a path that stat cannot reach for whatever reason.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int DryRunEnd() {
    std::fputs("dry run: nothing written\n", stdout);
    return 0;
}

int Store(CTavrikDoc& doc, const std::string& output) {
    doc.PrepareSave();
    if (const Status stored = doc.StoreFile(output); !stored) {
        return Fail(ErrorText(stored.error()));
    }
    return 0;
}

// The issue lines are printed only once ImportStockList has succeeded; when it fails, its error is
// the only text.
int ImportStock(CTavrikDoc& doc, const std::string& name, const std::string& output, bool dryRun) {
    const Result<StockList> list =
        LoadStockList(StockFolder(tavrik::ProgramFolder()), name, doc.Image());
    if (!list) {
        return Fail(ErrorText(list.error()));
    }
    // The document is only the loaded copy: a dry run imports into it and stores nothing.
    const Result<std::vector<int>> imported = ImportStockList(doc, list.value());
    if (!imported) {
        // A dry run may come without -o, so output can be empty and the "not written" part is left
        // out.
        return Fail(ErrorText(imported.error()) + (dryRun ? "" : "; " + output + " not written"));
    }
    // In a dry run the report is the result and goes to stdout; otherwise it is a side note on
    // stderr.
    FILE* report = dryRun ? stdout : stderr;
    // Rows of another band are what a stock list brings on a one-band radio: listed, not
    // fatal.
    for (const std::string& line : list.value().report.IssueLines()) {
        std::fprintf(report, "%s\n", line.c_str());
    }
    // front() and back() need at least one imported channel. They give only the ends: channels 3,
    // 5 and 6 print as "3 channels imported into channels 3 to 6".
    std::fprintf(report, "%zu channels imported into channels %d to %d\n", imported.value().size(),
                 imported.value().front(), imported.value().back());
    return dryRun ? DryRunEnd() : Store(doc, output);
}

// --first-empty or --at N; nothing when neither is given. False for a usage error.
bool TakePlacement(std::vector<std::string>& args, ImportPlacement* placement) {
    const bool firstEmpty = TakeFlag(args, {"--first-empty"});
    std::string at;
    // An --at that is the last word has no value, so TakeOption leaves it in args, where it counts
    // as one more argument.
    const bool startingAt = TakeOption(args, {"--at"}, &at);
    if (firstEmpty && startingAt) {
        return false;
    }
    if (firstEmpty) {
        *placement = ImportPlacement::FirstEmpty();
    } else if (startingAt) {
        int first = 0;
        // ParseNumber takes digits only, so "--at 0", "--at +5" and "--at 1e1" all end as usage
        // errors.
        if (!ParseNumber(at, 1, kChannelCount, &first)) {
            return false;
        }
        *placement = ImportPlacement::StartingAt(first);
    }
    return true;
}

int RunImport(std::vector<std::string>& args) {
    std::string output;
    TakeOption(args, {"-o", "--output"}, &output);
    std::string stock;
    // Kept apart from the name, because "--stock=" is found but gives an empty one, which is
    // refused below.
    const bool isStock = TakeOption(args, {"--stock"}, &stock);
    const bool dryRun = TakeFlag(args, {"--dry-run"});
    ImportPlacement placement;
    const bool placed = TakePlacement(args, &placement);
    const bool placing = placement.kind != ImportPlacement::Kind::AtLocations;
    // One argument is left with --stock (FILE.8Q) and two without (FILE.8Q and IN.csv). An unknown
    // option raises the count and is caught here too. A stock list chooses its own channels, so it
    // cannot be combined with a placement.
    if (!placed || args.size() != (isStock ? 1u : 2u) || (output.empty() && !dryRun) ||
        (isStock && (stock.empty() || placing))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string settings = tavrik::SettingsPath();
    // Without the model table every frequency from 100 to 520 MHz would pass.
    if (!FileExists(settings)) {
        return Fail("cannot find " + settings +
                    ": the radio versions and their frequency limits are read from it (use "
                    "--folder DIR for another folder)");
    }
    CTavrikDoc doc(settings);
    if (const Status loaded = doc.LoadFile(args[0]); !loaded) {
        return Fail(ErrorText(loaded.error()));
    }
    if (isStock) {
        return ImportStock(doc, stock, output, dryRun);
    }
    const Result<ImportPlan> plan = PlanChannelsCsvFile(doc.Image(), args[1], placement);
    if (!plan) {
        return Fail(ErrorText(plan.error()));
    }
    const ImportReport& report = plan.value().report;
    // Printed before the count is tested, so the reasons are out even when no row could be taken.
    std::fputs(report.Text().c_str(), dryRun ? stdout : stderr);
    // Only a count of 0 is a failure: with 10 rows of which 3 are refused, the other 7 are stored
    // and the status is 0. A dry run gives the same 1 for an empty result.
    if (report.imported == 0) {
        return Fail(dryRun ? "nothing imported" : "nothing imported; " + output + " not written");
    }
    // Ends before the plan is applied, unlike a stock dry run, which changes its loaded copy.
    if (dryRun) {
        return DryRunEnd();
    }
    ApplyImportPlan(doc, plan.value());
    return Store(doc, output);
}

const bool registered = RegisterCommand(
    {"import", "replace channels of a data file from a CSV channel list", kUsage, RunImport});

}  // namespace
}  // namespace tavrik::cli
