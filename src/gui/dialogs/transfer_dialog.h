// The progress dialog of a read from or a write to the radio. OK starts the transfer on a
// worker thread; a 20 ms timer turns the shared state into text, bar and messages.
#pragma once

#include <QDialog>
#include <QTimer>

#include "image/codecs.h"
#include "link/transfer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrik::gui {

class Shell;

// The remembered "Verify after writing" choice; off until the user turns it on.
bool VerifyAfterWriting();
void SetVerifyAfterWriting(bool on);
// The remembered "Back up the radio before writing" choice; off until the user turns it on.
// When on, a write first reads the radio into a backup and writes only once that is kept.
bool BackupBeforeWriting();
void SetBackupBeforeWriting(bool on);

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

  private:
    void StartTransfer();
    void StartRun(bool isRead, uint8_t* image, bool verify);
    void StartWriteAfterBackup();
    void FailBackup(const QString& reason, bool withBox);
    void Poll();
    void ShowProgress(const char* promptKey, int percent);
    void Fail(const char* textKey);
    void FailVerify();
    void EndWithError(const char* textKey);
    void CopyBackRead();
    void StopAndClosePort();
    void ShowPortSaveWarning();

    Shell& m_shell;
    const bool m_isRead;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_timer;
    bool m_cancelling = false;
    // A write with the backup first: the read that keeps what the radio holds is running.
    bool m_backingUp = false;

    ImageBytes m_buffer{};
    ImageBytes m_held{};  // what the radio held, read for the backup first
    TransferState m_state;
    // Declared last so that it is destroyed first: the worker is joined before the state
    // and the buffer it uses go away.
    TransferRunner m_runner;
};

}  // namespace tavrik::gui
