// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the program itself writes ([setup] com, searchcom, language; [ports]): read from
// the user's own settings first, then from the shipped setting.ini, and written where the
// user may write.
//
// The user's file $XDG_CONFIG_HOME/tavrik/setting.ini (~/.config/tavrik/setting.ini) is
// read first whenever it exists, whatever the program folder is; the model table and the
// other keys nobody writes still come from the shipped file, so an update of it reaches
// every user. A key with an empty value in the user's file counts as absent there, as it
// does everywhere else.
//
// A write goes to the user's file when that file already holds the key (so the value read
// back is the one written), else to the shipped file only where the program folder is the
// program's own (a build folder, --folder) and can be written, else to the user's file. An
// installed copy never writes below its prefix, root included.
//
// Every call goes to the disk, so the transfer worker may use these from its own thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavrik::settings {

struct WriteResult {
    bool ok = false;
    std::string path;  // the file written, or the one that could not be written
    Status status;     // why the write failed, with its message key; Ok on success
    // The same reason in the current language, for a message that names the file itself.
    std::string reason;

    static WriteResult Failed(std::string path, Error why);
};

// The user's folders after the XDG base-directory rules, with "tavrik" added:
// $XDG_CONFIG_HOME (else $HOME/.config) and $XDG_DATA_HOME (else $HOME/.local/share).
// A relative value of a variable is ignored, as those rules ask. Empty when no absolute
// folder can be made.
std::string UserConfigFolder();
std::string UserDataFolder();

// The settings of one shipped setting.ini.
class Store {
  public:
    explicit Store(std::string shippedPath);

    const std::string& ShippedPath() const { return m_shipped; }
    // UserConfigFolder()/setting.ini; empty when there is no user folder.
    const std::string& UserPath() const { return m_user; }
    // True when the shipped file (or, while it is missing, its folder) can be written.
    bool ShippedWritable() const;
    // True when the shipped file belongs to an installed copy: it is never written.
    bool ShippedInstalled() const { return m_installed; }
    // The file that a Write of this key changes.
    std::string WritePath(std::string_view section, std::string_view key) const;

    // As profile::ReadString / ReadInt, from the user's file when it has the key, else
    // from the shipped file.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                           int capacity = 4096) const;
    int ReadInt(std::string_view section, std::string_view key, int def) const;
    // Key names of a section: the user's first, then the shipped file's that the user's
    // file does not have.
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Every other line of the file is kept and the file is replaced atomically; the
    // user's folder is made (mode 0700) when it does not exist yet.
    WriteResult Write(std::string_view section, std::string_view key, std::string_view value) const;

  private:
    bool UserHas(std::string_view section, std::string_view key) const;

    std::string m_shipped;
    std::string m_user;  // empty when there is none, or when it is the shipped file itself
    bool m_installed = false;
};

// The same for the program's own setting.ini (SettingsPath()).
std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                       int capacity = 4096);
int ReadInt(std::string_view section, std::string_view key, int def);
WriteResult Write(std::string_view section, std::string_view key, std::string_view value);

// Keys that belong to the user alone (the main window's place on the screen): only the
// user's file, never the shipped one, whether or not the shipped file can be written.
std::string ReadUserOnly(std::string_view section, std::string_view key, std::string_view def,
                         int capacity = 4096);
WriteResult WriteUserOnly(std::string_view section, std::string_view key, std::string_view value);

// Makes folder and the missing folders above it, each private to the user (mode 0700).
Status MakeFolders(const std::string& folder);

// What a start must tell about the settings: a user's file that exists but cannot be used
// (unreadable, a folder, too large, not text the program can rewrite), and a shipped
// setting.ini without a model table, whose frequency limits would silently be 100-520 MHz.
// Empty when all is well.
std::vector<Error> StartupFindings();
// The shipped file's model table finding alone (BadContent), for the commands that store
// frequencies: without a model table they cannot know the radio's bands.
Status CheckModelTable(const std::string& settingsPath);

}  // namespace tavrik::settings
