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
    void Poll();
    void ShowProgress(const char* promptKey, int percent);
    void Fail(const char* textKey);
    void FitText();
    void EndWithError(const char* textKey);
    void CopyBackRead();
    void StopAndClosePort();

    Shell& m_shell;
    const bool m_isRead;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_timer;
    bool m_cancelling = false;

    ImageBytes m_buffer{};
    TransferState m_state;
    // Declared last so that it is destroyed first: the worker is joined before the state
    // and the buffer it uses go away.
    TransferRunner m_runner;
};

}  // namespace tavrik::gui
