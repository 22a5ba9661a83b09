// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of a read from or a write to the radio. OK starts the transfer on a
// worker thread; a change the worker makes wakes the dialog (a queued call, never more
// than one pending, and the display moves at most five times a second), which turns the
// shared state into text, bar and messages and repaints only what changed.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

#include "image/codecs.h"
#include "link/transfer.h"
#include "link/transfer_outcome.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrik::gui {

class Shell;

// The remembered "Verify after writing" choice; off until the user turns it on.
bool VerifyAfterWriting();
// The remembered "Back up the radio before writing" choice; on until the user turns it off.
// When on, a write first reads the radio into a backup, checks its model, shows what the
// write will change, and writes only once the backup is kept and the user agreed.
bool BackupBeforeWriting();
// Both remember the choice; when it cannot be saved, it holds until the program ends and
// the user is told so at once (parent owns the message).
void SetVerifyAfterWriting(bool on, QWidget* parent = nullptr);
void SetBackupBeforeWriting(bool on, QWidget* parent = nullptr);

// What a write that ended with TS_VERIFY_FAILED tells, in the words of the current
// language: the differences found, or why the read-back failed.
QString VerifyFailureText(const TransferState& state);
// What a write with the backup first tells when the radio could not be read for that
// backup, or the backup could not be kept: nothing was written, and why.
QString BackupFirstFailureText(const QString& reason);
// Grows dialog to the height its width needs now: the minimum size of a layout does not
// follow a label that wraps onto more lines, so every text is shown whole.
void GrowToFitText(QDialog& dialog);

class TransferDialog : public QDialog {
    Q_OBJECT

  public:
    // The result of done() once the transfer has ended by itself (not by Cancel).
    static constexpr int kEnded = 5;

    TransferDialog(Shell& shell, bool isRead, QWidget* parent = nullptr);
    ~TransferDialog() override;

    bool IsRunning() const { return m_runner.Running(); }
    // A Cancel is waiting for the worker to stop.
    bool IsCancelling() const { return m_cancelling; }
    // True while any transfer dialog exists: there is one port and one radio.
    static bool AnyOpen();

  public slots:
    // Cancel, Esc and the close box. While the worker runs this only asks it to stop;
    // the dialog closes once it has.
    void reject() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // What the running (or last) session of the dialog is for.
    enum class Phase { Ready, Read, BackupRead, Write, PutBack };

    void StartTransfer();
    void StartWrite(const std::string& device, bool confirmOtherPort);
    bool StartRun(Phase phase, uint8_t* image, bool verify, const std::string& device,
                  bool confirmOtherPort, bool saveFoundPort);
    void Poll();
    void Finish(const TransferOutcome& outcome);
    void FinishRead(const TransferOutcome& outcome);
    void FinishBackupRead(const TransferOutcome& outcome);
    void FinishWrite(const TransferOutcome& outcome);
    void AfterBackup();
    void ShowWriteTrouble(const TransferOutcome& outcome);
    void PutBack();
    void FailBackup(const QString& reason, bool withBox);
    void ShowProgress(const char* promptKey, int percent);
    // Any text but a progress figure: the status line follows it (see HoldStatusSize).
    void ShowStatus(const QString& text);
    void SetStatusText(const QString& text);
    // While the status shows a progress text that fits its one line whatever the figure,
    // the line keeps the size the layout gave it, so that a new figure only repaints it
    // instead of laying the whole dialog out again. Any other text, a new prompt, a dialog
    // that changed its size and a new font or style let it go first.
    void HoldStatusSize();
    void ReleaseStatusSize();
    // Wakes the dialog from the worker's thread; see TransferState::notify.
    void WakeFromWorker();
    void Woken();
    // Tells a screen reader how the transfer ended, the dialog may be about to close.
    void AnnounceEnd(const QString& text);
    void ShowFailure(const QString& text);
    void EndWithError(const char* textKey);
    void CopyBackRead();
    void StopAndClosePort();
    void ShowPortSaveWarning();
    void SaveAnsweredPort(int portNumber);

    Shell& m_shell;
    const bool m_isRead;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_putBack = nullptr;
    // Set from a wake until the dialog has read the state; while set, the worker posts no
    // more wakes.
    std::atomic<bool> m_wakePending{false};
    QElapsedTimer m_sinceShown;
    bool m_endSeen = true;  // the end of the last run has been handled
    QTimer m_refresh;
    // What the progress text shows now, so that an unchanged state costs nothing.
    const char* m_shownKey = nullptr;
    QString m_shownPrompt;
    int m_shownPercent = -1;
    bool m_statusHeld = false;
    bool m_cancelling = false;
    Phase m_phase = Phase::Ready;
    // OK after a write that failed, or was cancelled with blocks sent, writes the document
    // again at once to the same radio: the checks were made and the backup must stay the
    // radio's own contents from before, not what the broken write left.
    bool m_writeAgain = false;
    std::string m_lastDevice;       // the device of the last session, once it has ended
    std::string m_lastWriteDevice;  // the device the last write went to
    // What the radio held before this transfer wrote it, read for the backup first, and
    // where that was read and kept.
    bool m_haveHeld = false;
    std::string m_heldDevice;
    std::string m_heldBackup;
    int m_heldAnsweredPort = -1;
    // The port a backup of this transfer is named after: the one the radio answered on.
    QString m_portLabel;

    ImageBytes m_buffer{};
    ImageBytes m_held{};  // what the radio held, read for the backup first
    TransferState m_state;
    // Declared last so that it is destroyed first: the worker is joined before the state
    // and the buffer it uses go away.
    TransferRunner m_runner;
};

}  // namespace tavrik::gui
