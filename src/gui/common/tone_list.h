// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractItemModel;
class QComboBox;

namespace tavrik::gui {

// The 259 tone names in ToneCode order: LookupText("IDS_OFF"), the CTCSS tones, the DCS
// codes normal, then inverted. Every tone list of the program shows the one model below,
// made once; a refill only brings its first item to the current language. The lists keep
// their own selections.
void FillToneList(QComboBox* list);

// The shared model, in the current language.
QAbstractItemModel* ToneListModel();

}  // namespace tavrik::gui
