#include "i18n/user_settings.h"

#include "i18n/app_paths.h"
#include "i18n/profile.h"

namespace tavrik::settings {

// First form: the shipped file only. The layering onto the user's file comes next.
std::string ReadString(std::string_view section, std::string_view key, std::string_view def) {
    return profile::ReadString(section, key, def, 4096, SettingsPath());
}

int ReadInt(std::string_view section, std::string_view key, int def) {
    return profile::ReadInt(section, key, def, SettingsPath());
}

WriteResult Write(std::string_view section, std::string_view key, std::string_view value) {
    WriteResult result;
    result.path = SettingsPath();
    result.ok = profile::WriteString(section, key, value, result.path);
    if (!result.ok) {
        result.reason = "cannot write";
    }
    return result;
}

}  // namespace tavrik::settings
