// tavrik-cli commands register themselves here, one source file each.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavrik::cli {

struct Command {
    const char* name;
    const char* summary;  // one line for the overview
    const char* usage;    // the full --help text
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

// "tavrik-cli: message" on stderr; returns the exit status to pass on.
int Fail(const std::string& message, int status = 1);

}  // namespace tavrik::cli
