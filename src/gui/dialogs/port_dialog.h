// SPDX-License-Identifier: GPL-3.0-or-later
// Choice of the serial port the radio is on: COM1..COM8, and below them the USB serial
// devices the machine really has that none of those numbers reaches. When the dialog opens
// the ports are checked without being opened (opening raises DTR, which resets some boards
// and keys some transmitters); the ones that evidently cannot be used are greyed out with
// the reason beside them. Choosing a device without a number gives it the first free one.
#pragma once

#include <QDialog>
#include <vector>

#include "link/port_info.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tavrik::gui {

class Shell;

class PortDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kPortCount = 8;

    explicit PortDialog(Shell& shell, QWidget* parent = nullptr, SystemRoots roots = {});

    QRadioButton* PortButton(int portNumber) const;  // 1..8
    QLabel* PortLabel(int portNumber) const;
    QCheckBox* SearchBox() const { return m_search; }
    // The present devices that COM1..COM8 do not reach, in the order shown.
    const std::vector<SerialDevice>& OtherDevices() const { return m_devices; }
    QRadioButton* DeviceButton(int index) const;
    QGroupBox* DeviceGroup() const { return m_deviceGroup; }

  public slots:
    void accept() override;

  private:
    void ProbePorts(const std::vector<SerialDevice>& present);
    void ListOtherDevices(const std::vector<SerialDevice>& present);
    void SearchClicked();
    // The port number of the chosen button, giving a device its number first; 0 when
    // nothing is chosen, -1 when the number could not be stored.
    int ChosenPort();

    Shell& m_shell;
    const SystemRoots m_roots;
    QButtonGroup* m_choice = nullptr;
    QGroupBox* m_deviceGroup = nullptr;
    int m_untiedChips = 0;  // cable chips without a port, listed below the devices
    std::vector<SerialDevice> m_devices;
    std::vector<QRadioButton*> m_deviceButtons;
    QRadioButton* m_buttons[kPortCount] = {};
    QLabel* m_labels[kPortCount] = {};
    QCheckBox* m_search = nullptr;
};

}  // namespace tavrik::gui
