// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/user_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "util/file_io.h"

namespace tavrik::settings {
namespace {

// Pairs a shipped setting.ini with the user's own and decides, key by key, which of the two is
// read and which is written. The user's folder is worked out from the environment; Store holds
// both paths, asks the user's file first on a read and lets WritePath choose the target of a
// write. Writes end in Finish, which turns a Status into a WriteResult. The free functions build
// what they need on each call, so nothing is remembered between them.
constexpr const char* kUserFileName = "setting.ini";

// Unset, empty and relative values all come back as an empty string, so callers have a single case
// to test.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string UserFolder(const char* variable, const char* underHome) {
    std::string base = AbsoluteEnv(variable);
    if (base.empty()) {
        std::string home = AbsoluteEnv("HOME");
        if (home.empty()) {
            return {};
        }
        // HOME=/ (a system account) is the root folder, not a folder named "".
        while (!home.empty() && home.back() == '/') {
            home.pop_back();
        }
        base = home + underHome;
    }
    // Trailing slashes go because paths are compared as text later: /home/u/.config/ gives
    // /home/u/.config/tavrik. The loop keeps a lone slash, and the return drops it to give /tavrik
    // instead of //tavrik.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return (base == "/" ? std::string() : base) + "/tavrik";
}

// /a/b gives /a, /a gives / and a bare name gives the current folder. Both / and . give
// themselves, which is how MakeFolders knows where to stop climbing.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

WriteResult Finish(const std::string& file, Status status) {
    WriteResult result;
    result.path = file;
    result.ok = status.ok();
    if (!status.ok()) {
        // The messages that show this name the file themselves; what they need is the
        // reason, which the file errors carry as their second detail.
        const Error& error = status.error();
        result.reason = error.details.size() == 2 && error.details[0] == file ? error.details[1]
                                                                              : ErrorText(error);
    }
    // Moved last, since the reason above is still read from it.
    result.status = std::move(status);
    return result;
}

WriteResult WriteFile(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    return Finish(file, profile::Write(section, key, value, file));
}

WriteResult WriteUserFile(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view value) {
    // Callers pass an empty path when there is no file the user may write. It has to stop here, as
    // FolderOf would turn it into the current folder.
    if (file.empty()) {
        return WriteResult::Failed({}, Error(ErrorCode::NotFound, "IDS_ERR_NO_HOME",
                                             "there is no home folder for the user's settings"));
    }
    if (Status made = MakeFolders(FolderOf(file)); !made) {
        return Finish(file, std::move(made));
    }
    return WriteFile(file, section, key, value);
}

}  // namespace

std::string UserConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", "/.config");
}

std::string UserDataFolder() {
    return UserFolder("XDG_DATA_HOME", "/.local/share");
}

WriteResult WriteResult::Failed(std::string path, Error why) {
    return Finish(path, Status(std::move(why)));
}

// Climbs until a folder exists, then makes the missing ones on the way back: with only /h there,
// /h/.config is made before /h/.config/tavrik. Folders that exist keep their mode.
Status MakeFolders(const std::string& folder) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder. Whatever the reason
    // for a failure here, the mkdir below gets to report it.
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return Status::Ok();
        }
        return Error(ErrorCode::NotRegularFile, "IDS_ERR_NOT_A_FOLDER", "%1 is not a folder",
                     {folder});
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        if (Status made = MakeFolders(parent); !made) {
            // Passed up unchanged, so the message names the folder that failed and not the one
            // first asked for.
            return made;
        }
    }
    // EEXIST is accepted because another process may have made the folder since the stat above.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        // Saved at once, as building the message strings may change errno.
        const int error = errno;
        return Error(error == EACCES || error == EPERM || error == EROFS ? ErrorCode::Permission
                                                                         : ErrorCode::Io,
                     "IDS_ERR_MAKE_FOLDER", "cannot make the folder %1: %2",
                     {folder, std::strerror(error)});
    }
    return Status::Ok();
}

Store::Store(std::string shippedPath) : m_shipped(std::move(shippedPath)) {
    const std::string folder = UserConfigFolder();
    // When both paths are the same file, m_user stays empty and the file is treated as the shipped
    // one alone.
    if (!folder.empty() && folder + "/" + kUserFileName != m_shipped) {
        m_user = folder + "/" + kUserFileName;
    }
    // Both must hold: a setting.ini from another folder does not count as installed even when the
    // program is.
    m_installed = ProgramFolderIsInstalled() && FolderOf(m_shipped) == ProgramFolder();
}

