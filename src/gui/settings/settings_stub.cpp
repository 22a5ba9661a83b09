// Placeholder panels until the settings editors exist; replaced by their own sources.
#include "settings/settings_panels.h"

namespace tavrik::gui {

struct OptionPanel::Impl {};
OptionPanel::OptionPanel(Shell&, QWidget* parent) : QWidget(parent), d(new Impl) {}
OptionPanel::~OptionPanel() { delete d; }
void OptionPanel::Fill() {}
void OptionPanel::FillPriorityList() {}

struct VfoPanel::Impl {};
VfoPanel::VfoPanel(Shell&, int, QWidget* parent) : QWidget(parent), d(new Impl) {}
VfoPanel::~VfoPanel() { delete d; }
void VfoPanel::Fill() {}

void RunFmPresetsDialog(Shell&) {}

}  // namespace tavrik::gui
