// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/transfer_choices.h"

#include <optional>

namespace tavrik::transfer_choices {
namespace {

// A choice has three states: nullopt means the file or byDefault decides, while true or false
// outranks both.
struct Choice {
    const char* key;
    const char* byDefault;
    std::optional<bool> unsaved;  // chosen in this run but not in the file
};

Choice g_verify{"verify", "0", std::nullopt};
Choice g_backupFirst{"backupfirst", "1", std::nullopt};

bool Read(const Choice& choice) {
    if (choice.unsaved.has_value()) {
        return *choice.unsaved;
    }
    // Only the exact text "1" counts as on, so a value such as "yes" reads as off, even for
    // backupfirst with its default of "1". The setting is looked up again on each call, nothing is
    // cached here.
    return settings::ReadString("transfer", choice.key, choice.byDefault) == "1";
}

settings::WriteResult Set(Choice& choice, bool on) {
    settings::WriteResult result = settings::Write("transfer", choice.key, on ? "1" : "0");
    // Dropping the override after a successful write lets the file decide again; otherwise an
    // older failed choice would keep hiding it.
    if (result.ok) {
        choice.unsaved.reset();
    } else {
        choice.unsaved = on;
    }
    return result;
}

}  // namespace

bool VerifyAfterWriting() {
    return Read(g_verify);
}

bool BackupBeforeWriting() {
    return Read(g_backupFirst);
}

settings::WriteResult SetVerifyAfterWriting(bool on) {
    return Set(g_verify, on);
}

settings::WriteResult SetBackupBeforeWriting(bool on) {
    return Set(g_backupFirst, on);
}

void ForgetUnsavedChoices() {
    g_verify.unsaved.reset();
    g_backupFirst.unsaved.reset();
}

}  // namespace tavrik::transfer_choices
