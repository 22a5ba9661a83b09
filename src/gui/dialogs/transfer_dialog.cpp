#include "dialogs/transfer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/dialogs.h"
#include "dialogs/port_texts.h"
#include "dialogs/transfer_records.h"
#include "exchange/backups.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "link/verify.h"

namespace tavrik::gui {
namespace {

constexpr int kBarRange = 1024;
constexpr int kPollMs = 20;

int s_openDialogs = 0;

bool IsFinal(int status) {
    switch (status) {
        case TS_PORT_ERROR:
        case TS_TYPE_ERROR:
        case TS_READ_FAILED:
        case TS_VERIFY_FAILED:
        case TS_READ_DONE:
        case TS_WRITE_FAILED:
        case TS_WRITE_DONE:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TransferDialog::AnyOpen() {
    return s_openDialogs > 0;
}

TransferDialog::TransferDialog(Shell& shell, bool isRead, QWidget* parent)
    : QDialog(parent), m_shell(shell), m_isRead(isRead) {
    ++s_openDialogs;
    setObjectName(QStringLiteral("TransferDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_text = new QLabel(this);
    m_text->setMinimumWidth(260);
    // Failure texts are sentences; they wrap, and the dialog grows to show them whole.
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    SetCtrlId(m_text, 1010);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kBarRange);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    SetCtrlId(m_bar, 1009);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    SetCtrlId(m_ok, 1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    SetCtrlId(m_cancel, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    TranslateDialog(this, 132);
    setWindowTitle(Text(m_isRead ? "IDS_READDATA" : "IDS_WRITEDATA"));

    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &TransferDialog::Poll);
    connect(m_ok, &QPushButton::clicked, this, &TransferDialog::StartTransfer);
    connect(m_cancel, &QPushButton::clicked, this, &TransferDialog::reject);
}

TransferDialog::~TransferDialog() {
    // Normally the worker has ended long before; if the dialog goes away some other way,
    // the port may only be closed once the worker no longer uses it.
    m_timer.stop();
    m_runner.Cancel();
    m_runner.Join();
    m_shell.Port().Close();
    --s_openDialogs;
}

void TransferDialog::StartTransfer() {
    if (m_runner.Running() || m_cancelling) {
        return;
    }
    m_runner.Join();  // a previous, failed try has ended; release its thread

    CTavrikDoc& doc = m_shell.Document();
    doc.UpdateImageIndexes();
    m_buffer = doc.Image();

    SerialPort& port = m_shell.Port();
    port.SetSettingsPath(SettingsPath());
    BeginTransferTrace(port);
    m_state.fixedPort = 0;
    m_state.fixedDevice.clear();
    m_backingUp = !m_isRead && BackupBeforeWriting();
    if (m_backingUp) {
        // Bytes the radio has no memory for stay as in the document, as after any read.
        m_held = m_buffer;
        StartRun(true, m_held.data(), false);
    } else {
        StartRun(m_isRead, m_buffer.data(), !m_isRead && VerifyAfterWriting());
    }
}

void TransferDialog::StartRun(bool isRead, uint8_t* image, bool verify) {
    m_state.port = &m_shell.Port();
    m_state.settingsPath = SettingsPath();
    m_state.isRead = isRead ? 1 : 0;
    m_state.image = image;
    m_state.status = TS_IDLE;
    m_state.cancel = 0;
    m_state.foundPort = -1;
    m_state.failedAddress = -1;
    m_state.verifying = 0;
    m_state.verify = verify ? 1 : 0;

    m_text->setText(Text(isRead ? "IDS_PROMPT_READ" : "IDS_PROMPT_WRITE"));
    if (!m_runner.Start(m_state)) {
        m_backingUp = false;
        m_ok->setEnabled(true);
        return;
    }
    m_ok->setEnabled(false);
    m_timer.start();
}

void TransferDialog::StartWriteAfterBackup() {
    // The write is a session of its own; the trace goes on across both. The timer stays
    // off until the write starts: a message box here runs the event loop, and Poll would
    // take the read's final status once more.
    m_timer.stop();
    m_runner.Join();
    SerialPort& port = m_shell.Port();
    // The radio written is the one just backed up. With several cables plugged in, the
    // configured port or a new search might lead to another: the port the search found
    // may not have been saved.
    const std::string device = port.IsOpen() != 0 ? port.DevicePath() : std::string();
    port.Close();
    // Starting the write clears the read's flag, so its warning is due now.
    ShowPortSaveWarning();
    const auto stored =
        backups::Store(m_shell.Document().Header(), m_held, backups::Direction::Read,
                       "COM" + std::to_string(ConfiguredPortNumber(SettingsPath())));
    if (!stored) {
        FailBackup(QString::fromStdString(ErrorText(stored.error())), false);
        return;
    }
    m_backingUp = false;
    m_state.fixedDevice = device;
    StartRun(false, m_buffer.data(), VerifyAfterWriting());
}

void TransferDialog::FailBackup(const QString& reason, bool withBox) {
    m_backingUp = false;
    StopAndClosePort();
    const QString text = BackupFirstFailureText(reason);
    if (withBox) {
        ShowError(this, text, Text("IDS_ERROR"));
        done(kEnded);
        return;
    }
    m_text->setText(text);
    GrowToFitText(*this);
    m_ok->setEnabled(true);
}

void TransferDialog::reject() {
    if (m_runner.Running()) {
        if (!m_cancelling) {
            m_cancelling = true;
            m_runner.Cancel();
            m_ok->setEnabled(false);
            m_cancel->setEnabled(false);
            m_timer.start();
        }
        return;
    }
    StopAndClosePort();
    QDialog::reject();
}

void TransferDialog::StopAndClosePort() {
    m_timer.stop();
    m_runner.Join();
    m_shell.Port().Close();
    EndTransferTrace(m_shell.Port());
    ShowPortSaveWarning();
}

void TransferDialog::ShowPortSaveWarning() {
    // The worker has returned, so its text is complete; the flag is taken so that the
    // message comes once.
    if (m_state.portSaveFailed.exchange(0) != 0) {
        ShowError(this,
                  Text("IDS_ERROR_PORTSAVE",
                       "The port on which the radio answered could not be saved:\n%1\nThe next "
                       "transfer will search for the radio again.")
                      .arg(QString::fromStdString(m_state.portSaveError)),
                  Text("IDS_ERROR"));
    }
}

void TransferDialog::Poll() {
    if (m_cancelling) {
        if (!m_runner.Running()) {
            StopAndClosePort();
            QDialog::reject();
        }
        return;
    }

    // Running() first: once it reads false, the status read after it is the worker's last.
    const bool running = m_runner.Running();
    const int status = m_state.status.load();
    const int progress = m_state.progress.load();
    if (m_state.foundPort.load() > 0) {
        m_shell.ShowPort(progress);
    }
    // A final status is acted on once the worker has returned, so the buffer and the port
    // are no longer in its hands.
    if (IsFinal(status) && running) {
        return;
    }
    switch (status) {
        case TS_READ_PROGRESS:
            ShowProgress(m_state.verifying.load() != 0 ? "IDS_PROMPT_VERIFY" : "IDS_PROMPT_READ",
                         progress);
            break;
        case TS_WRITE_PROGRESS:
            ShowProgress("IDS_PROMPT_WRITE", progress);
            break;
        case TS_SEARCHING:
            m_text->setText(Text("IDS_SEARCHCOMPORT") + QString(progress % 16, QLatin1Char('.')));
            break;
        case TS_READ_FAILED:
            if (m_backingUp) {
                FailBackup(QString::fromStdString(ErrorText(m_state.error)), false);
            } else {
                Fail("IDS_PROMPT_READFAIL");
            }
            break;
        case TS_WRITE_FAILED:
            Fail("IDS_PROMPT_WRITEFAIL");
            break;
        case TS_VERIFY_FAILED:
            FailVerify();
            break;
        case TS_PORT_ERROR:
            if (m_backingUp) {
                FailBackup(PortFailureText(m_state.portFailure), true);
            } else {
                EndWithError("IDS_ERROR_PORTCONN");
            }
            break;
        case TS_TYPE_ERROR:
            if (m_backingUp) {
                FailBackup(Text("IDS_ERROR_TYPE"), true);
            } else {
                EndWithError("IDS_ERROR_TYPE");
            }
            break;
        case TS_READ_DONE:
            if (m_backingUp) {
                StartWriteAfterBackup();
                break;
            }
            StopAndClosePort();
            CopyBackRead();
            StoreTransferBackup(m_shell, m_buffer, true);
            done(kEnded);
            break;
        case TS_WRITE_DONE:
            StopAndClosePort();
            StoreTransferBackup(m_shell, m_buffer, false);
            done(kEnded);
            break;
        default:
            break;
    }
    if (!running && !IsFinal(status)) {
        // The worker ended without a final status; leave the dialog ready for another try
        // rather than polling for ever.
        StopAndClosePort();
        m_ok->setEnabled(true);
    }
}

void TransferDialog::ShowProgress(const char* promptKey, int percent) {
    m_text->setText(Text(promptKey) + QString::asprintf(" %d%%", percent));
    m_bar->setValue(percent * kBarRange / 100);
}

void TransferDialog::Fail(const char* textKey) {
    StopAndClosePort();
    m_text->setText(Text(textKey));
    GrowToFitText(*this);
    m_ok->setEnabled(true);
}

void TransferDialog::FailVerify() {
    StopAndClosePort();
    m_text->setText(VerifyFailureText(m_state));
    GrowToFitText(*this);
    m_ok->setEnabled(true);
}

QString VerifyFailureText(const TransferState& state) {
    // Named in the words of the current language, not the worker's English ones.
    const std::string text = state.verifyDifferences.empty()
                                 ? ErrorText(VerifyReadError(state.error))
                                 : ErrorText(VerifyError(state.verifyDifferences, CurrentDiffWord));
    return QString::fromStdString(text);
}

QString BackupFirstFailureText(const QString& reason) {
    return QString::fromStdString(
        ErrorText(Error(ErrorCode::Io, "IDS_ERR_LINK_BACKUPFIRST",
                        "nothing was written: the radio could not be read for the backup "
                        "first: %1",
                        {reason.toStdString()})));
}

void GrowToFitText(QDialog& dialog) {
    dialog.layout()->activate();
    const int needed = dialog.heightForWidth(dialog.width());
    if (needed > dialog.height()) {
        dialog.resize(dialog.width(), needed);
    }
}

void TransferDialog::EndWithError(const char* textKey) {
    StopAndClosePort();
    // The worker has looked at the configured port once more when it gave up.
    const QString text = m_state.status.load() == TS_PORT_ERROR
                             ? PortFailureText(m_state.portFailure)
                             : Text(textKey);
    ShowError(this, text, Text("IDS_ERROR"));
    done(kEnded);
}

void TransferDialog::CopyBackRead() {
    CTavrikDoc& doc = m_shell.Document();
    // The image now matches the radio, so a read is not an edit of the document: the
    // modified flag stays as it was, but the read can still be undone.
    const bool wasModified = doc.IsModified();
    doc.BeginStep("Read from radio");
    doc.ReplaceImage(m_buffer);
    doc.EndStep();
    if (doc.IsModified() != wasModified) {
        doc.SetModifiedFlag(wasModified);
    }
    m_shell.ApplyLanguage();
}

bool VerifyAfterWriting() {
    return settings::ReadString("transfer", "verify", "0") == "1";
}

void SetVerifyAfterWriting(bool on) {
    settings::Write("transfer", "verify", on ? "1" : "0");
}

bool BackupBeforeWriting() {
    return settings::ReadString("transfer", "backupfirst", "0") == "1";
}

void SetBackupBeforeWriting(bool on) {
    settings::Write("transfer", "backupfirst", on ? "1" : "0");
}

void RunTransferDialog(Shell& shell, bool isRead) {
    if (TransferDialog::AnyOpen()) {
        return;
    }
    TransferDialog dialog(shell, isRead);
    dialog.exec();
}

}  // namespace tavrik::gui
