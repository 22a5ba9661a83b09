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

namespace tavrik::settings {
namespace {

constexpr const char* kUserFileName = "setting.ini";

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
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return (base == "/" ? std::string() : base) + "/tavrik";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes folder and the missing folders above it, each private to the user.
bool MakeFolders(const std::string& folder, std::string* reason) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        *reason = folder + " is not a folder";
        return false;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent, reason)) {
        return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

WriteResult WriteFile(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    WriteResult result;
    result.path = file;
    const Status written = profile::Write(section, key, value, file);
    result.ok = written.ok();
    if (!written.ok()) {
        // The message that shows this names the file itself; what it needs is the reason.
        const Error& error = written.error();
        result.reason = error.details.size() == 2 && error.details[0] == file ? error.details[1]
                                                                              : ErrorText(error);
    }
    return result;
}

WriteResult WriteUserFile(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view value) {
    if (file.empty()) {
        return {false, {}, "there is no home folder for the user's settings"};
    }
    WriteResult result;
    result.path = file;
    if (!MakeFolders(FolderOf(file), &result.reason)) {
        return result;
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

Store::Store(std::string shippedPath) : m_shipped(std::move(shippedPath)) {
    const std::string folder = UserConfigFolder();
    if (!folder.empty()) {
        m_user = folder + "/" + kUserFileName;
    }
}

bool Store::ShippedWritable() const {
    // The write replaces the file through a new one beside it (and through a symbolic
    // link, the file it names), so the folder must be writable as well as the file.
    std::string target = m_shipped;
    if (char* real = realpath(m_shipped.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        return false;
    }
    return access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
}

bool Store::Layered() const {
    return !m_user.empty() && m_user != m_shipped && !ShippedWritable();
}

std::string Store::WritePath() const {
    return Layered() ? m_user : m_shipped;
}

std::string Store::ReadString(std::string_view section, std::string_view key, std::string_view def,
                              int capacity) const {
    std::string value;
    if (Layered() && profile::ReadString(section, key, "", &value, capacity, m_user) > 0) {
        return value;
    }
    profile::ReadString(section, key, def, &value, capacity, m_shipped);
    return value;
}

int Store::ReadInt(std::string_view section, std::string_view key, int def) const {
    std::string value;
    if (Layered() && profile::ReadString(section, key, "", &value, 2, m_user) > 0) {
        return profile::ReadInt(section, key, def, m_user);
    }
    return profile::ReadInt(section, key, def, m_shipped);
}

std::vector<std::string> Store::KeyNames(std::string_view section) const {
    if (!Layered()) {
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
    std::vector<std::string> names = profile::KeyNames(section, m_user);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        seen.insert(folded(name));
    }
    for (std::string& name : profile::KeyNames(section, m_shipped)) {
        if (seen.insert(folded(name)).second) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

WriteResult Store::Write(std::string_view section, std::string_view key,
                         std::string_view value) const {
    return Layered() ? WriteUserFile(m_user, section, key, value)
                     : WriteFile(m_shipped, section, key, value);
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
