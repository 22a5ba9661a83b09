// The keys the program itself writes ([setup] com, searchcom, language; [ports]): read from
// the user's own settings first, then from the shipped setting.ini, and written where the
// user may write.
//
// Where the shipped setting.ini can be written (a build folder, a copy unpacked in the
// home folder) it is the only file: it is read and written as it always was, and a user
// file is not looked at. Where it cannot (an installed copy), the user's file
// $XDG_CONFIG_HOME/tavrik/setting.ini (~/.config/tavrik/setting.ini) is read first and
// takes every write, so the model table and the other keys still come from the shipped
// file and an update of it reaches every user. A key with an empty value in the user's
// file counts as absent there, as it does everywhere else.
//
// Every call goes to the disk, so the transfer worker may use these from its own thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrik::settings {

struct WriteResult {
    bool ok = false;
    std::string path;    // the file written, or the one that could not be written
    std::string reason;  // why the write failed; empty on success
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
    // The file that Write changes.
    std::string WritePath() const;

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
    bool Layered() const;

    std::string m_shipped;
    std::string m_user;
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

}  // namespace tavrik::settings
