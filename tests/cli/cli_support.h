// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line tests share: quoting for the shell that runs the CLI, and data
// files that the checks before a write take as sound.
#pragma once

#include <string>

#include "image/tavrik_doc.h"

namespace tavrik::testing {

// s in single quotes for /bin/sh, with each ' inside written as '\''.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// The bytes of a data file as the program stores one: a new document of entry model of
// the model table in settingsPath, channels 2, 7 and 50 receiving on rx and sending 5 MHz
// below it, the squelch at squelch. rx must lie 5 MHz or more inside the model's limits.
inline std::string SoundFile(const std::string& settingsPath, int model = 0,
                             const std::string& rx = "145.50000", int squelch = 3) {
    CTavrikDoc doc(settingsPath);
    doc.NewDocument();
    if (model != 0) {
        doc.DeleteContents();
        doc.SelectModel(model);
    }
    {
        CTavrikDoc::StepScope step(doc, "fixture");
        for (const int n : {2, 7, 50}) {
            step.Image().SetFreqText(n, true, rx);
            step.Image().SetFreqText(n, false, "005.00000");
            step.Image().SetShift(n, 1);
        }
        step.Image().SetSquelch(squelch);
    }
    doc.PrepareSave();
    std::string bytes(doc.Header().begin(), doc.Header().end());
    return bytes + std::string(doc.Image().begin(), doc.Image().end());
}

}  // namespace tavrik::testing
