// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "i18n/user_settings.h"
#include "image/radio_image.h"
#include "util/file_io.h"

namespace tavrik::backups {
namespace {

// Stores radio images as files whose names carry the local time, direction and port, and later
// lists or deletes them by reading those names back. Store makes the folder, builds a name with
// FileName, looks for a free variant and writes header and image together. List and Prune both
// start from Scan, which passes directory entries to ParseName; List then opens the files to count
// channels, while Prune goes by the date in the name and opens none. FileName and ParseName must
// therefore agree on the layout, or stored backups drop out of both.
constexpr std::string_view kExtension = ".8Q";
// Counts the plain name too: Store tries name, name(2) and so on up to name(100), which makes 100
// files for one second, direction and port.
constexpr int kMaxSameSecond = 100;

// These words are part of the name format: ParseName looks for "read_" and "write_" after the time
// stamp, so a word changed here alone would leave its files unrecognised.
std::string_view DirectionWord(Direction direction) {
    return direction == Direction::Read ? "read" : "write";
}

Error FolderError(const std::string& folder, const std::string& reason, ErrorCode code) {
    return Error(code, "IDS_ERROR_BACKUP_FOLDER", "The backup folder %1 cannot be made: %2",
                 {folder, reason});
}

// Creates folder and any missing parents with mode 0700: backups hold the user's whole
// radio set-up, which is nobody else's business.
Status MakeFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return FolderError(folder, std::strerror(ENOTDIR), ErrorCode::NotRegularFile);
        }
        return Status::Ok();
    }
    // Parents come first, since mkdir makes one level only. A slash at position 0 ends the
    // recursion, so "/a" does not ask for an empty parent. For "a/b/" the inner call makes "a/b",
    // and the outer mkdir then meets EEXIST.
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (Status parent = MakeFolder(folder.substr(0, slash)); !parent) {
            return parent;
        }
    }
    // EEXIST counts as success because another process may make the folder between the stat above
    // and this call.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        return FolderError(folder, std::strerror(err),
                           err == EACCES || err == EPERM ? ErrorCode::Permission : ErrorCode::Io);
    }
    return Status::Ok();
}

// The one place a backup reaches the disk: the project's file-replacing routine, which
// writes a temporary file, syncs it and renames it into place.
Status WriteBackupFile(const std::string& path, std::string_view data) {
    return file_io::ReplaceFile(path, data);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Leaves value alone on failure. The length test comes first, so neither index runs past the end,
// and the casts keep isdigit within its defined range for bytes above 127.
bool TwoDigits(std::string_view text, size_t at, int* value) {
    if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        return false;
    }
    *value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// Local times of backup names to time_t, as mktime gives them. mktime reads the time zone's
// rules afresh on every call (a stat of /etc/localtime each time), which for a folder of a
// year of production backups, tens of thousands of them, cost half a second each time the
// folder was listed. Within an hour that is neither repeated nor cut by a clock change the
// offset from UTC holds: the hour's start is converted once, and every time is checked
// back.
class LocalClock {
  public:
    std::time_t ToTime(const std::tm& fields) {
        const std::array<int, 4> key = {fields.tm_year, fields.tm_mon, fields.tm_mday,
                                        fields.tm_hour};
        auto it = m_hours.find(key);
        if (it == m_hours.end()) {
            it = m_hours.emplace(key, HourOf(fields)).first;
        }
        const Hour& hour = it->second;
        if (hour.plain) {
            // For 17:15:02 this is the start of the 17:00 hour plus 15 * 60 + 2 = 902 seconds.
            const std::time_t guess = hour.start + fields.tm_min * 60 + fields.tm_sec;
            std::tm back{};
            // The guess is used only if it converts back to the very same fields. A clock shift
            // inside the hour shows up here as a difference, and the time then goes to mktime
            // below.
            if (localtime_r(&guess, &back) != nullptr && back.tm_year == fields.tm_year &&
                back.tm_mon == fields.tm_mon && back.tm_mday == fields.tm_mday &&
                back.tm_hour == fields.tm_hour && back.tm_min == fields.tm_min &&
                back.tm_sec == fields.tm_sec) {
                return guess;
            }
        }
        // mktime normalises the struct it is given, hence the copy. With tm_isdst at -1 it works
        // out for itself whether summer time applies.
        std::tm copy = fields;
        copy.tm_isdst = -1;
        return std::mktime(&copy);
    }

  private:
    struct Hour {
        std::time_t start = -1;
        bool plain = false;  // shown once, with one offset from UTC all through
    };

    static bool SameHour(std::time_t t, const std::tm& fields) {
        std::tm local{};
        return localtime_r(&t, &local) != nullptr && local.tm_year == fields.tm_year &&
               local.tm_mon == fields.tm_mon && local.tm_mday == fields.tm_mday &&
               local.tm_hour == fields.tm_hour;
    }

    // Converts the start of the hour and tests the hours beside it. If clocks go back from 03:00
    // to 02:00, the instant 3600 seconds away from one 02:00 reads 02 again, so the hour is not
    // plain. If they jump from 02:00 to 03:00, no instant reads 02, and the first SameHour fails.
    static Hour HourOf(const std::tm& fields) {
        std::tm start = fields;
        start.tm_min = 0;
        start.tm_sec = 0;
        start.tm_isdst = -1;
        Hour hour;
        hour.start = std::mktime(&start);
        // The hour a clock turned back repeats is left to mktime, and so is one whose
        // start does not exist.
        hour.plain = hour.start != -1 && SameHour(hour.start, fields) &&
                     !SameHour(hour.start - 3600, fields) && !SameHour(hour.start + 3600, fields);
        return hour;
    }

    std::map<std::array<int, 4>, Hour> m_hours;
};

bool ParseName(std::string_view name, Entry* entry, LocalClock& clock);

int CountChannels(const std::string& path) {
    const auto data = file_io::ReadFile(path, kFileSize, file_io::Oversize::Cut);
    if (!data.ok() || data.value().size() < static_cast<size_t>(kFileSize)) {
        return -1;
    }
    ImageBytes bytes{};
    std::memcpy(bytes.data(), data.value().data() + kHeaderSize, kImageSize);
    const RadioImage image(bytes);
    int count = 0;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        count += image.IsRxEmpty(channel) ? 0 : 1;
    }
    return count;
}

