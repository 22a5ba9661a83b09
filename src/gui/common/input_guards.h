// SPDX-License-Identifier: GPL-3.0-or-later
// Guards for the form's input controls, shared by the cell editors, the VFO panels, the
// option panel and the FM presets dialog.
//
// Text fields: a typed character outside the field's alphabet is dropped, and so is each
// such character of a paste or a drop, while the valid rest of it is kept ("A B?" pasted
// into a name gives "A B", "146.5 " into a frequency 146.5). The length limit is kept by
// the same rule: what does not fit is dropped from the inserted text, never from the text
// that was there. In a frequency a comma is the decimal mark and becomes its point.
//
// Drop-down lists: a mouse wheel turned over a list the user has not focused goes to the
// form around it instead of changing the list; a list takes the focus by a click or Tab.
#pragma once

#include <QString>
#include <QValidator>

class QComboBox;
class QLineEdit;

namespace tavrik::gui {

class FieldTextValidator : public QValidator {
    Q_OBJECT
  public:
    enum class Alphabet {
        Frequency,  // digits and at most one '.' (a ',' typed is taken as one)
        Name,       // digits, 'A'-'Z', 'a'-'z', blank and '-'
    };
    FieldTextValidator(Alphabet alphabet, int limit, QObject* parent);

    State validate(QString& input, int& pos) const override;
    int Limit() const { return m_limit; }

  private:
    bool Allowed(QChar c) const;

    Alphabet m_alphabet;
    int m_limit;
    // The text as last accepted: what differs from it is what was just inserted.
    mutable QString m_previous;
};

// Gives the edit its alphabet and limit. The edit's own maxLength is lifted, since it
// would cut a paste before the invalid characters are taken out of it.
void GuardFrequencyInput(QLineEdit* edit, int limit);
void GuardNameInput(QLineEdit* edit, int limit);

// Strong focus, and wheel events ignored while the list has no focus.
void GuardListWheel(QComboBox* list);

}  // namespace tavrik::gui
