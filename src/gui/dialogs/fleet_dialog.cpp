// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/fleet_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "common/message_box.h"
#include "common/shell.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/port_texts.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/write_questions.h"
#include "exchange/backups.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "link/device_watch.h"
#include "link/port_info.h"
#include "link/transfer_outcome.h"

namespace tavrik::gui {
namespace {

// Writes the document's image to several radios at once, with the worker jobs of FleetRunner
// reported into one row per port. A row's readId and writeId are its whole running state: StartRow
// sets one of them, Poll's helpers clear it when the outcome is taken, and TakeReads turns a
// stored backup into the write that follows. Start builds fresh runners for each round and the
// timer then drives everything through Poll on the GUI thread. A round is over when IsRunning
// finds no device watch and no id left. Cancelling only raises a flag in reject(); Poll closes the
// dialog once the last outcome is in.
constexpr int kPollMs = 20;
// New cables are looked for every tenth tick: a rescan of the device folder each 20 ms
// would cost more than the transfers.
constexpr int kWatchEveryTicks = 10;
// Matches the percentage in FleetJobStatus::progress, which ShowRunning passes to the bar
// unscaled.
constexpr int kBarRange = 100;

// A number wins over the path, so job {3, ""} gives "COM3" and job {0, "/dev/ttyACM0"} gives the
// path.
QString PortName(const FleetJob& job) {
    return job.portNumber > 0 ? QStringLiteral("COM%1").arg(job.portNumber)
                              : QString::fromStdString(job.device);
}

// The image a finished job read or wrote, as a backup keeps it.
ImageBytes ImageOf(const FleetResult& result) {
    // The braces clear the buffer first, so a result shorter than an image leaves defined bytes at
    // the end; a longer one is cut by the min() below.
    ImageBytes image{};
    std::copy_n(result.image.begin(), std::min(result.image.size(), image.size()), image.begin());
    return image;
}

}  // namespace

FleetDialog::FleetDialog(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell) {
    setObjectName(QStringLiteral("FleetDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(Text("IDS_FLEET_TITLE", "Write to several radios"));

    auto* prompt = new QLabel(
        Text("IDS_FLEET_PROMPT", "The open document is written to every radio ticked below."),
        this);
    prompt->setWordWrap(true);
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(2, 1);
    m_grid->setColumnMinimumWidth(1, 160);

    // The numbered ports whose device is there, then the serial devices not offered among
    // them: those no number leads to, and those numbered beyond the ports listed (by the
    // default rule /dev/ttyUSB8 is COM9).
    const std::string settingsPath = SettingsPath();
    // Port numbers that already have a row. The second loop relies on it to give a port found by
    // both lists one row only.
    std::set<int> offered;
    for (const PortInfo& port : ListPorts(settingsPath)) {
        // A port without its device is left out of the set too, so the second loop may still offer
        // that number.
        if (port.exists) {
            AddRow(FleetJob{port.number, {}}, QStringLiteral("COM%1").arg(port.number),
                   QString::fromStdString(port.device), true);
            offered.insert(port.number);
        }
    }
    for (const SerialDevice& device : ListSerialDevices(settingsPath)) {
        if (device.portNumber > 0) {
            // insert() reports false for a number already there: if COM3 got its row above, a
            // serial device numbered 3 adds nothing.
            if (offered.insert(device.portNumber).second) {
                AddRow(FleetJob{device.portNumber, {}},
                       QStringLiteral("COM%1").arg(device.portNumber),
                       QString::fromStdString(device.device), true);
            }
        } else {
            // With number 0 the path is the row's only identity, and RowFor finds it by that path
            // later.
            AddRow(FleetJob{0, device.device}, QString::fromStdString(device.device),
                   QString::fromStdString(device.Description()), true);
        }
    }
    m_none = new QLabel(Text("IDS_FLEET_NONE",
                             "No port leads to a device that is present. Plug in a cable, or "
                             "map a port in setting.ini."),
                        this);
    m_none->setWordWrap(true);
    // Has to follow both loops, since AddRow could not hide the label while it did not exist.
    m_none->setVisible(m_rows.empty());

    m_verify = new QCheckBox(Text("IDS_FLEET_VERIFY", "&Verify after writing"), this);
    m_verify->setChecked(VerifyAfterWriting());
    m_backupFirst =
        new QCheckBox(Text("IDS_FLEET_BACKUPFIRST", "&Back up each radio before writing it"), this);
    m_watch =
        new QCheckBox(Text("IDS_FLEET_WATCH", "&Keep writing radios as they are plugged in"), this);
    m_summary = new QLabel(this);
    // Plain text keeps QLabel from reading angle brackets in a message as markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);

    m_start = new QPushButton(Text("IDS_FLEET_START", "&Start"), this);
    m_start->setDefault(true);
    m_cancel = new QPushButton(Text("IDS_CANCEL", "Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(m_grid);
    layout->addWidget(m_none);
    layout->addWidget(m_verify);
    layout->addWidget(m_backupFirst);
    layout->addWidget(m_watch);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);
    // Keeps the dialog's minimum size in step with its layout, so rows added while watching are
    // not squeezed.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(720);

    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &FleetDialog::Poll);
    connect(m_start, &QPushButton::clicked, this, &FleetDialog::Start);
    connect(m_cancel, &QPushButton::clicked, this, &FleetDialog::reject);
    // Watching alone is enough to start a round, so this box affects the Start button just as the
    // rows' boxes do.
    connect(m_watch, &QCheckBox::toggled, this, &FleetDialog::UpdateStartButton);
    UpdateStartButton();
}

FleetDialog::~FleetDialog() {
    // Normally every worker has returned before; if the dialog goes away some other way,
    // the runners' destructors cancel and join before the rows go.
    m_timer.stop();
    // Both runners are told to stop before either destructor waits, so reads and writes wind down
    // side by side.
    if (m_reads) {
        m_reads->Cancel();
    }
    if (m_writes) {
        m_writes->Cancel();
    }
}

// Appends a row to the grid and to m_rows. The widgets belong to the dialog and Row only points at
// them, so copying a Row is harmless; the push_back can move the vector, though, so no Row
// reference or pointer may be kept across this call.
void FleetDialog::AddRow(const FleetJob& job, const QString& name, const QString& detail,
                         bool checked) {
    Row row;
    row.job = job;
    row.name = name;
    // The detail is dropped when it would only repeat the name; otherwise the label reads like
    // "COM3  /dev/ttyUSB2".
    const QString label =
        detail.isEmpty() || detail == name ? name : QStringLiteral("%1  %2").arg(name, detail);
    row.check = new QCheckBox(label, this);
    // Set before toggled is connected below: during construction UpdateStartButton would reach
    // m_watch and m_start, which do not exist yet.
    row.check->setChecked(checked);
    row.bar = new QProgressBar(this);
    row.bar->setRange(0, kBarRange);
    row.bar->setValue(0);
    row.bar->setTextVisible(false);
    row.result = new QLabel(this);
    row.result->setTextFormat(Qt::PlainText);
    row.result->setWordWrap(true);
    row.result->setMinimumWidth(320);
    // Rows are never removed, so the grid line is also the row's index in m_rows.
    const int line = static_cast<int>(m_rows.size());
    // A reason may take several lines; the port and its bar stay level with its first.
    m_grid->addWidget(row.check, line, 0, Qt::AlignTop);
    m_grid->addWidget(row.bar, line, 1, Qt::AlignTop);
    m_grid->addWidget(row.result, line, 2, Qt::AlignTop);
    connect(row.check, &QCheckBox::toggled, this, &FleetDialog::UpdateStartButton);
    m_rows.push_back(row);
    // Null while the constructor fills the first rows; set when a new cable adds one later.
    if (m_none != nullptr) {
        m_none->setVisible(false);
    }
}

bool FleetDialog::IsRunning() const {
    // A row counts until its outcome has been taken and shown, not only while its worker
    // runs: a test of the runners alone would end the round before the last result is in.
    if (m_deviceWatch) {
        // A watching round does not end by itself: it lasts until the watch is dropped on
        // cancelling, even with every row idle.
        return true;
    }
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row& row) { return row.readId != 0 || row.writeId != 0; });
}

void FleetDialog::UpdateStartButton() {
    // Start needs a ticked row or the watch; with the watch alone the round begins with nothing to
    // write and waits.
    bool any = m_watch->isChecked();
    for (const Row& row : m_rows) {
        any = any || row.check->isChecked();
    }
    m_start->setEnabled(any && !IsRunning() && !m_cancelling);
}

void FleetDialog::Start() {
    // Going on here would replace runners whose jobs are still reporting into the rows.
    if (IsRunning() || m_cancelling) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    // Has to come before the copy below, or the radios would get the image without these updates.
    doc.UpdateImageIndexes();
    // Each runner keeps a copy of the image for its jobs.
    const ImageBytes image = doc.Image();
    const RadioImage file(image, doc.Image().GetLimits());
    // Asked before anything is changed, so declining leaves the dialog and the last round's
    // results as they were.
    if (!AskAboutLimits(this, file)) {
        return;
    }
    // New runners for every start: the previous ones have finished, and their jobs were
    // taken; their destructors join what is left.
    m_writes =
        std::make_unique<FleetRunner>(SettingsPath(), false, image.data(), m_verify->isChecked());
    // Whether m_reads exists is the switch for the whole round: with it StartRow queues a read and
    // TakeReads adds the write later; without it rows go straight to m_writes.
    m_reads = m_backupFirst->isChecked()
                  ? std::make_unique<FleetRunner>(SettingsPath(), true, image.data(), false)
                  : nullptr;
    m_written = 0;
    m_failed = 0;
    m_summary->clear();
    if (m_watch->isChecked()) {
        // What is plugged in now is written as ticked; only cables plugged in later count
        // as new.
        m_deviceWatch = std::make_unique<DeviceWatch>(SettingsPath());
        m_summary->setText(Text("IDS_FLEET_WATCHING", "Waiting for radios to be plugged in..."));
    }
    // Ids belong to the runner that gave them out, so none may survive into a round with new
    // runners.
    for (Row& row : m_rows) {
        row.readId = 0;
        row.writeId = 0;
        row.check->setEnabled(false);
        if (row.check->isChecked()) {
            StartRow(row);
        }
    }
    m_verify->setEnabled(false);
    m_backupFirst->setEnabled(false);
    m_watch->setEnabled(false);
    m_cancel->setText(Text("IDS_CANCEL", "Cancel"));
    UpdateStartButton();
    m_ticks = 0;
    // Started even if no job could be added: the first Poll then finds nothing running, unlocks
    // the controls and shows the counts.
    m_timer.start();
}

// Queues the row's first job, the backup read or else the write. If the runner refuses it, both
// ids stay 0 and the row counts as failed at once.
void FleetDialog::StartRow(Row& row) {
    FleetRunner& runner = m_reads ? *m_reads : *m_writes;
    const Result<int> added = runner.Add(row.job);
    if (!added) {
        EndRow(row, QString::fromStdString(ErrorText(added.error())), false);
        return;
    }
    (m_reads ? row.readId : row.writeId) = added.value();
    row.bar->setValue(0);
    row.result->setText(Text(m_reads ? "IDS_PROMPT_READ" : "IDS_PROMPT_WRITE"));
}

// Reads and writes are numbered by separate runners, so an id means something only together with
// the flag. Id 0 is refused because it would match the first idle row.
FleetDialog::Row* FleetDialog::RowOf(int id, bool reads) {
    for (Row& row : m_rows) {
        if (id != 0 && (reads ? row.readId : row.writeId) == id) {
            return &row;
        }
    }
    return nullptr;
}

// One timer tick. Reads are handled before writes and TakeReads queues the follow-up write at
// once, so a row going from backup to write never looks idle to the IsRunning tests below.
void FleetDialog::Poll() {
    if (m_reads) {
        ShowRunning(m_reads->Poll(), true);
        TakeReads();
    }
    if (m_writes) {
        ShowRunning(m_writes->Poll(), false);
        TakeWrites();
    }
    if (m_cancelling) {
        // The joins come only after every outcome was taken, so they have little left to wait for
        // and the window stays responsive until then.
        if (!IsRunning()) {
            m_timer.stop();
            m_deviceWatch.reset();
            if (m_reads) {
                m_reads->Join();
            }
            if (m_writes) {
                m_writes->Join();
            }
            QDialog::reject();
        }
        // Nothing below may run while cancelling: no new radio is picked up and the controls stay
        // locked.
        return;
    }
    // Ticks are counted only while watching; ten ticks of 20 ms make one look every 200 ms.
    if (m_deviceWatch && ++m_ticks % kWatchEveryTicks == 0) {
        WatchForRadios();
    }
    if (!IsRunning()) {
        m_timer.stop();
        for (Row& row : m_rows) {
            row.check->setEnabled(true);
        }
        m_verify->setEnabled(true);
        m_backupFirst->setEnabled(true);
        m_watch->setEnabled(true);
        // Nothing left to stop: the button only closes the dialog.
        m_cancel->setText(Text("IDS_FLEET_CLOSE", "Close"));
        ShowSummary();
        UpdateStartButton();
    }
}

void FleetDialog::ShowRunning(const std::vector<FleetJobStatus>& jobs, bool reads) {
    for (const FleetJobStatus& job : jobs) {
        Row* row = RowOf(job.id, reads);
        // A finished job gets its text from TakeReads or TakeWrites, and a job already taken no
        // longer matches a row.
        if (row == nullptr || job.finished) {
            continue;
        }
        // The order matters: searching comes first, and verifying is tested before the read
        // status, so a write being verified shows the verify text even when its status is
        // TS_READ_PROGRESS.
        const char* key = job.status == TS_SEARCHING                ? "IDS_SEARCHCOMPORT"
                          : job.verifying                           ? "IDS_PROMPT_VERIFY"
                          : reads || job.status == TS_READ_PROGRESS ? "IDS_PROMPT_READ"
                                                                    : "IDS_PROMPT_WRITE";
        row->result->setText(Text(key) + QString::asprintf(" %d%%", job.progress));
        row->bar->setValue(job.progress);
    }
}

// Ends the backup stage of each finished read. The write is queued only after the backup has been
// stored; a failed read or a failed store ends the row with the radio unwritten.
void FleetDialog::TakeReads() {
    for (FleetResult& result : m_reads->TakeFinished()) {
        Row* row = RowOf(result.id, true);
        if (row == nullptr) {
            continue;
        }
        row->readId = 0;
        QString reason;
        if (!result.Succeeded()) {
            reason = FailureText(result);
        } else {
            const auto stored = backups::Store(m_shell.Document().Header(), ImageOf(result),
                                               backups::Direction::Read, row->name.toStdString());
            if (!stored) {
                reason = QString::fromStdString(ErrorText(stored.error()));
            }
        }
        // An empty reason is the sign of success for both the read and the store.
        if (!reason.isEmpty()) {
            // What this radio held could not be kept: it is left as it is.
            EndRow(*row, BackupFirstFailureText(reason), false);
            continue;
        }
        // The backup just stored is kept, but no write follows; with both ids at 0 the row no
        // longer holds up the closing.
        if (m_cancelling) {
            continue;
        }
        const Result<int> added = m_writes->Add(row->job);
        row->writeId = added ? added.value() : 0;
        if (!added) {
            EndRow(*row, QString::fromStdString(ErrorText(added.error())), false);
        } else {
            row->bar->setValue(0);
            row->result->setText(Text("IDS_PROMPT_WRITE"));
        }
    }
}

// Ends the row of each finished write and stores a copy of what was written under the row's port
// name.
void FleetDialog::TakeWrites() {
    for (FleetResult& result : m_writes->TakeFinished()) {
        Row* row = RowOf(result.id, false);
        if (row == nullptr) {
            continue;
        }
        row->writeId = 0;
        if (!result.Succeeded()) {
            EndRow(*row, FailureText(result), false);
            continue;
        }
        // One decimal, so 12.34 shows as 12.3.
        const QString seconds = QString::number(result.seconds, 'f', 1);
        // The wording follows the job's own state, not the check box.
        QString text = result.state->verify != 0
                           ? Text("IDS_FLEET_VERIFIED", "Written and verified (%1 s)").arg(seconds)
                           : Text("IDS_FLEET_DONE", "Written (%1 s)").arg(seconds);
        const auto stored = backups::Store(m_shell.Document().Header(), ImageOf(result),
                                           backups::Direction::Write, row->name.toStdString());
        if (!stored) {
            // The radio holds the file all the same; only the copy is missing.
            text +=
                QLatin1Char('\n') + Text("IDS_BACKUP_FAILED", "The backup could not be stored: %1")
                                        .arg(QString::fromStdString(ErrorText(stored.error())));
        }
        // Counted as written even when the backup failed, since the text already carries that
        // reason.
        EndRow(*row, text, true);
    }
}

// Only for results that did not succeed; result.state must be set, as it is read without a test.
QString FleetDialog::FailureText(const FleetResult& result) const {
    const TransferState& state = *result.state;
    const TransferOutcome outcome = DescribeTransferEnd(state, CurrentDiffWord);
    switch (outcome.end) {
        case TransferEnd::PortError:
            return PortFailureText(state.portFailure);
        case TransferEnd::TypeError:
            return Text("IDS_ERROR_TYPE");
        default:
            // The same words as the one-radio dialog and the command line: a write stopped
            // midway says that the radio may hold a mix of old and new contents.
            return QString::fromStdString(ErrorText(outcome.message));
    }
}

// Shows a row's final text and counts it. It does not touch the ids, so callers must have cleared
// them first; a failed row's bar stays where it stopped.
void FleetDialog::EndRow(Row& row, const QString& text, bool ok) {
    row.result->setText(text);
    // A reason may wrap onto several lines; the dialog grows to show it whole.
    GrowToFitText(*this);
    if (ok) {
        row.bar->setValue(kBarRange);
        ++m_written;
    } else {
        ++m_failed;
    }
    // While watching there is no end of round to show the counts, so they are refreshed after each
    // row.
    if (m_deviceWatch) {
        ShowSummary();
    }
}

void FleetDialog::WatchForRadios() {
    // A wait of zero only collects what has already turned up; anything longer would block the
    // window.
    for (const WatchedDevice& device : m_deviceWatch->WaitForNew(std::chrono::milliseconds(0))) {
        Row& row = RowFor(device);
        // A row still busy keeps its job. An idle one is started again, so one port can serve one
        // radio after another.
        if (row.readId == 0 && row.writeId == 0) {
            row.check->setChecked(true);
            StartRow(row);
        }
    }
}

// Finds the row by port number, or by device path when there is no number, and adds one if none
// fits. Numbered rows carry an empty device, so the path test does not match them.
FleetDialog::Row& FleetDialog::RowFor(const WatchedDevice& device) {
    for (Row& row : m_rows) {
        if ((device.portNumber > 0 && row.job.portNumber == device.portNumber) ||
            (device.portNumber == 0 && row.job.device == device.device)) {
            return row;
        }
    }
    const FleetJob job =
        device.portNumber > 0 ? FleetJob{device.portNumber, {}} : FleetJob{0, device.device};
    AddRow(job, PortName(job), QString::fromStdString(device.device), true);
    // A row added during a round is locked like the others until Poll unlocks them all.
    m_rows.back().check->setEnabled(false);
    return m_rows.back();
}

void FleetDialog::ShowSummary() {
    const QString counts =
        Text("IDS_FLEET_SUMMARY", "%1 radios written, %2 failed").arg(m_written).arg(m_failed);
    m_summary->setText(m_deviceWatch
                           ? Text("IDS_FLEET_WATCHING", "Waiting for radios to be plugged in...") +
                                 QLatin1Char('\n') + counts
                           : counts);
}

// Closes at once when idle. During a round it only asks the workers to stop and leaves the closing
// to Poll; further calls do nothing.
void FleetDialog::reject() {
    if (IsRunning()) {
        if (!m_cancelling) {
            m_cancelling = true;
            // Without this IsRunning would stay true and Poll would never close the dialog.
            m_deviceWatch.reset();
            if (m_reads) {
                m_reads->Cancel();
            }
            if (m_writes) {
                m_writes->Cancel();
            }
            m_start->setEnabled(false);
            m_cancel->setEnabled(false);
            m_timer.start();
        }
        return;
    }
    m_timer.stop();
    QDialog::reject();
}

void RunFleetDialog(Shell& shell) {
    // exec() returns only after the dialog has closed, so it can live on the stack.
    FleetDialog dialog(shell, shell.Window());
    dialog.exec();
}

}  // namespace tavrik::gui