// The order is whatever readdir gives, and channels stays at -1 because no file is opened here. A
// folder that cannot be opened gives the same empty list as one without backups.
std::vector<Entry> Scan(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    LocalClock clock;
    while (const dirent* item = ::readdir(dir)) {
        // Regular files only, not what a link points to; the folder's listing usually says
        // which an entry is without a stat of it.
        if (item->d_type != DT_REG && item->d_type != DT_UNKNOWN) {
            continue;
        }
        Entry entry;
        if (ParseName(item->d_name, &entry, clock)) {
            entry.path = folder + "/" + entry.fileName;
            struct stat st {};
            // DT_UNKNOWN comes from file systems that do not report a type; only those entries
            // need the lstat.
            if (item->d_type == DT_REG ||
                (::lstat(entry.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) {
                entries.push_back(std::move(entry));
            }
        }
    }
    ::closedir(dir);
    return entries;
}

}  // namespace

std::string DefaultFolder() {
    const std::string data = settings::UserDataFolder();
    return data.empty() ? std::string() : data + "/backups";
}

// Underscores and brackets turn into '-' as well, so a port cannot be mistaken for a field break
// or a "(2)" suffix when ParseName reads the name back.
std::string SafePortName(std::string_view port) {
    while (!port.empty() && port.front() == '/') {
        port.remove_prefix(1);
    }
    std::string safe;
    for (const char c : port) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
        safe += keep && (c & 0x80) == 0 ? c : '-';
    }
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) {
        return "port";
    }
    return safe;
}

std::string FileName(std::time_t when, Direction direction, std::string_view port) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    return std::string(stamp) + "_" + std::string(DirectionWord(direction)) + "_" +
           SafePortName(port) + std::string(kExtension);
}

bool ParseFileName(std::string_view name, Entry* entry) {
    LocalClock clock;
    return ParseName(name, entry, clock);
}

