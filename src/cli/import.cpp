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
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// Changes channels of a data file in memory and stores the result under the output name. RunImport
// checks the arguments and the settings file, loads the document, then either hands over to
// ImportStock or imports the CSV itself; both routes end in Store. Nothing is written before that
// last step, so a failed import leaves the output file as it was. Because loading is finished by
// then, input and output may be the same file.
constexpr char kUsage[] =
    "usage: tavrik-cli import FILE.8Q IN.csv -o OUT.8Q\n"
    "       tavrik-cli import FILE.8Q --stock NAME -o OUT.8Q\n\n"
    "Loads FILE.8Q, replaces the channels named in the Location column of IN.csv (a\n"
    "channel list in the generic channel CSV format) and saves the result as OUT.8Q.\n"
    "Other channels and all settings stay as they are in FILE.8Q. Frequencies are checked\n"
    "against the radio version of FILE.8Q as setting.ini describes it.\n\n"
    "Every row that cannot be taken is reported on standard error with its line number,\n"
    "and the other rows are still imported. The exit status is 1 when no row could be\n"
    "imported (OUT.8Q is then not written).\n\n"
    "With --stock, the stock list NAME (pmr446, frs, noaa or calling; see tavrik-cli stock)\n"
    "goes into the first empty channels instead: the channels that lie inside the radio\n"
    "version's range are stored, the others are reported. Nothing is written when no\n"
    "channel fits or too few channels are empty.\n\n"
    "  -o, --output OUT.8Q   the data file to write (may be FILE.8Q itself)\n"
    "      --stock NAME      import the stock list NAME in place of IN.csv\n";

// True only for a regular file, with symbolic links followed. A folder of that name, or a path
// stat cannot reach for whatever reason, counts as missing.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The last step of both import routes. PrepareSave has to come before StoreFile, as it works on
// the document that is about to be written.
int Store(CTavrikDoc& doc, const std::string& output) {
    doc.PrepareSave();
    if (const Status stored = doc.StoreFile(output); !stored) {
        return Fail(ErrorText(stored.error()));
    }
    return 0;
}

int ImportStock(CTavrikDoc& doc, const std::string& name, const std::string& output) {
    // The list is loaded against the image of the opened document, so the same stock name can give
    // different usable channels for another radio version.
    const Result<StockList> list =
        LoadStockList(StockFolder(tavrik::ProgramFolder()), name, doc.Image());
    if (!list) {
        return Fail(ErrorText(list.error()));
    }
    const Result<std::vector<int>> imported = ImportStockList(doc, list.value());
    if (!imported) {
        return Fail(ErrorText(imported.error()) + "; " + output + " not written");
    }
    // Rows of another band are what a stock list brings on a one-band radio: listed, not
    // fatal.
    for (const std::string& line : list.value().report.IssueLines()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Only the first and last entries are named, so the range can span channels that were not
    // touched: entries 5, 6 and 9 print as "3 channels imported into channels 5 to 9".
    std::fprintf(stderr, "%zu channels imported into channels %d to %d\n", imported.value().size(),
                 imported.value().front(), imported.value().back());
    return Store(doc, output);
}

int RunImport(std::vector<std::string>& args) {
    std::string output;
    TakeOption(args, {"-o", "--output"}, &output);
    std::string stock;
    const bool isStock = TakeOption(args, {"--stock"}, &stock);
    // With --stock only FILE.8Q may remain in args, otherwise FILE.8Q and IN.csv. An option given
    // with an empty value, such as --stock=, is refused like a missing one.
    if (args.size() != (isStock ? 1u : 2u) || output.empty() || (isStock && stock.empty())) {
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
        return ImportStock(doc, stock, output);
    }
    const Result<ImportReport> imported = ImportChannelsCsvFile(doc, args[1]);
    if (!imported) {
        return Fail(ErrorText(imported.error()));
    }
    const ImportReport& report = imported.value();
    // Printed before the check for zero rows, so the reasons for refused rows are seen even when
    // the command fails.
    std::fputs(report.Text().c_str(), stderr);
    // An import in which no row was taken is still a valid result object, so it needs its own
    // check to keep the output from being written.
    if (report.imported == 0) {
        return Fail("nothing imported; " + output + " not written");
    }
    return Store(doc, output);
}

const bool registered = RegisterCommand(
    {"import", "replace channels of a data file from a CSV channel list", kUsage, RunImport});

}  // namespace
}  // namespace tavrik::cli
