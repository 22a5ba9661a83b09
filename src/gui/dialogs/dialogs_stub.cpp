// Placeholders until the dialogs exist; each is replaced by its own source file.
#include "dialogs/dialogs.h"

namespace tavrik::gui {

void RunTransferDialog(Shell&, bool) {}
void RunPortDialog(Shell&) {}
void RunLanguageDialog(Shell&) {}
void NextLanguage(Shell&) {}
void RunAboutDialog(Shell&) {}
void OpenHelp(Shell&) {}
void PrintChannels(Shell&) {}
void PrintPreviewChannels(Shell&) {}
void PrintSetup(Shell&) {}

}  // namespace tavrik::gui
