// SPDX-License-Identifier: GPL-3.0-or-later
// The print commands of the window: they load the printing module on first use and pass
// the command on to it.
#include <dlfcn.h>

#include "common/message_box.h"
#include "common/shell.h"
#include "dialogs/dialogs.h"
#include "dialogs/print_module.h"
#include "i18n/app_paths.h"

namespace tavrik::gui {

std::string PrintModulePath() {
    // Only the program's own folder: a library named from the current folder or from the
    // environment would run someone else's code inside the program.
    return ExecutableFolder() + "/../lib/tavrik/tavrik-print.so";
}

const PrintCommands* LoadPrintModule(const std::string& path, std::string* reason) {
    // Bound at once, so that a module that does not fit this program fails here and not
    // halfway through a printout. It is never unloaded: the printer and dialogs it made
    // live on in the application.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        *reason = error != nullptr ? error : path;
        return nullptr;
    }
    using Entry = const PrintCommands* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "tavrik_print_commands"));
    const PrintCommands* commands = entry != nullptr ? entry() : nullptr;
    if (commands == nullptr || commands->version != kPrintModuleVersion) {
        *reason = path + ": not a printing module of this program";
        return nullptr;
    }
    return commands;
}

namespace {

// The module's commands, or nullptr after telling the user why printing is unavailable.
// A failed load is tried again next time, so a module installed meanwhile is found.
const PrintCommands* Commands(Shell& shell) {
    static const PrintCommands* loaded = nullptr;
    if (loaded == nullptr) {
        std::string reason;
        loaded = LoadPrintModule(PrintModulePath(), &reason);
        if (loaded == nullptr) {
            ShowError(shell.Window(),
                      Text("IDS_PRINT_UNAVAILABLE",
                           "Printing is not available: its module could not be loaded.\n%1")
                          .arg(QString::fromStdString(reason)),
                      Text("IDS_ERROR"));
        }
    }
    return loaded;
}

}  // namespace

void PrintChannels(Shell& shell) {
    if (const PrintCommands* commands = Commands(shell)) {
        commands->print(shell);
    }
}

void PrintPreviewChannels(Shell& shell) {
    if (const PrintCommands* commands = Commands(shell)) {
        commands->preview(shell);
    }
}

void PrintSetup(Shell& shell) {
    if (const PrintCommands* commands = Commands(shell)) {
        commands->setup(shell);
    }
}

}  // namespace tavrik::gui
