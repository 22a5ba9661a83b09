// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the user when a setting could not be stored, so that a choice that lasts only
// until the program ends does not look as if it had been kept.
#pragma once

#include <QString>

#include "i18n/user_settings.h"

class QWidget;

namespace tavrik::gui {

// The message for a failed write: the file and the reason, from the language file.
QString SettingsWriteMessage(const tavrik::settings::WriteResult& result);

// Shows SettingsWriteMessage in an error box when the write failed; returns result.ok.
bool ReportSettingsWrite(QWidget* parent, const tavrik::settings::WriteResult& result);

// What a start must tell about the settings (settings::StartupFindings), one finding a
// line, in the current language; empty when all is well.
QString SettingsStartupWarning();

}  // namespace tavrik::gui
