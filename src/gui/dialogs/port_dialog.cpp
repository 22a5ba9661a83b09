// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/port_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "dialogs/dialogs.h"
#include "dialogs/port_texts.h"
#include "dialogs/settings_write.h"
#include "i18n/app_paths.h"
#include "i18n/user_settings.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik::gui {
namespace {

// The port the transfers use, so the dialog ticks the one they will try.
int StoredPort() {
    return ConfiguredPortNumber(SettingsPath());
}

// "/dev/ttyUSB0 — USB 1a86:7523 USB Serial (not present)"
QString PortLine(const QString& device, const std::string& description, const PortCheck& check) {
    QString text = device;
    if (!description.empty()) {
        text += QStringLiteral(" — ") + QString::fromStdString(description);
    }
    const QString reason = PortProblemText(check);
    if (!reason.isEmpty()) {
        text += QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    return text;
}

// A port can be chosen unless it evidently cannot be opened. A program holding it is only
// a warning: a virtual radio or a terminal may share the line on purpose.
bool Usable(const PortCheck& check) {
    return check.problem == PortCheck::Problem::None || check.problem == PortCheck::Problem::Busy;
}

}  // namespace

PortDialog::PortDialog(Shell& shell, QWidget* parent, SystemRoots roots)
    : QDialog(parent), m_shell(shell), m_roots(std::move(roots)) {
    setObjectName(QStringLiteral("PortDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Communication Port"));
    m_choice = new QButtonGroup(this);  // one choice across both groups

    auto* group = new QGroupBox(QStringLiteral("通信端口"), this);
    SetCtrlId(group, 1011);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    for (int n = 1; n <= kPortCount; ++n) {
        auto* button = new QRadioButton(QStringLiteral("COM%1").arg(n), group);
        SetCtrlId(button, 1000 + n);
        m_choice->addButton(button, n);
        auto* label = new QLabel(group);
        label->setTextFormat(Qt::PlainText);
        grid->addWidget(button, n - 1, 0);
        grid->addWidget(label, n - 1, 1);
        m_buttons[n - 1] = button;
        m_labels[n - 1] = label;
    }

    m_deviceGroup = new QGroupBox(Text("IDS_PORT_DEVICES", "Other serial devices"), this);
    new QGridLayout(m_deviceGroup);

    // The port search is set in setting.ini; the box stays hidden as it always was.
    m_search = new QCheckBox(QStringLiteral("搜索端口"), this);
    SetCtrlId(m_search, 1012);
    m_search->hide();
    connect(m_search, &QCheckBox::clicked, this, &PortDialog::SearchClicked);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    SetCtrlId(ok, 1);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    SetCtrlId(cancel, 2);
    connect(box, &QDialogButtonBox::accepted, this, &PortDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PortDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_deviceGroup);
    layout->addWidget(m_search);
    layout->addWidget(box);

    TranslateDialog(this, 130);
    // The devices are listed once: both groups show the same ones.
    const std::vector<SerialDevice> present = ListSerialDevices(SettingsPath(), m_roots);
    ProbePorts(present);
    ListOtherDevices(present);
    m_search->setChecked(PortSearchEnabled(SettingsPath()));
    // The keyboard starts on the port the transfers use, where the arrow keys move the
    // choice from; a port that cannot be chosen leaves it on the first that can.
    if (QAbstractButton* checked = m_choice->checkedButton();
        checked != nullptr && checked->isEnabled()) {
        checked->setFocus(Qt::OtherFocusReason);
    }
}

QRadioButton* PortDialog::PortButton(int portNumber) const {
    return portNumber >= 1 && portNumber <= kPortCount ? m_buttons[portNumber - 1] : nullptr;
}

QLabel* PortDialog::PortLabel(int portNumber) const {
    return portNumber >= 1 && portNumber <= kPortCount ? m_labels[portNumber - 1] : nullptr;
}

QRadioButton* PortDialog::DeviceButton(int index) const {
    return index >= 0 && index < static_cast<int>(m_deviceButtons.size()) ? m_deviceButtons[index]
                                                                          : nullptr;
}

void PortDialog::ProbePorts(const std::vector<SerialDevice>& present) {
    const int stored = StoredPort();
    // Whatever the program had open is closed, so that it does not stand in its own way.
    m_shell.Port().Close();
    for (int n = 1; n <= kPortCount; ++n) {
        QRadioButton* button = m_buttons[n - 1];
        if (n == stored) {
            button->setChecked(true);
        }
        const std::string device = PortDevice(n, SettingsPath());
        std::string description;
        for (const SerialDevice& d : present) {
            if (d.portNumber == n) {
                description = d.Description();
            }
        }
        if (description.empty()) {
            description = DescribeDevice(device);
        }
        const PortCheck check = CheckPort(device, m_roots);
        button->setEnabled(Usable(check));
        const QString advice = PortAdviceText(check);
        button->setToolTip(advice);
        m_labels[n - 1]->setToolTip(advice);
        m_labels[n - 1]->setText(PortLine(QString::fromStdString(device), description, check));
        button->setAccessibleDescription(m_labels[n - 1]->text());
    }
}

void PortDialog::ListOtherDevices(const std::vector<SerialDevice>& present) {
    const int stored = StoredPort();
    auto* grid = static_cast<QGridLayout*>(m_deviceGroup->layout());
    for (const SerialDevice& d : present) {
        if (d.portNumber >= 1 && d.portNumber <= kPortCount) {
            continue;  // shown above under its number
        }
        const int row = static_cast<int>(m_devices.size());
        QString name = QString::fromStdString(d.device);
        if (d.portNumber > 0) {
            name = QStringLiteral("COM%1  ").arg(d.portNumber) + name;
        }
        auto* button = new QRadioButton(name, m_deviceGroup);
        m_choice->addButton(button, kPortCount + 1 + row);
        const PortCheck check = CheckPort(d.device, m_roots);
        button->setEnabled(Usable(check));
        button->setChecked(d.portNumber > 0 && d.portNumber == stored);
        QString info = PortLine(QString(), d.Description(), check).remove(0, 3);
        for (const std::string& link : d.byId) {
            info += QLatin1Char('\n') + QString::fromStdString(link);
        }
        auto* label = new QLabel(info.trimmed(), m_deviceGroup);
        label->setTextFormat(Qt::PlainText);
        button->setAccessibleDescription(label->text());
        const QString advice = PortAdviceText(check);
        button->setToolTip(advice);
        label->setToolTip(advice);
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1);
        m_devices.push_back(d);
        m_deviceButtons.push_back(button);
    }
    // A cable chip that brltty took, or that no driver drives, has no port to choose; it is
    // shown with the reason, so that the user knows the cable was seen.
    int row = static_cast<int>(m_devices.size());
    for (const UntiedSerialChip& chip : ListUntiedSerialChips(m_roots)) {
        auto* label =
            new QLabel(QString::fromStdString(chip.Description() + "\n" + UntiedChipNote(chip)),
                       m_deviceGroup);
        label->setObjectName(QStringLiteral("UntiedChip"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, row++, 0, 1, 2);
        ++m_untiedChips;
    }
    m_deviceGroup->setVisible(!m_devices.empty() || m_untiedChips > 0);
}

void PortDialog::SearchClicked() {
    ReportSettingsWrite(this,
                        settings::Write("setup", "searchcom", m_search->isChecked() ? "1" : "0"));
}

int PortDialog::ChosenPort() {
    const int id = m_choice->checkedId();
    if (id >= 1 && id <= kPortCount) {
        return id;
    }
    const int index = id - kPortCount - 1;
    if (index < 0 || index >= static_cast<int>(m_devices.size())) {
        return 0;
    }
    const SerialDevice& d = m_devices[index];
    if (d.portNumber > 0) {
        return d.portNumber;
    }
    const int n = FirstFreePortNumber(SettingsPath(), m_roots);
    // All 255 numbers taken: refused like a write that failed.
    const settings::WriteResult r =
        n > 0 ? settings::Write("ports", std::to_string(n), d.StableName())
              : settings::WriteResult::Failed(
                    SettingsPath(), Error(ErrorCode::Invalid, "IDS_ERR_NO_FREE_PORT_NUMBER",
                                          "every port number from 1 to 255 is taken already"));
    return ReportSettingsWrite(this, r) ? n : -1;
}

void PortDialog::accept() {
    const int chosen = ChosenPort();
    if (chosen < 0) {
        return;  // the failure is shown; the dialog stays open for another choice or Cancel
    }
    // Compared with the stored value itself: a value outside 1..255 counts as COM1 but is
    // still replaced when COM1 is chosen.
    if (chosen != 0 && chosen != settings::ReadInt("setup", "com", 1)) {
        m_shell.Port().Close();
        ReportSettingsWrite(this, settings::Write("setup", "com", std::to_string(chosen)));
    }
    m_shell.ShowPort(StoredPort());
    QDialog::accept();
}

void RunPortDialog(Shell& shell) {
    PortDialog dialog(shell);
    dialog.exec();
}

}  // namespace tavrik::gui
