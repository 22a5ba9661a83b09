// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/file_care.h"

#include "exchange/backups.h"
#include "i18n/app_paths.h"
#include "i18n/user_settings.h"
#include "util/file_io.h"

namespace tavrik {

// Start-up care for saved files: the rescue folder is set first, interrupted rewrites are then
// recovered and turned into notices, and leftover temporaries are removed folder by folder. An
// empty path stands for no folder, so without a user data folder the rescue path is empty too,
// rather than "/rescue".
std::string RescueFolderPath() {
    const std::string data = settings::UserDataFolder();
    return data.empty() ? std::string() : data + "/rescue";
}

std::vector<Error> RecoverCutSaves() {
    file_io::SetRescueFolder(RescueFolderPath());
    std::vector<Error> notices;
    for (const file_io::Recovery& r : file_io::RecoverInterruptedRewrites()) {
        if (r.restored) {
            notices.emplace_back(ErrorCode::Io, "IDS_ERR_SAVE_RECOVERED",
                                 "a save of %1 was cut short; the file was given back its "
                                 "content from before that save",
                                 std::vector<std::string>{r.path});
        } else {
            // Not restored: the file layer's own error is passed on unchanged.
            notices.push_back(r.error);
        }
    }
    return notices;
}

std::vector<std::string> SaveLeftoverFolders(const std::vector<std::string>& extraFolders) {
    std::vector<std::string> folders = {file_io::FolderOf(SettingsPath()),
                                        settings::UserConfigFolder(), backups::DefaultFolder()};
    folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
    return folders;
}

void RemoveSaveLeftovers(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // An empty path is skipped here, so callers need not filter their lists.
        if (!folder.empty()) {
            file_io::RemoveLeftoverTemporaries(folder);
        }
    }
}

std::vector<Error> StartFileCare() {
    // Recovery runs before the cleanup, and only recovery yields notices; the cleanup reports
    // nothing.
    std::vector<Error> notices = RecoverCutSaves();
    RemoveSaveLeftovers(SaveLeftoverFolders());
    return notices;
}

}  // namespace tavrik
