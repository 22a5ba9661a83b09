// Edit > Fill frequencies: asks the first receive frequency, the step and the transmit
// offset of a band plan for the selected channels.
#pragma once

#include <QDialog>

#include "exchange/channel_fill.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavrik::gui {

class FillDialog : public QDialog {
    Q_OBJECT
  public:
    // start: the text the start field shows first; count: the channels to be filled.
    FillDialog(const QString& start, int count, QWidget* parent = nullptr);

    // The plan as typed; valid only after the dialog was accepted.
    channel::FillPlan Plan() const;

    QLineEdit* StartField() const { return m_start; }
    QLineEdit* StepField() const { return m_step; }
    QComboBox* DirectionList() const { return m_direction; }
    QLineEdit* OffsetField() const { return m_offset; }

  private:
    void UpdateOk();

    QLineEdit* m_start;
    QLineEdit* m_step;
    QComboBox* m_direction;
    QLineEdit* m_offset;
    QPushButton* m_ok = nullptr;
};

}  // namespace tavrik::gui
