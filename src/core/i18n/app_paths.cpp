#include "i18n/app_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "i18n/profile.h"
#include "i18n/user_settings.h"

namespace tavrik {

namespace {

// The transfer worker reads the settings path from its own thread while the language
// dialog may replace the language path, so every access goes through this lock.
std::mutex gPathsMutex;
std::string gProgramFolder;
std::string gLanguagePath;

}  // namespace

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
        return ".";
    }
    path.resize(static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return path.substr(0, slash);
}

// Path from the installed programs' folder to the shipped files, set by the build from the
// install layout; a build without it looks in the usual place beside bin/.
#ifndef TAVRIK_DATA_FROM_BIN
#define TAVRIK_DATA_FROM_BIN "../share/tavrik"
#endif

std::string DefaultProgramFolder() {
    const std::string exe = ExecutableFolder();
    if (access((exe + "/setting.ini").c_str(), F_OK) == 0) {
        return exe;
    }
    // /proc/self/exe has its links resolved, so ".." can be taken away by text.
    std::string shipped =
        (std::filesystem::path(exe) / TAVRIK_DATA_FROM_BIN).lexically_normal().string();
    while (shipped.size() > 1 && shipped.back() == '/') {
        shipped.pop_back();
    }
    return shipped;
}

void SetProgramFolder(const std::string& folder) {
    std::string cleaned = folder;
    while (cleaned.size() > 1 && cleaned.back() == '/') {
        cleaned.pop_back();
    }
    std::lock_guard<std::mutex> lock(gPathsMutex);
    gProgramFolder = cleaned;
}

std::string ProgramFolder() {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    return gProgramFolder;
}

std::string SettingsPath() {
    std::string folder = ProgramFolder();
    return (folder == "/" ? std::string() : folder) + "/setting.ini";
}

std::string LanguagePath() {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    return gLanguagePath;
}

void SetLanguagePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    gLanguagePath = path;
}

std::string SystemLanguageName() {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // Only the Chinese of the mainland gets the Chinese file; Taiwan and Hong Kong use
    // traditional characters, which the Chinese file does not hold.
    return locale.substr(0, 5) == "zh_CN" ? "chinese" : "english";
}

std::string LanguageFileFor(const std::string& name) {
    const std::string fileName = name + ".lang";
    const std::string userFolder = settings::UserDataFolder();
    if (!userFolder.empty()) {
        const std::string own = userFolder + "/" + fileName;
        if (access(own.c_str(), F_OK) == 0) {
            return own;
        }
    }
    const std::string folder = ProgramFolder();
    return (folder == "/" ? std::string() : folder) + "/" + fileName;
}

std::string ChooseLanguageAtStartup() {
    std::string name = settings::ReadString("setup", "language", "", 260);
    if (name.empty()) {
        name = SystemLanguageName();
    }
    SetLanguagePath(LanguageFileFor(name));
    return name;
}

}  // namespace tavrik
