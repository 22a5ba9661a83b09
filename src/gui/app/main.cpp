// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik: the programming tool's window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QStringList>

#include "app/application.h"

namespace {

// The options of the window system that take a value; QApplication removes them, and
// those without one, before the program's own parser sees the rest.
bool TakesQtValue(const char* argument) {
    static const char* const kWithValue[] = {
        "platform",      "platformpluginpath",
        "platformtheme", "plugin",
        "qmljsdebugger", "qwindowgeometry",
        "qwindowicon",   "qwindowtitle",
        "session",       "display",
        "style",         "stylesheet",
        "name",          "title",
        "geometry",      "visual",
        "ncols",         "cmap",
        "dialogs",       "qdevicepixelratio",
    };
    const char* name = argument + (std::strncmp(argument, "--", 2) == 0 ? 2 : 1);
    for (const char* known : kWithValue) {
        if (std::strcmp(name, known) == 0) {
            return true;
        }
    }
    return false;
}

bool IsQtFlag(const char* argument) {
    static const char* const kFlags[] = {"reverse", "widgetcount", "sync",
                                         "nograb",  "dograb",      "testability"};
    const char* name = argument + (std::strncmp(argument, "--", 2) == 0 ? 2 : 1);
    for (const char* known : kFlags) {
        if (std::strcmp(name, known) == 0) {
            return true;
        }
    }
    return false;
}

bool DisplayAvailable(int argc, char** argv) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the window system cannot start, and Qt ends the program with an
    // abort before the program could refuse an option it does not know. A wrong command
    // line is a usage error (exit 2) whether or not there is a display, so it is told first.
    if (!DisplayAvailable(argc, argv)) {
        QStringList own;
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-' && TakesQtValue(argv[i])) {
                ++i;
            } else if (argv[i][0] != '-' || !IsQtFlag(argv[i])) {
                own << QString::fromLocal8Bit(argv[i]);
            }
        }
        const tavrik::gui::CommandLine command = tavrik::gui::ParseCommandLine(own);
        if (command.action == tavrik::gui::CommandLine::Action::Fail) {
            std::fprintf(stderr, "tavrik: %s\nTry 'tavrik --help' for more information.\n",
                         command.text.toLocal8Bit().constData());
            return 2;
        }
    }
    return tavrik::gui::RunApplication(argc, argv);
}
