// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli commands register themselves here, one source file each.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::cli {

// Every command's status when what it printed on standard output could not be written (a
// full disk, a closed pipe): the reader got less than the command meant to give.
constexpr int kExitOutput = 13;
// The line of that status in a command's --help exit table.
inline constexpr char kExitOutputHelp[] = "  13   the output could not be written\n";

struct Command {
    const char* name;
    const char* summary;                                     // one line for the overview
    const char* usage;                                       // the full --help text
    std::function<int(std::vector<std::string>& args)> run;  // args after the command name
};

// Registers at static initialisation: static const bool r = RegisterCommand({...});
bool RegisterCommand(Command command);
const std::vector<Command>& Commands();

// Common options, removed from args by the dispatcher before a command runs.
struct Globals {
    std::string folder;  // --folder DIR in place of the program's folder
};
const Globals& GlobalOptions();

// Helpers for commands: take "--name VALUE" or "-x VALUE" out of args.
bool TakeOption(std::vector<std::string>& args, std::initializer_list<const char*> names,
                std::string* value);
bool TakeFlag(std::vector<std::string>& args, std::initializer_list<const char*> names);
bool WantsHelp(const std::vector<std::string>& args);

// A whole decimal number from min to max: digits only, no sign, blank or exponent; false
// for any other text, however long.
inline bool ParseNumber(std::string_view text, int min, int max, int* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < min || n > max) {
        return false;
    }
    *value = n;
    return true;
}

// Flushes stdout. A write there that failed is kept with its reason: main tells it on
// stderr as the command ends, and turns a status 0 into kExitOutput.
void FlushOutput();
// Flushes stdout; true when something printed there could not be written. A command whose
// status is a result rather than success (diff's "the images differ") asks this to end
// with kExitOutput instead.
bool OutputFailed();

// "tavrik-cli: message" on stderr; returns the exit status to pass on.
int Fail(const std::string& message, int status = 1);
// "tavrik-cli: warning: message" on stderr, in the current language, on one line.
void Warn(const std::string& message);

}  // namespace tavrik::cli
