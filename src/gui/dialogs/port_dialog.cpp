#include "dialogs/port_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell.h"
#include "common/translate.h"
#include "dialogs/dialogs.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "link/port_info.h"
#include "link/serial_port.h"

namespace tavrik::gui {
namespace {

constexpr int kProbeSpeed = 9600;

int StoredPort() {
    return profile::ReadInt("setup", "com", 1, SettingsPath());
}

QString ShortReason(SerialPort::OpenError error) {
    switch (error) {
        case SerialPort::OpenError::None:
            return {};
        case SerialPort::OpenError::NoSuchDevice:
            return QStringLiteral("not present");
        case SerialPort::OpenError::PermissionDenied:
            return QStringLiteral("permission denied");
        case SerialPort::OpenError::Busy:
            return QStringLiteral("in use");
        case SerialPort::OpenError::NotATerminal:
            return QStringLiteral("not a serial port");
        case SerialPort::OpenError::Other:
            break;
    }
    return QStringLiteral("cannot be opened");
}

}  // namespace

PortDialog::PortDialog(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell) {
    setObjectName(QStringLiteral("PortDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Communication Port"));

    auto* group = new QGroupBox(QStringLiteral("通信端口"), this);
    SetCtrlId(group, 1011);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    for (int n = 1; n <= kPortCount; ++n) {
        auto* button = new QRadioButton(QStringLiteral("COM%1").arg(n), group);
        SetCtrlId(button, 1000 + n);
        auto* label = new QLabel(group);
        label->setTextFormat(Qt::PlainText);
        label->setEnabled(false);  // drawn in grey: information, not a control
        grid->addWidget(button, n - 1, 0);
        grid->addWidget(label, n - 1, 1);
        m_buttons[n - 1] = button;
        m_labels[n - 1] = label;
    }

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
    layout->addWidget(m_search);
    layout->addWidget(box);

    TranslateDialog(this, 130);
    ProbePorts();
    m_search->setChecked(profile::ReadInt("setup", "searchcom", 1, SettingsPath()) != 0);
}

QRadioButton* PortDialog::PortButton(int portNumber) const {
    return portNumber >= 1 && portNumber <= kPortCount ? m_buttons[portNumber - 1] : nullptr;
}

QLabel* PortDialog::PortLabel(int portNumber) const {
    return portNumber >= 1 && portNumber <= kPortCount ? m_labels[portNumber - 1] : nullptr;
}

void PortDialog::ProbePorts() {
    const int stored = StoredPort();
    const std::vector<PortInfo> ports = ListPorts(SettingsPath(), kPortCount);
    SerialPort& port = m_shell.Port();
    port.Close();
    port.SetSettingsPath(SettingsPath());
    for (int n = 1; n <= kPortCount; ++n) {
        QRadioButton* button = m_buttons[n - 1];
        if (n == stored) {
            button->setChecked(true);
        }
        QString info;
        for (const PortInfo& p : ports) {
            if (p.number == n) {
                info = QString::fromStdString(p.device);
                if (!p.description.empty()) {
                    info += QStringLiteral(" — ") + QString::fromStdString(p.description);
                }
            }
        }
        if (port.Open(n, kProbeSpeed) > 0) {
            port.Close();
        } else {
            button->setEnabled(false);
            const QString reason = ShortReason(port.LastError());
            if (!reason.isEmpty()) {
                info += QStringLiteral(" (") + reason + QLatin1Char(')');
            }
            const QString why = QString::fromStdString(port.LastErrorText());
            button->setToolTip(why);
            m_labels[n - 1]->setToolTip(why);
        }
        m_labels[n - 1]->setText(info);
    }
}

void PortDialog::SearchClicked() {
    profile::WriteString("setup", "searchcom", m_search->isChecked() ? "1" : "0", SettingsPath());
}

void PortDialog::accept() {
    int chosen = 0;
    for (int n = 1; n <= kPortCount && chosen == 0; ++n) {
        if (m_buttons[n - 1]->isChecked()) {
            chosen = n;
        }
    }
    if (chosen != 0 && chosen != StoredPort()) {
        m_shell.Port().Close();
        profile::WriteString("setup", "com", std::to_string(chosen), SettingsPath());
    }
    m_shell.ShowPort(StoredPort());
    QDialog::accept();
}

void RunPortDialog(Shell& shell) {
    PortDialog dialog(shell);
    dialog.exec();
}

}  // namespace tavrik::gui
