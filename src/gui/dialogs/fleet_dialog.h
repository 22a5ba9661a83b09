// SPDX-License-Identifier: GPL-3.0-or-later
// Program > Write to several radios...: the open document written to every radio ticked,
// one worker per port, one progress bar and result line each. In production mode radios
// are written as their cables are plugged in, until Cancel. A 20 ms timer turns the
// workers' states into bars and texts; Cancel stops them all and the dialog closes once
// every worker has returned. Once a round is over the button says Close.
#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <vector>

#include "link/fleet.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrik {
class DeviceWatch;
struct WatchedDevice;
}  // namespace tavrik

namespace tavrik::gui {

class Shell;

class FleetDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FleetDialog(Shell& shell, QWidget* parent = nullptr);
    ~FleetDialog() override;

    // Radios are being written or waited for: some port's outcome is not in yet.
    bool IsRunning() const;
    // The ports offered, one row each, in the order shown.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    QCheckBox* RowCheck(int row) const { return m_rows[row].check; }
    QProgressBar* RowBar(int row) const { return m_rows[row].bar; }
    QLabel* RowResult(int row) const { return m_rows[row].result; }
    QCheckBox* VerifyBox() const { return m_verify; }
    QCheckBox* WatchBox() const { return m_watch; }
    QCheckBox* BackupFirstBox() const { return m_backupFirst; }
    QPushButton* StartButton() const { return m_start; }
    // Cancel before and during a round, Close after it.
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* Summary() const { return m_summary; }

  public slots:
    // Cancel, Esc and the close box: while radios are being written this asks every worker
    // to stop; the dialog closes once all have.
    void reject() override;

  private:
    struct Row {
        FleetJob job;
        QString name;  // "COM3" or the device path
        QCheckBox* check = nullptr;
        QProgressBar* bar = nullptr;
        QLabel* result = nullptr;
        int readId = 0;   // the backup read running for it, or 0
        int writeId = 0;  // the write running for it, or 0
    };

    void AddRow(const FleetJob& job, const QString& name, const QString& detail, bool checked);
    void UpdateStartButton();
    void Start();
    void StartRow(Row& row);
    void Poll();
    void ShowRunning(const std::vector<FleetJobStatus>& jobs, bool reads);
    void TakeReads();
    void TakeWrites();
    void WatchForRadios();
    Row* RowOf(int id, bool reads);
    Row& RowFor(const WatchedDevice& device);
    void EndRow(Row& row, const QString& text, bool ok);
    void ShowSummary();
    QString FailureText(const FleetResult& result) const;

    Shell& m_shell;
    QGridLayout* m_grid = nullptr;
    QLabel* m_none = nullptr;
    QCheckBox* m_verify = nullptr;
    QCheckBox* m_watch = nullptr;
    // Off at every opening: radios written many at a time are usually new ones, and the
    // window's own "back up first" choice is for the one radio on the user's desk.
    QCheckBox* m_backupFirst = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_cancelling = false;
    int m_written = 0;
    int m_failed = 0;
    std::vector<Row> m_rows;

    // Declared last so that they go first: every worker is joined before the rows they
    // report into.
    std::unique_ptr<DeviceWatch> m_deviceWatch;
    std::unique_ptr<FleetRunner> m_reads;
    std::unique_ptr<FleetRunner> m_writes;
};

void RunFleetDialog(Shell& shell);

}  // namespace tavrik::gui