namespace {

// "2026-12-23_171502_read_COM1(2).8Q" gives c1 20 and c2 26, so tm_year is 20 * 100 + 26 - 1900 =
// 126; tm_mon is 11 and the port is COM1. The entry is written only after the last check, so a
// refused name leaves it as it was.
bool ParseName(std::string_view name, Entry* entry, LocalClock& clock) {
    // YYYY-MM-DD_HHMMSS_DIR_PORT[(n)].8Q
    if (name.size() <= kExtension.size() ||
        name.substr(name.size() - kExtension.size()) != kExtension) {
        return false;
    }
    std::string_view stem = name.substr(0, name.size() - kExtension.size());
    int c1 = 0, c2 = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is tested before stem[4] to stem[17] are read by index: 17 characters of time
    // stamp and the underscore after it make 18.
    if (stem.size() < 18 || !TwoDigits(stem, 0, &c1) || !TwoDigits(stem, 2, &c2) ||
        stem[4] != '-' || !TwoDigits(stem, 5, &month) || stem[7] != '-' ||
        !TwoDigits(stem, 8, &day) || stem[10] != '_' || !TwoDigits(stem, 11, &hour) ||
        !TwoDigits(stem, 13, &minute) || !TwoDigits(stem, 15, &second) || stem[17] != '_') {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    std::string_view rest = stem.substr(18);
    Direction direction;
    if (rest.rfind("read_", 0) == 0) {
        direction = Direction::Read;
        rest.remove_prefix(5);
    } else if (rest.rfind("write_", 0) == 0) {
        direction = Direction::Write;
        rest.remove_prefix(6);
    } else {
        return false;
    }
    if (!rest.empty() && rest.back() == ')') {
        const size_t open = rest.rfind('(');
        if (open == std::string_view::npos || open == 0) {
            return false;
        }
        rest = rest.substr(0, open);
    }
    if (rest.empty()) {
        return false;
    }
    std::tm local{};
    local.tm_year = c1 * 100 + c2 - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    entry->fileName = std::string(name);
    entry->when = clock.ToTime(local);
    entry->direction = direction;
    entry->port = std::string(rest);
    return true;
}

}  // namespace

Result<std::string> Store(const HeaderBytes& header, const ImageBytes& image, Direction direction,
                          std::string_view port, std::time_t when, const std::string& folder) {
    if (folder.empty()) {
        return Error(ErrorCode::NotFound, "IDS_ERROR_BACKUP_HOME",
                     "There is no home folder to keep backups in (HOME is not set).");
    }
    if (Status made = MakeFolder(folder); !made) {
        return made.error();
    }
    const std::string name = FileName(when, direction, port);
    std::string path = folder + "/" + name;
    for (int n = 2; Exists(path); ++n) {
        if (n > kMaxSameSecond) {
            return Error(ErrorCode::Io, "IDS_ERROR_BACKUP_NAME",
                         "There is no free name for another backup in %1.", {folder});
        }
        // Each variant is built from name and not from the previous path, so suffixes do not pile
        // up.
        path = folder + "/" + name.substr(0, name.size() - kExtension.size()) + "(" +
               std::to_string(n) + ")" + std::string(kExtension);
    }
    // Header first, then image: CountChannels relies on this order when it skips kHeaderSize
    // bytes.
    std::string data(reinterpret_cast<const char*>(header.data()), header.size());
    data.append(reinterpret_cast<const char*>(image.data()), image.size());
    if (Status written = WriteBackupFile(path, data); !written) {
        return written.error();
    }
    return path;
}

std::vector<Entry> List(const std::string& folder) {
    std::vector<Entry> entries = Scan(folder);
    for (Entry& entry : entries) {
        entry.channels = CountChannels(entry.path);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // File names within a folder are unique, so the tie-break makes the order independent of
        // readdir.
        return a.when != b.when ? a.when > b.when : a.fileName > b.fileName;
    });
    return entries;
}

PruneResult Prune(std::time_t now, int keepDays, const std::string& folder) {
    PruneResult result;
    // With keepDays at 365 the limit lies 31,536,000 seconds before now, and a backup exactly at
    // the limit stays.
    const std::time_t oldest = now - static_cast<std::time_t>(keepDays) * 24 * 60 * 60;
    // Scan has closed the directory before the first unlink, so no listing is changed while it is
    // being read.
    for (const Entry& entry : Scan(folder)) {
        if (entry.when >= oldest) {
            continue;
        }
        if (::unlink(entry.path.c_str()) == 0) {
            ++result.removed;
        } else {
            // Kept at once, since building the error may change errno. The loop then goes on, so
            // one failure does not keep the other old backups.
            const int error = errno;
            result.failures.push_back(
                Error(error == EACCES || error == EPERM ? ErrorCode::Permission : ErrorCode::Io,
                      "IDS_ERR_BACKUP_REMOVE", "%1: %2", {entry.path, std::strerror(error)}));
        }
    }
    return result;
}

}  // namespace tavrik::backups
