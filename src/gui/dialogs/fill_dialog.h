// SPDX-License-Identifier: GPL-3.0-or-later
// Edit > Fill frequencies: asks the first receive frequency, the step and the transmit
// offset of a band plan for the selected channels. OK tries the plan on a copy of the
// image first: a plan the model cannot take is refused with the reason inside the dialog,
// which stays open with everything as typed, and programmed channels among the selected
// ones are asked about before they are overwritten.
#pragma once

#include <QDialog>
#include <vector>

#include "exchange/channel_fill.h"
#include "image/radio_image.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrik::gui {

// The Yes/No questions of the fill commands, Yes the default; true for Yes. objectName
// names the box for whoever has to find it.
bool AskFillQuestion(QWidget* parent, const QString& text, const char* objectName);

class FillDialog : public QDialog {
    Q_OBJECT
  public:
    // The image the plan is for and the channels to be filled, in order; the start field
    // shows the first channel's receive frequency, or the lower limit for an empty one.
    FillDialog(const RadioImage& image, std::vector<int> channels, QWidget* parent = nullptr);

    // The plan as typed; valid only after the dialog was accepted.
    channel::FillPlan Plan() const;

    QLineEdit* StartField() const { return m_start; }
    QLineEdit* StepField() const { return m_step; }
    QComboBox* DirectionList() const { return m_direction; }
    QLineEdit* OffsetField() const { return m_offset; }
    QPushButton* OkButton() const { return m_ok; }
    // Why the last plan was refused; hidden while none was.
    QLabel* Problem() const { return m_problem; }

  public slots:
    void accept() override;

  private:
    void UpdateOk();

    const RadioImage& m_image;
    const std::vector<int> m_channels;
    QLineEdit* m_start;
    QLineEdit* m_step;
    QComboBox* m_direction;
    QLineEdit* m_offset;
    QLabel* m_problem;
    QPushButton* m_ok = nullptr;
};

}  // namespace tavrik::gui
