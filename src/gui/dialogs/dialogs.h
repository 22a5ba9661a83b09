// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the main window that open dialogs or print.
#pragma once

namespace tavrik::gui {

class Shell;

void RunTransferDialog(Shell& shell, bool isRead);  // Ctrl+R, Ctrl+W
void RunPortDialog(Shell& shell);                   // Ctrl+C
void RunLanguageDialog(Shell& shell);               // Ctrl+L
void NextLanguage(Shell& shell);                    // command 32776
void RunAboutDialog(Shell& shell);
void OpenHelp(Shell& shell);       // F1, command 32775
void PrintChannels(Shell& shell);  // Ctrl+P
void PrintPreviewChannels(Shell& shell);
void PrintSetup(Shell& shell);

}  // namespace tavrik::gui
