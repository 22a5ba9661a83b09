// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/transfer_dialog.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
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
#include "dialogs/settings_write.h"
#include "dialogs/transfer_records.h"
#include "i18n/app_paths.h"
#include "link/serial_port.h"
#include "link/transfer_choices.h"

namespace tavrik::gui {
namespace {

constexpr int kBarRange = 1024;
// The status line is never narrower than this.
constexpr int kStatusMinWidth = 260;
// The bar and its text move at most this often: faster gains the eye nothing and costs a
// relayout and a repaint each time.
constexpr int kRefreshMs = 200;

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
        case TS_OTHER_PORT:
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
    m_text->setMinimumWidth(kStatusMinWidth);
    // Failure texts are sentences; they wrap, and the dialog grows to show them whole.
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    SetCtrlId(m_text, 1010);
    // The status is named for what it is; its words are its description, so a screen
    // reader gives both.
    m_text->setAccessibleName(Text("IDS_TRANSFER_STATUS_NAME", "Transfer status"));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kBarRange);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(Text("IDS_TRANSFER_PROGRESS_NAME", "Transfer progress"));
    SetCtrlId(m_bar, 1009);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    SetCtrlId(m_ok, 1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    SetCtrlId(m_cancel, 2);
    // Offered once a write went wrong after a backup of this radio was made.
    m_putBack = new QPushButton(Text("IDS_PUTBACK", "&Put back what the radio held"), this);
    m_putBack->setObjectName(QStringLiteral("PutBackButton"));
    m_putBack->setAutoDefault(false);
    m_putBack->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_putBack);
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
    if (!m_isRead && !BackupBeforeWriting()) {
        // Said once, before anything is sent: without the read first nothing can be known
        // of the radio the file goes into.
        ShowStatus(Text("IDS_MODEL_NOT_CHECKED",
                        "Back up first is off: the radio's model is not checked and no "
                        "copy of what it holds is kept before writing."));
    }

    m_state.notify = [this] { WakeFromWorker(); };
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &TransferDialog::Woken);
    connect(m_ok, &QPushButton::clicked, this, &TransferDialog::StartTransfer);
    connect(m_cancel, &QPushButton::clicked, this, &TransferDialog::reject);
    connect(m_putBack, &QPushButton::clicked, this, &TransferDialog::PutBack);
}

TransferDialog::~TransferDialog() {
    // Normally the worker has ended long before; if the dialog goes away some other way,
    // the port may only be closed once the worker no longer uses it.
    m_runner.Cancel();
    m_runner.Join();
    m_shell.Port().Close();
    EndTransferTrace(m_shell.Port());
    --s_openDialogs;
}

void TransferDialog::reject() {
    if (m_runner.Running()) {
        if (!m_cancelling) {
            m_cancelling = true;
            m_runner.Cancel();
            m_ok->setEnabled(false);
            m_cancel->setEnabled(false);
            m_putBack->setEnabled(false);
            // The worker's last change wakes the dialog, which then closes.
        }
        return;
    }
    // A worker that ended just now is not looked at any more: the user closed the dialog.
    m_endSeen = true;
    StopAndClosePort();
    QDialog::reject();
}

