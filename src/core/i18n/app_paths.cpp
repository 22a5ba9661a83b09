// SPDX-License-Identifier: GPL-3.0-or-later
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
FolderOrigin gOrigin = FolderOrigin::Own;
std::string gLanguagePath;

bool ExecutableFolderHoldsSettings() {
    return access((ExecutableFolder() + "/setting.ini").c_str(), F_OK) == 0;
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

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

std::string InstalledDataFolder() {
    // /proc/self/exe has its links resolved, so ".." can be taken away by text.
    return WithoutTrailingSlashes(
        (std::filesystem::path(ExecutableFolder()) / TAVRIK_DATA_FROM_BIN).lexically_normal());
}

std::string DefaultProgramFolder() {
    return ExecutableFolderHoldsSettings() ? ExecutableFolder() : InstalledDataFolder();
}

void SetProgramFolder(const std::string& folder) {
    const std::string cleaned = WithoutTrailingSlashes(folder);
    const bool installed = cleaned == InstalledDataFolder() && !ExecutableFolderHoldsSettings();
    SetProgramFolder(cleaned, installed ? FolderOrigin::Installed : FolderOrigin::Own);
}

void SetProgramFolder(const std::string& folder, FolderOrigin origin) {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    gProgramFolder = WithoutTrailingSlashes(folder);
    gOrigin = origin;
}

std::string ProgramFolder() {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    return gProgramFolder;
}

bool ProgramFolderIsInstalled() {
    std::lock_guard<std::mutex> lock(gPathsMutex);
    return gOrigin == FolderOrigin::Installed;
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
