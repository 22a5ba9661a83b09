// Choice of the serial port (COM1..COM8) the radio is on. Each port is probed when the
// dialog opens; the ones that cannot be opened are greyed out, and next to each number
// stands the device behind it and what is attached there.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace tavrik::gui {

class Shell;

class PortDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kPortCount = 8;

    explicit PortDialog(Shell& shell, QWidget* parent = nullptr);

    QRadioButton* PortButton(int portNumber) const;  // 1..8
    QLabel* PortLabel(int portNumber) const;
    QCheckBox* SearchBox() const { return m_search; }

  public slots:
    void accept() override;

  private:
    void ProbePorts();
    void SearchClicked();

    Shell& m_shell;
    QRadioButton* m_buttons[kPortCount] = {};
    QLabel* m_labels[kPortCount] = {};
    QCheckBox* m_search = nullptr;
};

}  // namespace tavrik::gui