void TransferDialog::StopAndClosePort() {
    m_runner.Join();
    SerialPort& port = m_shell.Port();
    if (port.IsOpen() != 0) {
        m_lastDevice = port.DevicePath();
    }
    port.Close();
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

void TransferDialog::WakeFromWorker() {
    // One call pending at most: the dialog reads the latest state when it runs, so the
    // changes made meanwhile need no call of their own. A call still queued when the dialog
    // goes away is dropped with it.
    // The worker's last wake always gets through: its end is shown at once, not at the
    // next refresh.
    const bool last = m_state.finished.load() != 0;
    if (!m_wakePending.exchange(true) || last) {
        QMetaObject::invokeMethod(this, &TransferDialog::Woken, Qt::QueuedConnection);
    }
}

void TransferDialog::Woken() {
    if (m_runner.Running() && m_sinceShown.isValid() && m_sinceShown.elapsed() < kRefreshMs) {
        // Too soon after the last look: the state is read once the time is up, with all the
        // worker changed meanwhile (it posts nothing more until then).
        m_refresh.start(static_cast<int>(kRefreshMs - m_sinceShown.elapsed()));
        return;
    }
    m_refresh.stop();
    m_wakePending.store(false);
    m_sinceShown.start();
    Poll();
}

void TransferDialog::Poll() {
    // Running() first: once it reads false, the status read after it is the worker's last.
    const bool running = m_runner.Running();
    const int status = m_state.status.load();
    const int progress = m_state.progress.load();
    if (m_state.foundPort.load() > 0) {
        m_shell.ShowPort(progress);
    }
    if (!running) {
        // A wake that was on its way when the end was seen finds nothing more to do.
        if (m_endSeen) {
            return;
        }
        m_endSeen = true;
        // The worker has returned, so the buffer and the port are no longer in its hands.
        StopAndClosePort();
        if (const int answered = m_state.answeredPort.load(); answered > 0) {
            m_portLabel = QStringLiteral("COM%1").arg(answered);
        }
        const bool cancelled = m_cancelling;
        m_cancelling = false;
        m_cancel->setEnabled(true);
        const TransferOutcome outcome = DescribeTransferEnd(m_state, CurrentDiffWord);
        if (cancelled && outcome.end == TransferEnd::Cancelled && !outcome.radioMayBeMixed) {
            QDialog::reject();
            return;
        }
        Finish(outcome);
        return;
    }
    if (m_cancelling || IsFinal(status)) {
        return;
    }
    switch (status) {
        case TS_READ_PROGRESS:
            ShowProgress(m_state.verifying.load() != 0 ? "IDS_PROMPT_VERIFY" : "IDS_PROMPT_READ",
                         progress);
            break;
        case TS_WRITE_PROGRESS:
            ShowProgress(m_phase == Phase::PutBack ? "IDS_PROMPT_PUTBACK" : "IDS_PROMPT_WRITE",
                         progress);
            break;
        case TS_SEARCHING:
            m_shownKey = nullptr;
            ShowStatus(Text("IDS_SEARCHCOMPORT") + QString(progress % 16, QLatin1Char('.')));
            break;
        default:
            break;
    }
}

void TransferDialog::ShowProgress(const char* promptKey, int percent) {
    if (promptKey == m_shownKey && percent == m_shownPercent) {
        return;
    }
    if (promptKey != m_shownKey) {
        ReleaseStatusSize();
        m_shownKey = promptKey;
        m_shownPrompt = Text(promptKey);
    } else {
        // The layout has sized the status for this prompt since its first figure.
        HoldStatusSize();
    }
    m_shownPercent = percent;
    SetStatusText(m_shownPrompt + QString::asprintf(" %d%%", percent));
    if (!m_statusHeld) {
        // A prompt long enough to wrap is shown whole, like a failure text.
        GrowToFitText(*this);
    }
    // A progress bar repaints itself at once on every visible step, a paint and a flush of
    // its own beside the one the new text already asked for. With its updates held back
    // over the change, both are painted together when the event loop next runs.
    m_bar->setUpdatesEnabled(false);
    m_bar->setValue(percent * kBarRange / 100);
    m_bar->setUpdatesEnabled(true);
}

void TransferDialog::ShowStatus(const QString& text) {
    ReleaseStatusSize();
    SetStatusText(text);
}

void TransferDialog::SetStatusText(const QString& text) {
    m_text->setText(text);
    m_text->setAccessibleDescription(text);
}

void TransferDialog::HoldStatusSize() {
    if (m_statusHeld || !m_text->isVisible()) {
        return;
    }
    // The widest digit three times stands for every figure from 0 to 100; a character to
    // spare covers kerning and rounding. A prompt that may wrap is not held: its line
    // count can change with the figure.
    const QFontMetrics metrics = m_text->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(digit);
        }
    }
    const QString longest =
        m_shownPrompt + QLatin1Char(' ') + QString(3, widest) + QLatin1Char('%');
    if (metrics.horizontalAdvance(longest) + metrics.averageCharWidth() >
        m_text->contentsRect().width()) {
        return;
    }
    // A widget whose size is fixed does not ask its parent's layout to run again when its
    // contents change.
    m_text->setFixedSize(m_text->size());
    m_statusHeld = true;
}

void TransferDialog::ReleaseStatusSize() {
    if (!m_statusHeld) {
        return;
    }
    m_statusHeld = false;
    m_text->setMinimumSize(kStatusMinWidth, 0);
    m_text->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TransferDialog::resizeEvent(QResizeEvent* event) {
    // The layout gives the status its share of the new size.
    ReleaseStatusSize();
    QDialog::resizeEvent(event);
}

void TransferDialog::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            ReleaseStatusSize();
            break;
        default:
            break;
    }
    QDialog::changeEvent(event);
}

void TransferDialog::ShowFailure(const QString& text) {
    m_shownKey = nullptr;
    ShowStatus(text);
    GrowToFitText(*this);
    m_ok->setEnabled(true);
    AnnounceEnd(text);
}

void TransferDialog::AnnounceEnd(const QString& text) {
    // The end is told on the status, whose description becomes the words of the end; a
    // reader without announcements speaks that change.
    m_text->setAccessibleDescription(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(m_text, text);
    QAccessible::updateAccessibility(&event);
#else
    QAccessibleEvent event(m_text, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
#endif
}

void GrowToFitText(QDialog& dialog) {
    dialog.layout()->activate();
    const int needed = dialog.heightForWidth(dialog.width());
    if (needed > dialog.height()) {
        dialog.resize(dialog.width(), needed);
    }
}

bool VerifyAfterWriting() {
    return transfer_choices::VerifyAfterWriting();
}

void SetVerifyAfterWriting(bool on, QWidget* parent) {
    ReportSettingsWrite(parent, transfer_choices::SetVerifyAfterWriting(on));
}

bool BackupBeforeWriting() {
    return transfer_choices::BackupBeforeWriting();
}

void SetBackupBeforeWriting(bool on, QWidget* parent) {
    ReportSettingsWrite(parent, transfer_choices::SetBackupBeforeWriting(on));
}

void RunTransferDialog(Shell& shell, bool isRead) {
    if (TransferDialog::AnyOpen()) {
        return;
    }
    TransferDialog dialog(shell, isRead);
    dialog.exec();
}

}  // namespace tavrik::gui
