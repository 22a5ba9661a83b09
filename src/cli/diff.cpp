// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli diff: what differs between two data files, or between the radio and a file,
// field by field.
#include <string>
#include <vector>

#include "command.h"
#include "comparison.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/image_diff.h"
#include "image/tavrik_doc.h"
#include "transfer_backup.h"
#include "transfer_command.h"

namespace tavrik::cli {
namespace {

// Loads two images, prints their differences through PrintComparison and turns the count into an
// exit status. RunDiff settles the arguments, then fills before and after, either from two files
// or from the radio and one file. A failed load or read ends the run before anything is compared;
// after the comparison a lost trace outranks lost output, and both outrank the answer 0 or 1.
constexpr int kExitDifferent = 1;

// Must stay above registered: the two are initialised in the order they are defined, and the
// command keeps the pointer from kUsage.c_str(), so the string must not change afterwards either.
const std::string kUsage =
    std::string(
        "usage: tavrik-cli diff OLD.8Q NEW.8Q\n"
        "       tavrik-cli diff --port N|DEVICE [--trace FILE] [--no-backup] FILE.8Q\n"
        "Prints what differs, one line per field: channel, field, old -> new; options;\n"
        "VFOs; FM presets; model; bytes no field explains by address. Two files are\n"
        "compared over the whole image. With --port the radio is read (nothing is\n"
        "written to it) and compared with FILE over the bytes a write sends: the\n"
        "radio's values are old, the file's new, so the list is what writing FILE\n"
        "would change.\n") +
    kTransferOptionHelp + kBackupOptionHelp +
    "exit status:\n"
    "  0    no differences\n"
    "  1    the images differ\n"
    "  2    wrong arguments\n"
    "  3    a data file could not be loaded\n"
    "  4..8, 130  reading the radio or writing its trace failed, as for\n"
    "       'tavrik-cli read'\n" +
    std::string(kExitOutputHelp);

// Tells a failure on stderr and leaves *image as it was. The 1 that Fail returns is dropped,
// because here 1 means that the images differ; RunDiff returns kExitFile instead.
bool LoadImage(const std::string& path, RadioImage* image) {
    CTavrikDoc doc(SettingsPath());
    if (const Status loaded = doc.Load(path); !loaded) {
        Fail(ErrorText(loaded.error()));
        return false;
    }
    *image = RadioImage(doc.Image().Bytes());
    return true;
}

int RunDiff(std::vector<std::string>& args) {
    TransferOptions options;
    if (!TakeTransferOptions(args, &options)) {
        return kExitUsage;
    }
    const bool fromRadio = options.portNumber > 0 || !options.port.empty();
    const bool backup = TakeFlag(args, {"--no-backup"}) == false;
    // The known options are already out of args, so a word that still starts with '-' is unknown.
    // A lone "-" passes as a file name.
    for (const std::string& a : args) {
        if (a.size() > 1 && a[0] == '-') {
            return Fail("diff: unknown option '" + a + "' (try diff --help)", kExitUsage);
        }
    }
    if (args.size() != (fromRadio ? 1u : 2u)) {
        return Fail(fromRadio ? "diff --port needs one FILE.8Q (try diff --help)"
                              : "diff needs two files, or --port and one file (try diff --help)",
                    kExitUsage);
    }
    if (!options.trace.empty() && !fromRadio) {
        return Fail("diff: --trace goes with --port", kExitUsage);
    }

    RadioImage before, after;
    CompareScope scope = CompareScope::File;
    TransferReport report;
    if (fromRadio) {
        // The file is loaded before the radio is read, so a wrong file name fails without a
        // transfer.
        if (!LoadImage(args[0], &after)) {
            return kExitFile;
        }
        // Read as the read command does, into a fresh document's image.
        CTavrikDoc doc(SettingsPath());
        ImageBytes buffer;
        const int status = ReadIntoNewDocument(doc, options, backup, &buffer, &report);
        if (status != kExitDone) {
            return status;
        }
        before = RadioImage(buffer);
        scope = CompareScope::Radio;
    } else if (!LoadImage(args[0], &before) || !LoadImage(args[1], &after)) {
        return kExitFile;
    }

    const size_t differences = PrintComparison(before, after, scope);
    // "The images differ" is only the answer when what was asked for got through.
    if (report.traceFailed) {
        return kExitTrace;
    }
    // CheckOutput in main replaces only a status 0, so without this test a cut list of differences
    // would end as 1.
    if (OutputFailed()) {
        return kExitOutput;
    }
    return differences == 0 ? kExitDone : kExitDifferent;
}

const bool registered =
    RegisterCommand({"diff", "show what differs between two .8Q files or the radio and a file",
                     kUsage.c_str(), RunDiff});

}  // namespace
}  // namespace tavrik::cli
