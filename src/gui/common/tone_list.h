#pragma once

class QComboBox;

namespace tavrik::gui {

// The 259 tone names in ToneCode order: LookupText("IDS_OFF"), the CTCSS tones, the DCS
// codes normal, then inverted.
void FillToneList(QComboBox* list);

}  // namespace tavrik::gui
