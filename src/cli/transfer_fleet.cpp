// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_fleet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/device_watch.h"
#include "link/fleet.h"
#include "transfer_backup.h"

namespace tavrik::cli {
namespace {

// Between two looks at the workers: the display changes no faster than the eye follows.
constexpr std::chrono::milliseconds kDisplayStep(50);
// How long production mode waits for a cable before it looks at the workers again.
constexpr std::chrono::milliseconds kWatchStep(100);

// Only the port travels in a job, as a number or as a path but not both; verify is a matter for
// the FleetRunner. OptionsFor is the way back, needed to name a backup after the port.
FleetJob JobFor(const TransferOptions& options) {
    FleetJob job;
    job.portNumber = options.portNumber;
    job.device = options.portNumber > 0 ? std::string() : options.port;
    return job;
}

TransferOptions OptionsFor(const FleetJob& job) {
    TransferOptions options;
    options.portNumber = job.portNumber;
    options.port = job.portNumber > 0 ? std::string() : job.device;
    return options;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// What is done with a radio whose transfer succeeded before its line is printed, so that
// the line tells how it ended: the text that ends a "done" line ("kept in ..."), or, with
// *exit set to a failure, the reason its "failed" line gives.
using AfterDone = std::function<std::string(const FleetResult& result, int* exit)>;

// "COM3 (/dev/ttyUSB2): done in 4.2 s" or "...: failed after 0.5 s: <reason>".
std::string SummaryLine(const FleetResult& result, int* exit, const AfterDone& after = {}) {
    const TransferOutcome outcome = DescribeTransferEnd(*result.state, DiffWord);
    *exit = ExitStatus(outcome.end);
    const std::string label = FleetJobLabel(result.job, result.device);
    std::string reason = ErrorText(outcome.message);
    if (*exit == kExitDone) {
        const std::string told = after ? after(result, exit) : std::string();
        if (*exit == kExitDone) {
            return label + ": done in " + Seconds(result.seconds) +
                   (told.empty() ? "" : ", " + told);
        }
        reason = told;
    }
    const char* what = *exit == kExitCancelled ? "cancelled" : "failed";
    return label + ": " + what + " after " + Seconds(result.seconds) + ": " + reason;
}

std::string ProgressText(const FleetJobStatus& s, bool isRead) {
    const std::string label = FleetJobLabel(s.job, s.device);
    const char* verb = "starting";
    switch (s.status) {
        case TS_READ_PROGRESS:
            // In a write this is the read-back.
            verb = isRead ? "reading" : "verifying";
            break;
        case TS_WRITE_PROGRESS:
            verb = "writing";
            break;
        case TS_SEARCHING:
            verb = "searching for the radio";
            break;
        default:
            if (s.finished) {
                verb = "finished";
            }
            break;
    }
    const int filled = s.progress * 20 / 100;
    char bar[80];
    std::snprintf(bar, sizeof bar, " %-9s [%s%s] %3d%%", verb, std::string(filled, '#').c_str(),
                  std::string(20 - filled, '-').c_str(), s.progress);
    return label + bar;
}

// One line per port, rewritten in place on a terminal (ANSI cursor moves); elsewhere
// nothing until the summary, so that a log holds only the outcome.
class FleetView {
  public:
    explicit FleetView(bool isRead) : m_isRead(isRead), m_tty(isatty(STDOUT_FILENO) != 0) {}

    void Update(const std::vector<FleetJobStatus>& jobs) {
        if (!m_tty) {
            return;
        }
        std::string lines;
        for (const FleetJobStatus& s : jobs) {
            lines += "\r\x1b[2K" + ProgressText(s, m_isRead) + "\n";
        }
        if (lines == m_shown) {
            return;
        }
        m_shown = lines;
        std::string out;
        if (m_lines > 0) {
            out += "\x1b[" + std::to_string(m_lines) + "A";
        }
        out += lines;
        m_lines = static_cast<int>(jobs.size());
        std::fputs(out.c_str(), stdout);
        FlushOutput();
    }

    // The summary takes the place of the progress lines.
    void Summary(const std::vector<std::string>& lines) {
        std::string out;
        if (m_tty && m_lines > 0) {
            out += "\x1b[" + std::to_string(m_lines) + "A\x1b[J";
        }
        for (const std::string& line : lines) {
            out += line + "\n";
        }
        m_lines = 0;
        std::fputs(out.c_str(), stdout);
        FlushOutput();
    }

  private:
    bool m_isRead;
    bool m_tty;
    int m_lines = 0;
    std::string m_shown;
};

// Runs the jobs to their end (or Ctrl+C) with the progress shown, then after for each
// transfer that succeeded; the results in the order of ports, with the exit status of
// each. A port that leads to a device given before is a usage error.
bool RunAll(FleetRunner& fleet, bool isRead, const std::vector<TransferOptions>& ports,
            std::vector<FleetResult>* results, std::vector<int>* exits,
            const AfterDone& after = {}) {
    std::vector<FleetJob> jobs;
    for (const TransferOptions& options : ports) {
        jobs.push_back(JobFor(options));
    }
    if (const Status started = fleet.Start(jobs); !started) {
        Fail(ErrorText(started.error()) + ": one transfer per port");
        return false;
    }
    FleetView view(isRead);
    {
        InterruptGuard interrupts;
        bool cancelled = false;
        while (!fleet.Wait(kDisplayStep)) {
            if (!cancelled && InterruptGuard::Interrupted()) {
                fleet.Cancel();
                cancelled = true;
            }
            view.Update(fleet.Poll());
        }
    }
    fleet.Join();
    *results = fleet.TakeFinished();
    std::vector<std::string> lines;
    exits->assign(results->size(), kExitDone);
    for (size_t i = 0; i < results->size(); ++i) {
        lines.push_back(SummaryLine((*results)[i], &(*exits)[i], after));
    }
    view.Summary(lines);
    return true;
}

// Turns a port into a file name without separators: number 3 gives COM3.8Q and /dev/ttyUSB0 gives
// dev_ttyUSB0.8Q. A name that would be empty or start with a dot gets port_ in front, so that the
// file is not hidden.
std::string FileNameFor(const FleetJob& job) {
    if (job.portNumber > 0) {
        return "COM" + std::to_string(job.portNumber) + ".8Q";
    }
    std::string name = job.device;
    while (!name.empty() && name.front() == '/') {
        name.erase(0, 1);
    }
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':') {
            c = '_';
        }
    }
    return (name.empty() || name[0] == '.' ? "port_" + name : name) + ".8Q";
}

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

const char kFleetExitHelp[] =
    "With several --port options the transfers run at once, one per port; the exit\n"
    "status is 0 only when every radio succeeded, else that of the first port (in the\n"
    "order given) that failed.\n";

int RunFleetWrite(const HeaderBytes& header, const ImageBytes& image,
                  const std::vector<TransferOptions>& ports, bool verify, bool backup) {
    FleetRunner fleet(SettingsPath(), false, image.data(), verify);
    std::vector<FleetResult> results;
    std::vector<int> exits;
    if (!RunAll(fleet, false, ports, &results, &exits)) {
        return kExitUsage;
    }
    int status = kExitDone;
    for (size_t i = 0; i < results.size(); ++i) {
        const int exit = exits[i];
        if (exit == kExitDone) {
            StoreTransferBackup(backup, header, image, backups::Direction::Write,
                                TransferPortName(OptionsFor(results[i].job)));
        } else if (status == kExitDone) {
            status = exit;
        }
    }
    return status;
}

int RunFleetRead(const std::vector<TransferOptions>& ports, const std::string& folder,
                 bool backup) {
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return Fail("cannot create the folder " + folder + ": " + std::strerror(errno), kExitFile);
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Fail(folder + " is not a folder: with several ports, -o names a folder", kExitFile);
    }
    // Whatever the radio does not send is what a new document holds.
    CTavrikDoc fresh(SettingsPath());
    fresh.NewDocument();
    fresh.UpdateImageIndexes();
    const ImageBytes start = fresh.Image();
    FleetRunner fleet(SettingsPath(), true, start.data(), false);
    // The file first: a radio is done only when what it holds is where the user asked.
    auto keep = [&](const FleetResult& result, int* exit) {
        ImageBytes read{};
        std::copy(result.image.begin(), result.image.end(), read.begin());
        // Kept however the file fares: it may be the only copy of what was read.
        StoreTransferBackup(backup, fresh.Header(), read, backups::Direction::Read,
                            TransferPortName(OptionsFor(result.job)));
        CTavrikDoc doc(SettingsPath());
        doc.NewDocument();
        doc.ReplaceImage(read);
        const std::string path = folder + "/" + FileNameFor(result.job);
        if (const Status stored = doc.Store(path); !stored) {
            *exit = kExitFile;
            return "read, but not kept: " + ErrorText(stored.error());
        }
        return "kept in " + path;
    };
    std::vector<FleetResult> results;
    std::vector<int> exits;
    if (!RunAll(fleet, true, ports, &results, &exits, keep)) {
        return kExitUsage;
    }
    for (const int exit : exits) {
        if (exit != kExitDone) {
            return exit;
        }
    }
    return kExitDone;
}

