// SPDX-License-Identifier: GPL-3.0-or-later
// The program's folder, setting.ini and the current language file.
#pragma once

#include <string>

namespace tavrik {

// Folder of the running executable (from /proc/self/exe), without a trailing slash.
std::string ExecutableFolder();

// The program folder when none is given on the command line: the executable's folder when
// it holds setting.ini (a build folder), else the shipped-files folder of an installed copy,
// found relative to the executable so that the whole install can be moved.
std::string DefaultProgramFolder();

// The shipped-files folder of an installed copy, beside the executable's bin/.
std::string InstalledDataFolder();

// Whose the program folder is. The program's own (a build folder, or a folder named with
// --folder) may take the settings the program writes; an installed copy's belongs to the
// system, and the program never writes below its prefix, whoever runs it (root included).
enum class FolderOrigin { Own, Installed };

// Sets ProgramFolder (the executable's folder, or a folder given with --folder) and
// SettingsPath = ProgramFolder + "/setting.ini". Without an origin, the installed data
// folder of a copy whose executable's folder holds no setting.ini counts as installed.
void SetProgramFolder(const std::string& folder);
void SetProgramFolder(const std::string& folder, FolderOrigin origin);
std::string ProgramFolder();
bool ProgramFolderIsInstalled();
std::string SettingsPath();

std::string LanguagePath();
void SetLanguagePath(const std::string& path);

// The language name the system locale asks for: LC_ALL, then LC_MESSAGES, then LANG;
// a zh_CN locale gives "chinese", everything else "english".
std::string SystemLanguageName();

// The language file of a language name: <name>.lang in the user's own language folder
// (settings::UserDataFolder()) when it is there, else in ProgramFolder. A user's file
// stands in for a shipped file of the same name.
std::string LanguageFileFor(const std::string& name);

// Start-up rule: [setup] language (the user's settings first), else the system locale's
// choice. Sets LanguagePath = LanguageFileFor(name) and returns the name. Nothing is written.
std::string ChooseLanguageAtStartup();

}  // namespace tavrik
