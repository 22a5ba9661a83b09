// SPDX-License-Identifier: GPL-3.0-or-later
// What a read from the radio costs the window: the processor time of the whole program
// (its event loop and the transfer's worker thread) from OK in the read dialog to the
// dialog's end, as a share of one core over the same span, against the command line's read
// of the same virtual radio in the same run; the window's share also split into its event
// loop, Qt's painting threads and the worker. Printed, not asserted.
//
// Target: the window at or below 1 % of a core during a read.
//
//   transfer_cpu_bench [RUNS]      RUNS reads of each kind, interleaved (default 5)
//   transfer_cpu_bench --help
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "i18n/app_paths.h"

extern char** environ;

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The processor time of one thread of this process, by its id: the kernel's per-thread CPU
// clock (what pthread_getcpuclockid gives), which needs no handle to the thread.
double TaskCpuSeconds(long tid) {
    const clockid_t clock = static_cast<clockid_t>((~static_cast<clockid_t>(tid) << 3) | 6);
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) {
        return 0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Every thread of this process but the calling one, with its processor time so far.
std::map<long, double> OtherThreads() {
    std::map<long, double> threads;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) {
        return threads;
    }
    const long self = static_cast<long>(gettid());
    while (const dirent* entry = readdir(dir)) {
        const long tid = std::atol(entry->d_name);
        if (tid > 0 && tid != self) {
            threads[tid] = TaskCpuSeconds(tid);
        }
    }
    closedir(dir);
    return threads;
}

// What the threads still there at the end used since the start; one that was not there at
// the start counts whole.
double OtherThreadsSince(const std::map<long, double>& start) {
    double sum = 0;
    for (const auto& [tid, cpu] : OtherThreads()) {
        const auto before = start.find(tid);
        sum += cpu - (before != start.end() ? before->second : 0.0);
    }
    return sum;
}

double WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // The command line's progress lines would bury the figures.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

// A virtual radio of its own for one read; its device path is its first line.
struct SimRadio {
    pid_t pid = -1;
    std::string device;

    bool Start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        pid = Spawn({TAVRIK_BIN_DIR "/tavrik-sim", "--once"}, fds[1]);
        close(fds[1]);
        std::string line;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (pid > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(fds[0]);
        device = line;
        return pid > 0 && !device.empty();
    }
    ~SimRadio() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Share {
    double cpu = 0;
    double wall = 0;
    double eventLoop = 0;  // the window's own thread alone
    // Qt's helper threads (the painting pool), still there at the end; the rest of cpu is
    // the transfer's worker (and any other thread that ended meanwhile).
    double helpers = 0;
    double Percent() const { return wall > 0 ? 100.0 * cpu / wall : 0; }
    double EventLoopPercent() const { return wall > 0 ? 100.0 * eventLoop / wall : 0; }
    double HelpersPercent() const { return wall > 0 ? 100.0 * helpers / wall : 0; }
    double WorkerPercent() const {
        return wall > 0 ? 100.0 * (cpu - eventLoop - helpers) / wall : 0;
    }
};

bool WriteSettings(const QString& folder, const std::string& device) {
    QFile ini(folder + QStringLiteral("/setting.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const std::string text = "[setup]\ncom=1\nsearchcom=0\n[ports]\n1=" + device + "\n";
    return ini.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

// One read through the window's own command and dialog.
bool WindowRead(tavrik::gui::MainWindow& window, Share* share) {
    QAction* read = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->data().toInt() == tavrik::gui::kCmdReadData) {
            read = action;
            break;
        }
    }
    if (read == nullptr) {
        std::fprintf(stderr, "the window has no read command\n");
        return false;
    }
    double cpu0 = 0, wall0 = 0, thread0 = 0;
    std::map<long, double> others0;
    bool clicked = false;
    // OK as the user presses it once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                others0 = OtherThreads();
                cpu0 = CpuSeconds(RUSAGE_SELF);
                thread0 = ThreadCpuSeconds();
                wall0 = WallSeconds();
                clicked = true;
                button->click();
                return;
            }
        }
    });
    read->trigger();
    if (!clicked) {
        std::fprintf(stderr, "the read dialog did not open\n");
        return false;
    }
    share->cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    share->eventLoop = ThreadCpuSeconds() - thread0;
    share->wall = WallSeconds() - wall0;
    share->helpers = OtherThreadsSince(others0);
    return true;
}

