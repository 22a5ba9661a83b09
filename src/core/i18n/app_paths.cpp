#include "i18n/app_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "i18n/profile.h"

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

std::string ChooseLanguageAtStartup() {
    std::string name;
    if (profile::ReadString("setup", "language", "", &name, 260, SettingsPath()) == 0) {
        name = SystemLanguageName();
    }
    std::string folder = ProgramFolder();
    SetLanguagePath((folder == "/" ? std::string() : folder) + "/" + name + ".lang");
    return name;
}

}  // namespace tavrik
