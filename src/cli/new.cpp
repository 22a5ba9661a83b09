// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli new: writes a new data file as the program starts with, for any model.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// Creates a data file from the defaults of one model table entry and stores it under the output
// name. RunNew checks its arguments before it looks at the settings file, and the entry number
// against the table before it builds the document, so a refused model leaves an existing output
// file alone. ParseModel takes plain digits from 0 to 99, so "-1" and "1x" are refused.
bool ParseModel(const std::string& text, int* model) {
    return ParseNumber(text, 0, 99, model);
}

int RunNew(std::vector<std::string>& args) {
    std::string output;
    std::string modelText = "0";
    TakeOption(args, {"--model", "-m"}, &modelText);
    // "--output=" is found but gives an empty name, hence the second test.
    if (!TakeOption(args, {"--output", "-o"}, &output) || output.empty()) {
        return Fail("new: no output file given (use -o FILE.8Q)", 2);
    }
    if (!args.empty()) {
        return Fail("new: unexpected argument '" + args.front() + "'", 2);
    }
    int model = 0;
    if (!ParseModel(modelText, &model)) {
        return Fail(
            "new: --model takes an entry number of the model table, not '" + modelText + "'", 2);
    }
    const std::string settings = SettingsPath();
    if (::access(settings.c_str(), R_OK) != 0) {
        return Fail("new: cannot find the file " + settings);
    }
    const size_t entries = ReadModelTable(settings).size();
    // With 5 entries, 0 to 4 pass and 5 is refused. An empty table still lets 0 through, so the
    // default works without any entry.
    if (static_cast<size_t>(model) >= entries && !(model == 0 && entries == 0)) {
        return Fail("new: model " + std::to_string(model) + " is not in the model table of " +
                    settings + " (" + std::to_string(entries) + " entries)");
    }

    CTavrikDoc doc(settings);
    doc.NewDocument();
    // Entry 0 keeps what NewDocument set up. ChangeModel must come after NewDocument, as it works
    // on the document made there.
    if (model != 0) {
        // What choosing another frequency range does: a cleared image for that model.
        doc.ChangeModel(model);
    }
    doc.PrepareSave();
    if (const Status stored = doc.StoreFile(output); !stored) {
        return Fail(ErrorText(stored.error()));
    }
    return 0;
}

const bool registered = RegisterCommand({
    "new",
    "write a new data file with a model's defaults",
    "usage: tavrik-cli new [--model N] -o FILE.8Q\n\n"
    "Writes a new data file as the program starts with: model table entry N of\n"
    "setting.ini (default 0) with its default channel, VFOs and options.\n\n"
    "  -m, --model N    entry number of [ModelInfo] in setting.ini\n"
    "  -o, --output F   the data file to write (replaced if it exists)\n",
    RunNew,
});

}  // namespace
}  // namespace tavrik::cli
