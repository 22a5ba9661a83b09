// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli: the command-line front end on the core.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "exchange/file_care.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "version.h"

namespace tavrik::cli {
namespace {

// Holds the command registry and the argument helpers, and dispatches one command per run. Each
// command source calls RegisterCommand during static initialisation; main then takes out --folder,
// sets the program folder, answers the general options and passes the remaining arguments to the
// matching command, whose result becomes the exit status. The registry is a static inside a
// function because the order of initialisation between source files is not fixed: the first caller
// creates it, whichever file that is.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

Globals& MutableGlobals() {
    static Globals globals;
    return globals;
}

// Lists commands in registration order, which across source files is not fixed by the language.
void PrintOverview(std::FILE* out) {
    std::fprintf(out,
                 "usage: tavrik-cli [--folder DIR] COMMAND [ARGS]\n\n"
                 "  --folder DIR   use DIR in place of the program's folder (setting.ini,\n"
                 "                 language files)\n"
                 "  --version      print the program's version and end\n\ncommands:\n");
    for (const Command& c : Registry()) {
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    }
    std::fprintf(out, "\n'tavrik-cli COMMAND --help' describes a command.\n");
}

}  // namespace

bool RegisterCommand(Command command) {
    Registry().push_back(std::move(command));
    return true;
}

const std::vector<Command>& Commands() {
    return Registry();
}
const Globals& GlobalOptions() {
    return MutableGlobals();
}

// Removes the first match and returns; later repeats stay in args, so a caller can loop or report
// them. When nothing matches, value keeps what the caller put there, which serves as the default.
bool TakeOption(std::vector<std::string>& args, std::initializer_list<const char*> names,
                std::string* value) {
    for (size_t i = 0; i < args.size(); ++i) {
        for (const char* n : names) {
            const std::string name(n);
            // A name in last place has no value to take, so it is left in args for the command to
            // refuse.
            if (args[i] == name && i + 1 < args.size()) {
                *value = args[i + 1];
                args.erase(args.begin() + i, args.begin() + i + 2);
                return true;
            }
            // The "=" form is for long names only: "--folder=/tmp/x" gives "/tmp/x", whereas
            // "-o=x" is not matched.
            if (name.size() > 2 && args[i].rfind(name + "=", 0) == 0) {
                *value = args[i].substr(name.size() + 1);
                args.erase(args.begin() + i);
                return true;
            }
        }
    }
    return false;
}

bool TakeFlag(std::vector<std::string>& args, std::initializer_list<const char*> names) {
    for (size_t i = 0; i < args.size(); ++i) {
        for (const char* n : names) {
            if (args[i] == n) {
                args.erase(args.begin() + i);
                return true;
            }
        }
    }
    return false;
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

namespace {

bool g_outputFailed = false;
int g_outputError = 0;  // errno of the first write to stdout that failed, when known

}  // namespace

void FlushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && !g_outputFailed) {
        g_outputFailed = true;
        g_outputError = errno;
    }
    g_outputFailed = g_outputFailed || std::ferror(stdout) != 0;
}

bool OutputFailed() {
    FlushOutput();
    return g_outputFailed;
}

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "tavrik-cli: %s\n", message.c_str());
    return status;
}

void Warn(const std::string& message) {
    // A warning is one line on stderr; the window's texts may hold line breaks.
    std::string line = FormatText(LookupText("IDS_CLI_WARNING", "warning: %1"), {message});
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    std::fprintf(stderr, "tavrik-cli: %s\n", line.c_str());
}

namespace {

// The language file as the window chooses it: [setup] language (the user's settings
// first), else the system locale; one that cannot be used gives the shipped English, and
// without that the built-in English of every message. The warning is for a language the
// settings ask for, or a file that is there and refused: a locale's language without its
// file is English quietly, so that a folder without language files stays usable in scripts.
void UseLanguageAtStartup() {
    const bool asked = !settings::ReadString("setup", "language", "", 260).empty();
    ChooseLanguageAtStartup();
    const Status usable = CheckLanguageFile(LanguagePath());
    if (usable) {
        return;
    }
    const std::string folder = ProgramFolder();
    const std::string english = (folder == "/" ? std::string() : folder) + "/english.lang";
    SetLanguagePath(CheckLanguageFile(english) ? english : std::string());
    if (asked || usable.error().code != ErrorCode::NotFound) {
        Warn(LookupText("IDS_WARN_LANGUAGE_FILE",
                        "The language file cannot be used, so the program shows its English "
                        "texts instead:\n") +
             ErrorText(usable.error()));
    }
}

// A command that stores frequencies from outside into a file: without a model table the
// limits are a guess, and a list could put 300 MHz into a file for a 136-174 MHz radio.
bool NeedsModelTable(const std::string& command) {
    return command == "import";
}

int Dispatch(std::vector<std::string>& args) {
    std::string folder;
    // --folder is accepted before or after the command name.
    if (TakeOption(args, {"--folder"}, &folder)) {
        MutableGlobals().folder = folder;
    }
    tavrik::SetProgramFolder(folder.empty() ? tavrik::DefaultProgramFolder() : folder);

    if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
        std::printf("tavrik-cli %s\n", TAVRIK_VERSION);
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintOverview(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string name = args[0];
    args.erase(args.begin());
    UseLanguageAtStartup();
    const Command* command = nullptr;
    for (const Command& c : Commands()) {
        if (name == c.name) {
            command = &c;
        }
    }
    if (command == nullptr) {
        return Fail(FormatText(LookupText("IDS_CLI_UNKNOWN_COMMAND",
                                          "unknown command '%1' (try "
                                          "--help)"),
                               {name}),
                    2);
    }
    if (WantsHelp(args)) {
        std::fputs(command->usage, stdout);
        return 0;
    }
    // Before any command touches a file: a save that a crash cut short is put right, and
    // what killed saves left behind goes.
    for (const Error& notice : StartFileCare()) {
        Warn(ErrorText(notice));
    }
    // The user's own settings file, when it cannot be used, is told every time; a missing
    // model table only where it would let wrong frequencies in.
    for (const Error& finding : settings::StartupFindings()) {
        if (finding.key != "IDS_ERR_NO_MODEL_TABLE") {
            Warn(ErrorText(finding));
        } else if (NeedsModelTable(name)) {
            return Fail(ErrorText(finding));
        }
    }
    return command->run(args);
}

// Whatever a command printed on stdout must have reached it: a list cut short by a full
// disk or a reader that went away must not end as a success. A command that failed keeps
// its own status; the line still tells that its output is incomplete.
int CheckOutput(int status) {
    if (!OutputFailed()) {
        errno = 0;
        if (std::fclose(stdout) == 0) {
            return status;
        }
        g_outputFailed = true;
        g_outputError = errno;
    }
    const std::string text = LookupText("IDS_CLI_STDOUT_LOST", "cannot write to standard output");
    Fail(g_outputError != 0 ? text + ": " + std::strerror(g_outputError) : text);
    return status == 0 ? kExitOutput : status;
}

}  // namespace
}  // namespace tavrik::cli

int main(int argc, char** argv) {
    using namespace tavrik::cli;
    // A reader that closes the pipe is an EPIPE to report, not a signal that ends the
    // program in the middle of whatever it does (a write to a radio among them).
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return CheckOutput(Dispatch(args));
}
