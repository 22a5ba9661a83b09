#include "exchange/file_care.h"

#include "exchange/backups.h"
#include "i18n/app_paths.h"
#include "i18n/user_settings.h"
#include "util/file_io.h"

namespace tavrik {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string RescueFolderPath() {
    const std::string data = settings::UserDataFolder();
    return data.empty() ? std::string() : data + "/rescue";
}

std::vector<Error> StartFileCare(const std::vector<std::string>& extraFolders) {
    file_io::SetRescueFolder(RescueFolderPath());
    std::vector<Error> notices;
    for (const file_io::Recovery& r : file_io::RecoverInterruptedRewrites()) {
        if (r.restored) {
            notices.emplace_back(ErrorCode::Io, "IDS_ERR_SAVE_RECOVERED",
                                 "a save of %1 was cut short; the file was given back its "
                                 "content from before that save",
                                 std::vector<std::string>{r.path});
        } else {
            notices.push_back(r.error);
        }
    }
    std::vector<std::string> folders = {FolderOf(SettingsPath()), settings::UserConfigFolder(),
                                        backups::DefaultFolder()};
    folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
    for (const std::string& folder : folders) {
        if (!folder.empty()) {
            file_io::RemoveLeftoverTemporaries(folder);
        }
    }
    return notices;
}

}  // namespace tavrik
