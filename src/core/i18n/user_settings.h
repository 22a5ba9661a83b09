// The keys the program itself writes ([setup] com, searchcom, language; [ports]):
// read from the user's own settings first, then from the shipped setting.ini, and
// written where the user may write.
#pragma once

#include <string>
#include <string_view>

namespace tavrik::settings {

struct WriteResult {
    bool ok = false;
    std::string path;    // the file written, or the one that could not be written
    std::string reason;  // why the write failed; empty on success
};

std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
int ReadInt(std::string_view section, std::string_view key, int def);
WriteResult Write(std::string_view section, std::string_view key, std::string_view value);

}  // namespace tavrik::settings