bool Store::ShippedWritable() const {
    // The write replaces the file through a new one beside it (and through a symbolic
    // link, the file it names), so the folder must be writable as well as the file.
    std::string target = m_shipped;
    // realpath fails while the file is missing; target then keeps the given path and only the
    // folder is tested. The buffer comes from malloc, hence free.
    if (char* real = realpath(m_shipped.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        return false;
    }
    return access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
}

// Only whether anything was read matters, so a tiny capacity will do.
bool Store::UserHas(std::string_view section, std::string_view key) const {
    std::string value;
    return !m_user.empty() && profile::ReadString(section, key, "", &value, 2, m_user) > 0;
}

std::string Store::WritePath(std::string_view section, std::string_view key) const {
    if (m_user.empty()) {
        // No user folder: the shipped file is all there is, unless it is an installed one.
        return m_installed ? std::string() : m_shipped;
    }
    // A key the user's file holds must be written there, or the old value would go on hiding the
    // new one. m_installed is asked before ShippedWritable because access grants root nearly
    // everything.
    if (UserHas(section, key) || m_installed || !ShippedWritable()) {
        return m_user;
    }
    return m_shipped;
}

std::string Store::ReadString(std::string_view section, std::string_view key, std::string_view def,
                              int capacity) const {
    std::string value;
    // Read with an empty default, because def would look like a value found in the user's file;
    // def is left to the shipped read.
    if (!m_user.empty() && profile::ReadString(section, key, "", &value, capacity, m_user) > 0) {
        return value;
    }
    profile::ReadString(section, key, def, &value, capacity, m_shipped);
    return value;
}

int Store::ReadInt(std::string_view section, std::string_view key, int def) const {
    // Asked separately, since a returned number cannot show whether it was stored or is def.
    if (UserHas(section, key)) {
        return profile::ReadInt(section, key, def, m_user);
    }
    return profile::ReadInt(section, key, def, m_shipped);
}

std::vector<std::string> Store::KeyNames(std::string_view section) const {
    if (m_user.empty()) {
        return profile::KeyNames(section, m_shipped);
    }
    // Key names match without regard to ASCII case, as the reads do.
    auto folded = [](std::string name) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return name;
    };
    // The user's spelling and order win: COM1 here with com1 and com2 in the shipped file gives
    // COM1, com2.
    std::vector<std::string> names = profile::KeyNames(section, m_user);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        seen.insert(folded(name));
    }
    for (std::string& name : profile::KeyNames(section, m_shipped)) {
        // insert tells whether the folded name was new, which also drops a name repeated within
        // the shipped file.
        if (seen.insert(folded(name)).second) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

WriteResult Store::Write(std::string_view section, std::string_view key,
                         std::string_view value) const {
    const std::string target = WritePath(section, key);
    // An installed copy without a user folder yields an empty target, which goes to WriteUserFile
    // and comes back as its error about the missing home folder.
    return target == m_shipped ? WriteFile(m_shipped, section, key, value)
                               : WriteUserFile(target, section, key, value);
}

std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                       int capacity) {
    return Store(SettingsPath()).ReadString(section, key, def, capacity);
}

int ReadInt(std::string_view section, std::string_view key, int def) {
    return Store(SettingsPath()).ReadInt(section, key, def);
}

WriteResult Write(std::string_view section, std::string_view key, std::string_view value) {
    return Store(SettingsPath()).Write(section, key, value);
}

std::string ReadUserOnly(std::string_view section, std::string_view key, std::string_view def,
                         int capacity) {
    const std::string folder = UserConfigFolder();
    if (folder.empty()) {
        // Without a user folder def is returned whole; capacity is not applied to it.
        return std::string(def);
    }
    return profile::ReadString(section, key, def, capacity, folder + "/" + kUserFileName);
}

WriteResult WriteUserOnly(std::string_view section, std::string_view key, std::string_view value) {
    const std::string folder = UserConfigFolder();
    return WriteUserFile(folder.empty() ? std::string() : folder + "/" + kUserFileName, section,
                         key, value);
}

}  // namespace tavrik::settings

namespace tavrik::settings {

Status CheckModelTable(const std::string& settingsPath) {
    std::string first;
    // Only the presence of data0 is tested, not what it or later entries contain.
    if (profile::ReadString("ModelInfo", "data0", "", &first, 32, settingsPath) > 0) {
        return Status::Ok();
    }
    return Error(ErrorCode::BadContent, "IDS_ERR_NO_MODEL_TABLE",
                 "%1 has no model table ([ModelInfo] data0, data1, ...): the radio's frequency "
                 "bands are unknown, so the frequencies of a file cannot be checked",
                 {settingsPath});
}

std::vector<Error> StartupFindings() {
    std::vector<Error> findings;
    const std::string folder = UserConfigFolder();
    if (!folder.empty()) {
        const std::string user = folder + "/" + kUserFileName;
        // Read only to learn whether it can be; the text is dropped. A missing file is normal and
        // gives no finding.
        Result<std::string> read = file_io::ReadFile(user, file_io::kMaxTextFileBytes);
        if (!read && read.error().code != ErrorCode::NotFound) {
            findings.push_back(Error(read.error().code, "IDS_ERR_USER_SETTINGS",
                                     "Your settings file %1 cannot be used, so the shipped "
                                     "settings apply: %2",
                                     {user, ErrorText(read.error())}));
        }
    }
    // Tested whatever the outcome above, so both findings can be reported, the user's file first.
    if (Status table = CheckModelTable(SettingsPath()); !table) {
        findings.push_back(table.error());
    }
    return findings;
}

}  // namespace tavrik::settings
