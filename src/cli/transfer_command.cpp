// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_command.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "link/port_diagnosis.h"
#include "link/serial_port.h"
#include "link/trace_log.h"
#include "link/transfer.h"
#include "link/transfer_outcome.h"

namespace tavrik::cli {
namespace {

// Runs one radio transfer for a command and turns the way it ended into an exit status. The option
// parsers fill TransferOptions, and RunTransfer copies them into a TransferState, starts a runner
// on it and polls that state, drawing progress and passing an interrupt on as a cancel. Once the
// runner is joined, the port is closed, the trace finished and the report filled, in that order.
// The signal handler and the polling loop share only this flag, which InterruptGuard clears when
// it installs the handler.
std::atomic<int> g_interrupted{0};
// A signal handler may touch only lock-free atomics: with a hidden lock, a signal landing while
// the lock was held could deadlock.
static_assert(std::atomic<int>::is_always_lock_free);

// Only sets the flag, because printing or cancelling is not allowed in a signal handler. The
// polling loop does the rest.
extern "C" void OnInterrupt(int) {
    g_interrupted.store(1);
}

// "12", "-3", "+99999999999": meant as a port number, whether or not it is one.
bool LooksLikeNumber(const std::string& text) {
    // A leading sign is skipped but needs a digit after it: "-3" counts as a number, while "-"
    // alone does not and is taken as a device.
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > digits &&
           text.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::string PortLabel(int number, const std::string& device) {
    return "COM" + std::to_string(number) + " (" + device + ")";
}

// Shows the transfer's progress: a bar on a terminal, plain lines in a log.
class ProgressView {
  public:
    // Tests stderr because the progress goes there; redirecting stdout does not change the
    // display.
    explicit ProgressView(bool isRead) : m_isRead(isRead), m_tty(isatty(STDERR_FILENO) != 0) {}
    // Ends a bar left open on every way out of the scope, so that later messages start on a line
    // of their own.
    ~ProgressView() { EndLine(); }

    void Update(int status, int progress, const std::string& settingsPath) {
        if (status == m_status && progress == m_progress) {
            return;
        }
        m_status = status;
        m_progress = progress;
        // Only a change of the text is shown: the final 100 % after the done status must not
        // repeat the one that the last block already showed.
        if (status == TS_SEARCHING) {
            // During a search the progress value is the port number being tried, not a percentage.
            const std::string text = "searching for the radio: " +
                                     PortLabel(progress, PortDevice(progress, settingsPath));
            Show(text);
        } else if (status == TS_READ_PROGRESS || status == TS_WRITE_PROGRESS) {
            // Read progress within a write command is the read-back of what was written, hence
            // "verifying".
            const char* verb = status == TS_WRITE_PROGRESS ? "writing"
                               : m_isRead                  ? "reading"
                                                           : "verifying";
            if (m_tty) {
                // The bar has 30 cells and rounds down: 50 % fills 15, 33 % fills 9. Progress must
                // stay within 0 to 100, as a negative count would turn into a huge string length.
                const int filled = progress * 30 / 100;
                const std::string bar = std::string(filled, '#') + std::string(30 - filled, '-');
                char line[80];
                std::snprintf(line, sizeof line, "%s [%s] %3d%%", verb, bar.c_str(), progress);
                Show(line);
            } else {
                Show(std::string(verb) + ": " + std::to_string(progress) + "%");
            }
        }
    }

    void EndLine() {
        if (m_tty && m_open) {
            std::fputc('\n', stderr);
            m_open = false;
        }
    }

  private:
    void Show(const std::string& text) {
        if (text == m_shown) {
            return;
        }
        m_shown = text;
        if (m_tty) {
            // The carriage return redraws the same line, and padding to 70 columns wipes what a
            // longer earlier text left behind.
            std::fprintf(stderr, "\r%-70s", text.c_str());
            m_open = true;
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        std::fflush(stderr);
    }

    bool m_isRead;
    bool m_tty;
    // True while the cursor stands on a bar that no newline has ended yet.
    bool m_open = false;
    int m_status = -1;
    int m_progress = -1;
    std::string m_shown;
};

}  // namespace

const char kTransferOptionHelp[] =
    "  -p, --port N|DEVICE try only this port number or device; \"com\" in\n"
    "                      setting.ini is then not changed. Without it the\n"
    "                      configured port is tried, then (if \"searchcom\"\n"
    "                      allows) COM1..COM255, and the port found is saved.\n"
    "  --trace FILE        record every byte on the line, with times\n";

// commandStatuses is inserted as it is between status 9 and the closing lines, so it must consist
// of whole lines, each ending in a newline.
std::string TransferExitHelp(const std::string& commandStatuses) {
    return "exit status:\n"
           "  0    done\n"
           "  2    wrong arguments\n"
           "  3    the data file could not be loaded or stored\n"
           "  4    the port did not open, or no radio answered on it\n"
           "  5    the radio is not of the expected type\n"
           "  6    reading a block failed\n"
           "  7    writing a block failed\n"
           "  8    the trace file could not be created or written\n"
           "  9    verification failed: the radio read back does not hold what was written\n" +
           commandStatuses + kExitOutputHelp + "  130  cancelled with Ctrl+C\n";
}

// Without --port the port fields keep what the caller set; 0 and an empty device make the transfer
// search. False means the error has already been printed.
bool TakeTransferOptions(std::vector<std::string>& args, TransferOptions* options) {
    std::string port;
    const bool portGiven = TakeOption(args, {"--port", "-p"}, &port);
    TakeOption(args, {"--trace"}, &options->trace);
    if (!portGiven) {
        return true;
    }
    return ParsePortOption(port, options);
}

bool TakeTransferPorts(std::vector<std::string>& args, std::vector<TransferOptions>* ports,
                       std::string* trace) {
    ports->clear();
    // Taken before the ports because each port's options receive a copy of it.
    TakeOption(args, {"--trace"}, trace);
    std::string port;
    // Each pass takes one --port out of args, until none is left. An empty list with a true result
    // means that no port was given.
    while (TakeOption(args, {"--port", "-p"}, &port)) {
        TransferOptions options;
        if (!ParsePortOption(port, &options)) {
            return false;
        }
        for (const TransferOptions& earlier : *ports) {
            if (earlier.portNumber == options.portNumber && earlier.port == options.port) {
                Fail("--port " + port + " is given twice: one transfer per port");
                return false;
            }
        }
        options.trace = *trace;
        ports->push_back(std::move(options));
    }
    return true;
}

// Empty when neither a number nor a device was given, which TransferPortName relies on to fall
// back to another port.
std::string PortName(const TransferOptions& options) {
    return options.portNumber > 0 ? "COM" + std::to_string(options.portNumber) : options.port;
}

bool ParsePortOption(const std::string& port, TransferOptions* options) {
    // Both fields are cleared first, so that success leaves exactly one of them set and nothing
    // remains of an earlier value.
    options->port.clear();
    options->portNumber = 0;
    // Text that looks like a number is never tried as a device, so "-3" gets the range message
    // instead of a failed open.
    if (LooksLikeNumber(port)) {
        if (!ParseNumber(port, kFirstPortNumber, kLastPortNumber, &options->portNumber)) {
            Fail("--port takes a port number from " + std::to_string(kFirstPortNumber) + " to " +
                 std::to_string(kLastPortNumber) + " or a device path, not '" + port + "'");
            return false;
        }
        return true;
    }
    if (port.empty()) {
        Fail("--port needs a port number or a device path");
        return false;
    }
    options->port = port;
    return true;
}

// Returns kExitDone even when only the trace failed; the caller must look at report->traceFailed
// to turn that into a status. Other failures are already printed. The report is left unfilled when
// the trace cannot be created or the runner does not start.
int RunTransfer(bool isRead, uint8_t* image, const TransferOptions& options,
                TransferReport* report) {
    const std::string settingsPath = SettingsPath();
    SerialPort port;
    port.SetSettingsPath(settingsPath);
    TraceLog trace;
    // Opened before the transfer starts, so a bad trace path ends the command before the radio is
    // contacted.
    if (!options.trace.empty()) {
        if (const Status opened = trace.Open(options.trace); !opened) {
            return Fail(ErrorText(opened.error()), kExitTrace);
        }
        port.SetTrace(&trace);
    }

    TransferState state;
    state.port = &port;
    state.settingsPath = settingsPath;
    state.isRead = isRead ? 1 : 0;
    state.image = image;
    state.fixedPort = options.portNumber;
    // A port number takes precedence over a device. If both are unset, the transfer starts from
    // the configured port, which is why the warning below is limited to that case.
    state.fixedDevice = options.portNumber > 0 ? std::string() : options.port;
    state.verify = !isRead && options.verify ? 1 : 0;
    state.confirmOtherPort = !isRead && options.confirmOtherPort ? 1 : 0;
    state.saveFoundPort = options.saveFoundPort ? 1 : 0;
    // Read before a search may save the port it found.
    const int configured = ConfiguredPortNumber(settingsPath);
    if (state.fixedPort == 0 && state.fixedDevice.empty()) {
        const std::string warning = ConfiguredPortWarning(settingsPath);
        if (!warning.empty()) {
            std::fprintf(stderr, "tavrik-cli: warning: %s\n", warning.c_str());
        }
    }

    // Installed before the runner starts, so that an early Ctrl+C cancels the transfer instead of
    // killing the process.
    InterruptGuard interrupts;
    std::string device;
    {
        // The inner scope destroys the view before the warnings below are printed.
        ProgressView view(isRead);
        TransferRunner runner;
        if (!runner.Start(state)) {
            return Fail("a transfer is already running", kExitPort);
        }
        while (state.finished.load() == 0) {
            // With no descriptors, poll is just a 20 ms sleep, and a signal caught by this thread
            // cuts it short.
            poll(nullptr, 0, 20);
            if (g_interrupted.load() != 0) {
                // The loop goes on after a cancel until the runner reports that it has finished;
                // the state and image it uses must stay alive until then.
                runner.Cancel();
            }
            view.Update(state.status.load(), state.progress.load(), settingsPath);
        }
        runner.Join();
        // The runner can finish between two polls, leaving the last progress unseen, so a
        // completed transfer is shown at 100 %. A failed or cancelled one keeps its last figure.
        if (state.status.load() == (isRead ? TS_READ_DONE : TS_WRITE_DONE)) {
            view.Update(isRead ? TS_READ_PROGRESS : TS_WRITE_PROGRESS, 100, settingsPath);
        }
        // Asked while the port is still open. If it is not, the name is rebuilt from the fixed
        // device, the fixed number or the configured port.
        device = port.IsOpen() != 0 ? port.DevicePath() : std::string();
    }
    if (device.empty()) {
        device = !state.fixedDevice.empty()
                     ? state.fixedDevice
                     : PortDevice(state.fixedPort > 0 ? state.fixedPort : configured, settingsPath);
    }
    // The port holds a pointer to the trace, so it is closed before the trace is finished.
    port.Close();
    const Status traced = trace.Finish();
    // The transfer itself is not undone by this, but the user should know why the next one
    // searches again.
    if (state.portSaveFailed.load() != 0) {
        std::fprintf(stderr,
                     "tavrik-cli: warning: the port on which the radio answered could not be "
                     "saved: %s\n",
                     state.portSaveError.c_str());
    }

    TransferReport local;
    TransferReport& out = report != nullptr ? *report : local;
    out.outcome = DescribeTransferEnd(state, DiffWord);
    out.answeredPort = state.answeredPort.load();
    // The device on which the radio answered is preferred, since a search may have ended on
    // another port than the configured one.
    out.device =
        out.answeredPort > 0 && !state.answeredDevice.empty() ? state.answeredDevice : device;
    const int exit = ExitStatus(out.outcome.end);
    // The radio's bytes and the outcome are what they are; an incomplete trace is told
    // beside them, before the outcome's own line.
    out.traceFailed = !traced;
    if (out.traceFailed) {
        // After a completed transfer the trace failure is the main error, so "warning: " is left
        // out; otherwise it comes second to the transfer's own failure.
        std::fprintf(stderr, "tavrik-cli: %sthe trace could not be written to the end: %s\n",
                     exit == kExitDone ? "" : "warning: ", ErrorText(traced.error()).c_str());
    }
    // No radio found: what to do, as the window says it, before the line that ends the run.
    if (out.outcome.end == TransferEnd::PortError) {
        const std::string advice = FailureAdvice(state.portFailure);
        for (size_t start = 0; start < advice.size();) {
            // Without a further newline, find gives npos and min turns it into the text's end. For
            // "a\nb" the pieces are 0 to 1 and 2 to 3, then start is 4 and the loop stops.
            const size_t end = std::min(advice.find('\n', start), advice.size());
            std::fprintf(stderr, "tavrik-cli: %s\n", advice.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    return exit == kExitDone ? kExitDone : Fail(ErrorText(out.outcome.message), exit);
}

int ExitStatus(TransferEnd end) {
    switch (end) {
        case TransferEnd::Done:
            return kExitDone;
        case TransferEnd::PortError:
            return kExitPort;
        case TransferEnd::TypeError:
            return kExitType;
        case TransferEnd::ReadFailed:
            return kExitReadFailed;
        case TransferEnd::WriteFailed:
            return kExitWriteFailed;
        case TransferEnd::VerifyFailed:
            return kExitVerifyFailed;
        case TransferEnd::OtherPort:
            return kExitOtherPort;
        // Leaves the switch for the final return, which also covers a value outside the
        // enumeration.
        case TransferEnd::Cancelled:
            break;
    }
    return kExitCancelled;
}

InterruptGuard::InterruptGuard() {
    // Cleared before the handlers are installed; clearing it afterwards could lose a signal that
    // arrived in between.
    g_interrupted.store(0);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
}

// Puts back the saved actions, so Ctrl+C acts again as it did before the guard. The flag keeps its
// value until the next guard is made.
InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
}

bool InterruptGuard::Interrupted() {
    return g_interrupted.load() != 0;
}

}  // namespace tavrik::cli