int RunWatchWrite(const HeaderBytes& header, const ImageBytes& image, bool verify, bool backup) {
    const std::string settingsPath = SettingsPath();
    DeviceWatch watch(settingsPath);
    FleetRunner fleet(settingsPath, false, image.data(), verify);
    int programmed = 0;
    int failed = 0;
    int status = kExitDone;
    auto log = [&](const std::string& line) {
        std::printf("%s %s\n", LocalTime().c_str(), line.c_str());
        FlushOutput();
    };
    auto collect = [&] {
        for (const FleetResult& result : fleet.TakeFinished()) {
            int exit = 0;
            log(SummaryLine(result, &exit));
            if (exit == kExitDone) {
                ++programmed;
                StoreTransferBackup(backup, header, image, backups::Direction::Write,
                                    TransferPortName(OptionsFor(result.job)));
            } else {
                ++failed;
                if (status == kExitDone) {
                    status = exit;
                }
            }
        }
    };

    const size_t present = watch.Present().size();
    std::fprintf(stderr,
                 "tavrik-cli: waiting for radios to be plugged in (Ctrl+C to stop); %zu serial "
                 "device%s already present %s left alone\n",
                 present, present == 1 ? "" : "s", present == 1 ? "is" : "are");
    {
        InterruptGuard interrupts;
        while (!InterruptGuard::Interrupted()) {
            for (const WatchedDevice& device : watch.WaitForNew(kWatchStep)) {
                if (InterruptGuard::Interrupted()) {
                    break;
                }
                FleetJob job;
                job.portNumber = device.portNumber;
                job.device = device.portNumber > 0 ? std::string() : device.device;
                if (const Result<int> added = fleet.Add(job); !added) {
                    ++failed;
                    if (status == kExitDone) {
                        status = kExitPort;
                    }
                    log(FleetJobLabel(job, device.device) +
                        ": failed: " + ErrorText(added.error()));
                }
            }
            collect();
        }
        fleet.Cancel();
        fleet.Join();
    }
    collect();
    std::printf("%d radio%s programmed, %d failed\n", programmed, programmed == 1 ? "" : "s",
                failed);
    FlushOutput();
    return status;
}

}  // namespace tavrik::cli
