// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered choices of how a write to one radio is guarded, shared by the window and
// the command line: [transfer] verify (read the radio back after writing; off until
// chosen) and [transfer] backupfirst (read the radio into a backup before writing, which
// also lets the write check the radio's model and show what it will change; on until
// turned off). Writes to several radios at once keep their own, opt-in choices.
//
// A choice that cannot be saved still holds for the rest of this run of the program: the
// setter reports the failure, and the getters return the choice made rather than what the
// file still says. Used from one thread (the window's, or the command line's main).
#pragma once

#include "i18n/user_settings.h"

namespace tavrik::transfer_choices {

bool VerifyAfterWriting();
bool BackupBeforeWriting();

settings::WriteResult SetVerifyAfterWriting(bool on);
settings::WriteResult SetBackupBeforeWriting(bool on);

// Forgets the choices kept for this run (a test starting anew, or a new settings file).
void ForgetUnsavedChoices();

}  // namespace tavrik::transfer_choices
