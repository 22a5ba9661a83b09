// tavrik-cli commands register themselves here, one source file each.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::cli {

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

// "tavrik-cli: message" on stderr; returns the exit status to pass on.
int Fail(const std::string& message, int status = 1);

}  // namespace tavrik::cli
