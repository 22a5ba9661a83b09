// The program's folder, setting.ini and the current language file.
#pragma once

#include <string>

namespace tavrik {

// Folder of the running executable (from /proc/self/exe), without a trailing slash.
std::string ExecutableFolder();

// Sets ProgramFolder (the executable's folder, or a folder given with --folder) and
// SettingsPath = ProgramFolder + "/setting.ini".
void SetProgramFolder(const std::string& folder);
std::string ProgramFolder();
std::string SettingsPath();

std::string LanguagePath();
void SetLanguagePath(const std::string& path);

// The language name the system locale asks for: LC_ALL, then LC_MESSAGES, then LANG;
// a zh_CN locale gives "chinese", everything else "english".
std::string SystemLanguageName();

// Start-up rule: [setup] language of SettingsPath, else the system locale's choice.
// Sets LanguagePath = ProgramFolder/<name>.lang and returns the name. Nothing is written.
std::string ChooseLanguageAtStartup();

}  // namespace tavrik
