// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic backups: every image read from a radio and every image written to one is kept
// as a complete data file in the user's data folder ($XDG_DATA_HOME/tavrik/backups, folder
// mode 0700), named by local date and time, direction and port:
//   2026-12-23_171502_read_COM1.8Q      2026-12-23_171502_write_dev-pts-3.8Q
// The name is the record: the date in it decides the age, and files whose names do not
// have this form are never listed or removed.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "image/codecs.h"
#include "util/result.h"

namespace tavrik::backups {

enum class Direction { Read, Write };

constexpr int kKeepDays = 365;

// UserDataFolder()/backups; empty when the user has no data folder.
std::string DefaultFolder();

// A port as it may appear in a file name: "COM3" stays, a device path "/dev/ttyUSB0"
// becomes "dev-ttyUSB0"; every character outside letters, digits, '.' and '-' becomes
// '-'. Never empty, never "." or "..".
std::string SafePortName(std::string_view port);

// The file name of a backup made at `when` (local time), without a collision suffix.
std::string FileName(std::time_t when, Direction direction, std::string_view port);

struct Entry {
    std::string path;
    std::string fileName;
    std::time_t when = 0;  // from the name, local time
    Direction direction = Direction::Read;
    std::string port;   // as in the name
    int channels = -1;  // programmed channels; -1 when the file cannot be read
};

// Parses a backup's file name ("(2)" before ".8Q" marks a second backup in one second).
bool ParseFileName(std::string_view name, Entry* entry);

// Stores the header and image as a new backup file in folder (created with mode 0700
// when missing); never replaces an existing backup. Returns the path written.
Result<std::string> Store(const HeaderBytes& header, const ImageBytes& image, Direction direction,
                          std::string_view port, std::time_t when = std::time(nullptr),
                          const std::string& folder = DefaultFolder());

// The backups in folder, newest first. A missing folder has none.
std::vector<Entry> List(const std::string& folder = DefaultFolder());

struct PruneResult {
    int removed = 0;
    std::vector<Error> failures;  // one for each backup that could not be removed
};
// Removes the backups whose date is more than keepDays days before now.
PruneResult Prune(std::time_t now = std::time(nullptr), int keepDays = kKeepDays,
                  const std::string& folder = DefaultFolder());

}  // namespace tavrik::backups
