// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli backups: the images kept from every read and write, newest first.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "command.h"
#include "exchange/backups.h"

namespace tavrik::cli {
namespace {

// Prints one line per entry that backups::List finds in the default folder, in the order List
// gives them. The arguments are checked first, then the folder, then the list, and each check has
// its own status: 2 for a stray argument, 3 without a folder, 0 for an empty list. Initialising
// registered adds the command before main looks it up.
const char kUsage[] =
    "usage: tavrik-cli backups [--paths]\n"
    "Lists the images kept from every read from and write to a radio, newest first:\n"
    "date and time, read or write, port, number of programmed channels, file.\n"
    "They are kept in $XDG_DATA_HOME/tavrik/backups (~/.local/share/tavrik/backups)\n"
    "for 365 days; 'tavrik-cli write FILE' puts one back into a radio.\n"
    "  --paths             print the full path of each file\n";

int RunBackups(std::vector<std::string>& args) {
    // TakeFlag removes only the first match, so a second --paths stays in args and is refused
    // below.
    const bool paths = TakeFlag(args, {"--paths"});
    if (!args.empty()) {
        return Fail("backups: unexpected argument '" + args[0] + "'", 2);
    }
    const std::string folder = backups::DefaultFolder();
    if (folder.empty()) {
        return Fail("backups: there is no home folder (HOME is not set)", 3);
    }
    const std::vector<backups::Entry> entries = backups::List(folder);
    if (entries.empty()) {
        // On stderr, so a script reading the list gets empty output and status 0.
        std::fprintf(stderr, "no backups in %s\n", folder.c_str());
        return 0;
    }
    for (const backups::Entry& e : entries) {
        std::tm local{};
        localtime_r(&e.when, &local);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
        // A negative count stands for an unknown number and prints as "?".
        const std::string channels = e.channels < 0 ? "?" : std::to_string(e.channels);
        std::printf("%s  %-5s  %-12s  %3s  %s\n", when,
                    e.direction == backups::Direction::Read ? "read" : "write", e.port.c_str(),
                    channels.c_str(), paths ? e.path.c_str() : e.fileName.c_str());
    }
    return 0;
}

const bool registered =
    RegisterCommand({"backups", "list the images kept from reads and writes", kUsage, RunBackups});

}  // namespace
}  // namespace tavrik::cli
