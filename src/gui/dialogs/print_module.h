// SPDX-License-Identifier: GPL-3.0-or-later
// The printing commands live in a module of their own (tavrik-print), loaded on the first
// print, preview or page set-up, so that a start of the window does not map Qt's print
// support. The module uses the program's own symbols (texts, the document, the channel
// cells), so it is built with the program and fits that build alone.
#pragma once

#include <string>

namespace tavrik::gui {

class Shell;

// Raised whenever the table below changes shape, so that a module of another build is
// refused instead of called through the wrong slots.
constexpr int kPrintModuleVersion = 1;

struct PrintCommands {
    int version;
    void (*print)(Shell& shell);
    void (*preview)(Shell& shell);
    void (*setup)(Shell& shell);
};

// The module's file, beside the program: <program folder>/../lib/tavrik/tavrik-print.so.
std::string PrintModulePath();

// Loads the module at path once and returns its commands; on failure nullptr, and the
// reason (the loader's own words) in *reason.
const PrintCommands* LoadPrintModule(const std::string& path, std::string* reason);

}  // namespace tavrik::gui

extern "C" {
// The module's one entry.
const tavrik::gui::PrintCommands* tavrik_print_commands();
}