bool CliRead(const std::string& folder, const std::string& device, Share* share) {
    const std::string out = folder + "/cli.8Q";
    const double wall0 = WallSeconds();
    const pid_t pid = Spawn({TAVRIK_BIN_DIR "/tavrik-cli", "--folder", folder, "read", "--port",
                             device, "--no-backup", "-o", out},
                            -1);
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the command line's read failed\n");
        return false;
    }
    share->wall = WallSeconds() - wall0;
    share->cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: transfer_cpu_bench [RUNS]\n"
            "Reads the virtual radio RUNS times (default 5) through the window's read dialog\n"
            "and through tavrik-cli, interleaved, and prints the processor time of each as a\n"
            "share of one core over the read (target for the window: <= 1 %%), the window's\n"
            "also by thread: its event loop, Qt's painting threads and the transfer's worker.\n");
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QTemporaryDir folder;
    const QString dir = folder.path();
    for (const char* name : {"english.lang", "chinese.lang"}) {
        if (!QFile::copy(QStringLiteral(TAVRIK_BIN_DIR "/") + QString::fromLatin1(name),
                         dir + QLatin1Char('/') + QString::fromLatin1(name))) {
            std::fprintf(stderr, "cannot prepare a program folder from %s\n", TAVRIK_BIN_DIR);
            return 1;
        }
    }
    const QString home = dir + QStringLiteral("/home");
    QDir().mkpath(home);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(home).constData(), 1);
    if (!WriteSettings(dir, "/dev/null")) {
        return 1;
    }

    QApplication app(argc, argv);
    tavrik::SetProgramFolder(dir.toStdString());
    tavrik::SetLanguagePath(tavrik::LanguageFileFor("english"));
    tavrik::gui::AppContext context;
    tavrik::gui::MainWindow window(context);
    window.resize(900, 800);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> windowShare, cliShare, windowWall, cliWall, loopShare, helperShare,
        workerShare;
    for (int i = 0; i < runs; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            const bool windowFirst = i % 2 == 0;
            const bool isWindow = (kind == 0) == windowFirst;
            SimRadio radio;
            if (!radio.Start() || !WriteSettings(dir, radio.device)) {
                std::fprintf(stderr, "cannot start %s/tavrik-sim\n", TAVRIK_BIN_DIR);
                return 1;
            }
            Share share;
            if (isWindow ? !WindowRead(window, &share)
                         : !CliRead(dir.toStdString(), radio.device, &share)) {
                return 1;
            }
            (isWindow ? windowShare : cliShare).push_back(share.Percent());
            if (isWindow) {
                loopShare.push_back(share.EventLoopPercent());
                helperShare.push_back(share.HelpersPercent());
                workerShare.push_back(share.WorkerPercent());
            }
            (isWindow ? windowWall : cliWall).push_back(share.wall);
        }
    }
    const double w = Median(windowShare), c = Median(cliShare);
    std::printf(
        "read through the virtual radio, median of %d: window %.2f %% of a core over "
        "%.2f s (target <= 1 %%), command line %.2f %% over %.2f s; window / command line "
        "%.2f; worst window run %.2f %%; the window's event loop alone %.2f %%, Qt's painting "
        "threads %.2f %%, the transfer's worker %.2f %%\n",
        runs, w, Median(windowWall), c, Median(cliWall), c > 0 ? w / c : 0,
        *std::max_element(windowShare.begin(), windowShare.end()), Median(loopShare),
        Median(helperShare), Median(workerShare));
    return 0;
}
