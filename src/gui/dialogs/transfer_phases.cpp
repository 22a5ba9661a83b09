// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer dialog's phases: what a read, a backup first, a write and a put-back each
// start, and what the dialog asks and does when one of them ends.
#include <QProgressBar>
#include <QPushButton>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/port_texts.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/transfer_records.h"
#include "dialogs/write_questions.h"
#include "exchange/backups.h"
#include "exchange/write_check.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "link/verify.h"

namespace tavrik::gui {

void TransferDialog::StartTransfer() {
    if (m_runner.Running() || m_cancelling) {
        return;
    }
    m_runner.Join();  // a previous, failed try has ended; release its thread

    SerialPort& port = m_shell.Port();
    port.SetSettingsPath(SettingsPath());
    BeginTransferTrace(port);
    if (m_writeAgain) {
        StartWrite(m_lastWriteDevice, m_lastWriteDevice.empty());
        return;
    }
    m_portLabel = QStringLiteral("COM%1").arg(ConfiguredPortNumber(SettingsPath()));

    CTavrikDoc& doc = m_shell.Document();
    doc.UpdateImageIndexes();
    m_buffer = doc.Image();
    if (m_isRead) {
        StartRun(Phase::Read, m_buffer.data(), false, {}, false, true);
        return;
    }

    // The file is checked before anything reaches the radio: channels it cannot tune are
    // a radio set up wrong, whoever made the file.
    const RadioImage file(m_buffer, doc.Image().GetLimits());
    if (!AskAboutLimits(this, file)) {
        QDialog::reject();
        return;
    }
    m_haveHeld = false;
    if (BackupBeforeWriting()) {
        // Bytes the radio has no memory for stay as in the document, as after any read. The
        // port a search finds is kept only once the user has agreed to write that radio.
        m_held = m_buffer;
        StartRun(Phase::BackupRead, m_held.data(), false, {}, false, false);
    } else {
        StartWrite({}, true);
    }
}

void TransferDialog::StartWrite(const std::string& device, bool confirmOtherPort) {
    StartRun(Phase::Write, m_buffer.data(), VerifyAfterWriting(), device, confirmOtherPort, true);
}

bool TransferDialog::StartRun(Phase phase, uint8_t* image, bool verify, const std::string& device,
                              bool confirmOtherPort, bool saveFoundPort) {
    const bool isRead = phase == Phase::Read || phase == Phase::BackupRead;
    m_phase = phase;
    m_writeAgain = false;
    m_putBack->hide();
    m_state.port = &m_shell.Port();
    m_state.settingsPath = SettingsPath();
    m_state.isRead = isRead ? 1 : 0;
    m_state.image = image;
    m_state.fixedPort = 0;
    m_state.fixedDevice = device;
    m_state.confirmOtherPort = confirmOtherPort ? 1 : 0;
    m_state.saveFoundPort = saveFoundPort ? 1 : 0;
    m_state.verify = verify ? 1 : 0;

    m_shownKey = nullptr;
    m_shownPercent = -1;
    ShowStatus(Text(isRead ? "IDS_PROMPT_READ" : "IDS_PROMPT_WRITE"));
    m_bar->setValue(0);
    if (!m_runner.Start(m_state)) {
        m_phase = Phase::Ready;
        m_ok->setEnabled(true);
        return false;
    }
    m_endSeen = false;
    m_ok->setEnabled(false);
    return true;
}

void TransferDialog::FailBackup(const QString& reason, bool withBox) {
    m_phase = Phase::Ready;
    const QString text = BackupFirstFailureText(reason);
    if (withBox) {
        ShowError(this, text, Text("IDS_ERROR"));
        done(kEnded);
        return;
    }
    ShowFailure(text);
}

void TransferDialog::SaveAnsweredPort(int portNumber) {
    // What the search does for a radio it finds: the next transfer goes there at once.
    m_shell.ShowPort(portNumber);
    const settings::WriteResult saved =
        settings::Store(SettingsPath()).Write("setup", "com", std::to_string(portNumber));
    if (!saved.ok) {
        m_state.portSaveError = saved.path + ": " + saved.reason;
        m_state.portSaveFailed.store(1);
        ShowPortSaveWarning();
    }
}

void TransferDialog::Finish(const TransferOutcome& outcome) {
    switch (m_phase) {
        case Phase::Read:
            FinishRead(outcome);
            break;
        case Phase::BackupRead:
            FinishBackupRead(outcome);
            break;
        case Phase::Write:
        case Phase::PutBack:
            FinishWrite(outcome);
            break;
        case Phase::Ready:
            break;
    }
}

void TransferDialog::FinishRead(const TransferOutcome& outcome) {
    m_phase = Phase::Ready;
    switch (outcome.end) {
        case TransferEnd::Done:
            CopyBackRead();
            StoreTransferBackup(m_shell, m_buffer, true, m_portLabel.toStdString());
            AnnounceEnd(QString::fromStdString(ErrorText(outcome.message)));
            done(kEnded);
            return;
        case TransferEnd::PortError:
            EndWithError("IDS_ERROR_PORTCONN");
            return;
        case TransferEnd::TypeError:
            EndWithError("IDS_ERROR_TYPE");
            return;
        case TransferEnd::Cancelled:
            QDialog::reject();
            return;
        default:
            ShowFailure(Text("IDS_PROMPT_READFAIL") + QLatin1Char('\n') +
                        QString::fromStdString(ErrorText(outcome.message)));
            return;
    }
}

void TransferDialog::FinishBackupRead(const TransferOutcome& outcome) {
    switch (outcome.end) {
        case TransferEnd::Done:
            AfterBackup();
            return;
        case TransferEnd::PortError:
            FailBackup(PortFailureText(m_state.portFailure), true);
            return;
        case TransferEnd::TypeError:
            FailBackup(Text("IDS_ERROR_TYPE"), true);
            return;
        case TransferEnd::Cancelled:
            m_phase = Phase::Ready;
            QDialog::reject();
            return;
        default:
            FailBackup(QString::fromStdString(ErrorText(m_state.error)), false);
            return;
    }
}

void TransferDialog::AfterBackup() {
    m_phase = Phase::Ready;
    // The write goes to the radio just read, on the device it answered on. With several
    // cables plugged in, the configured port or a new search might lead to another.
    m_heldDevice = m_lastDevice;
    m_heldAnsweredPort = m_state.answeredPort.load();
    const auto stored = backups::Store(m_shell.Document().Header(), m_held,
                                       backups::Direction::Read, m_portLabel.toStdString());
    if (!stored) {
        FailBackup(QString::fromStdString(ErrorText(stored.error())), false);
        return;
    }
    m_haveHeld = true;
    m_heldBackup = stored.value();

    if (m_heldAnsweredPort > 0) {
        // The search found this radio; nobody picked it.
        if (!AskAboutOtherPort(this, ConfiguredPortNumber(SettingsPath()), m_heldAnsweredPort)) {
            QDialog::reject();
            return;
        }
        SaveAnsweredPort(m_heldAnsweredPort);
    }

    const RadioImage radio(m_held);
    const RadioImage file(m_buffer);
    if (!SameModel(radio, file) &&
        !AskWriteAnyway(this,
                        QString::fromStdString(ErrorText(ModelChangeError(radio, file))) +
                            QStringLiteral("\n\n") +
                            Text("IDS_ASK_WRITE_ANYWAY", "Write the file all the same?"),
                        "WriteModelQuestion")) {
        QDialog::reject();
        return;
    }
    const std::vector<Difference> changes = CompareImages(radio, file, CompareScope::Radio);
    if (changes.empty() ? !AskWriteUnchanged(this) : !ShowWritePreview(this, changes)) {
        QDialog::reject();
        return;
    }
    StartWrite(m_heldDevice, false);
}

void TransferDialog::FinishWrite(const TransferOutcome& outcome) {
    const Phase phase = m_phase;
    m_phase = Phase::Ready;
    m_lastWriteDevice = m_lastDevice;
    switch (outcome.end) {
        case TransferEnd::Done:
            if (phase == Phase::PutBack) {
                ShowWarning(this,
                            Text("IDS_PUTBACK_DONE",
                                 "What the radio held before this write was written back to it."),
                            "PutBackDone");
            } else {
                StoreTransferBackup(m_shell, m_buffer, false, m_portLabel.toStdString());
            }
            AnnounceEnd(QString::fromStdString(ErrorText(outcome.message)));
            done(kEnded);
            return;
        case TransferEnd::OtherPort: {
            const int answered = m_state.answeredPort.load();
            const std::string device = m_state.answeredDevice;
            if (!AskAboutOtherPort(this, ConfiguredPortNumber(SettingsPath()), answered)) {
                QDialog::reject();
                return;
            }
            SaveAnsweredPort(answered);
            StartWrite(device, false);
            return;
        }
        case TransferEnd::PortError:
            // Nothing reached the radio: no radio answered, or the port did not open.
            EndWithError("IDS_ERROR_PORTCONN");
            return;
        case TransferEnd::TypeError:
            EndWithError("IDS_ERROR_TYPE");
            return;
        default:
            ShowWriteTrouble(outcome);
            return;
    }
}

void TransferDialog::ShowWriteTrouble(const TransferOutcome& outcome) {
    QString text;
    if (outcome.end == TransferEnd::WriteFailed) {
        text = Text("IDS_PROMPT_WRITEFAIL") + QLatin1Char('\n');
    } else if (outcome.end == TransferEnd::Cancelled) {
        text = Text("IDS_PROMPT_WRITECANCELLED", "The write was cancelled.") + QLatin1Char('\n');
    }
    text += QString::fromStdString(ErrorText(outcome.message));
    if (m_haveHeld) {
        text += QLatin1Char('\n') +
                Text("IDS_PUTBACK_HINT", "What the radio held before is kept in %1.")
                    .arg(QString::fromStdString(m_heldBackup));
    }
    // Another try goes to the same radio with the same document; the checks were made.
    m_writeAgain = true;
    m_ok->setText(Text("IDS_WRITE_AGAIN", "Write &again"));
    m_putBack->setVisible(m_haveHeld);
    m_putBack->setEnabled(m_haveHeld);
    ShowFailure(text);
}

void TransferDialog::PutBack() {
    if (!m_haveHeld || m_runner.Running() || m_cancelling) {
        return;
    }
    m_runner.Join();
    StartRun(Phase::PutBack, m_held.data(), VerifyAfterWriting(), m_heldDevice, false, true);
}

QString VerifyFailureText(const TransferState& state) {
    // Named in the words of the current language, not the worker's English ones.
    return QString::fromStdString(ErrorText(DescribeTransferEnd(state, CurrentDiffWord).message));
}

QString BackupFirstFailureText(const QString& reason) {
    return QString::fromStdString(
        ErrorText(Error(ErrorCode::Io, "IDS_ERR_LINK_BACKUPFIRST",
                        "nothing was written: the radio could not be read for the backup "
                        "first: %1",
                        {reason.toStdString()})));
}

void TransferDialog::EndWithError(const char* textKey) {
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
    doc.BeginStep(StepName(steps::kRead));
    doc.ReplaceImage(m_buffer);
    doc.EndStep();
    if (doc.IsModified() != wasModified) {
        doc.SetModifiedFlag(wasModified);
    }
    m_shell.ApplyLanguage();
}

}  // namespace tavrik::gui
