// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and refresh figures of the window program, printed, not asserted.
//
//  * from exec to the first painted frame of the main window, and peak memory, for Tavrik
//    (with no file, and with a 99-channel file named on its command line) and two references
//    of the separate program startup_floor beside this one: the bare Qt main window, and
//    the floor window (a main window with the same menus, a tool bar of six drawn icons, a
//    one-pane status bar and a 99 x 8 table over a model that makes channel-like texts on
//    demand). Every figure is the median of many child runs, the kinds interleaved in one
//    run, since only ratios mean anything on a shared machine. Offscreen, and under X
//    where a server is available (DISPLAY, or an Xvfb this program starts itself, with
//    openbox on it when openbox is installed);
//  * in a child of its own, offscreen and under X: the whole-view refresh of a realistic
//    99-channel document together with the repaint that follows it, the first paint of
//    every dialog opened for the first time, and a language switch with its repaint.
//
// The Tavrik child is this executable running the program's own start-up with its
// resources, as the program does.
//
// Targets: first frame <= 1.15 x the floor window, peak memory <= 1.05 x; refresh with its
// repaint <= 2 ms; a dialog's first paint <= 25 ms; a language switch <= 10 ms.
//
// Where the memory goes: a child run with TAVRIK_BENCH_SMAPS=FILE (at the first paint) or
// TAVRIK_BENCH_SMAPS_EXIT=FILE (when its event loop has ended) copies its
// /proc/self/smaps there, e.g.
//   TAVRIK_BENCH_SMAPS=floor.txt startup_floor --floor
//   TAVRIK_BENCH_SMAPS=tavrik.txt startup_bench --child-tavrik --folder DIR
//       --quit-after-first-paint          (one command line)
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "bare_refresh.h"
#include "i18n/app_paths.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "settings/fm_preset_dialog.h"

extern char** environ;

namespace {

const char kUsage[] =
    "usage: startup_bench [MODE]\n"
    "Start-up, memory, refresh, dialog and language-switch figures of the window program,\n"
    "as ratios against reference windows measured in the same run (printed, not asserted).\n"
    "  (no MODE)                 every figure, offscreen and under X\n"
    "  --start-up-only [ROUNDS]  the start-up figures alone, ROUNDS times, with their spread\n"
    "  --in-process [PLATFORM]   the in-process figures alone, on PLATFORM (offscreen)\n"
    "  --shots DIR               screenshots of the main window (English and Chinese), the\n"
    "                            FM presets dialog and an open tone list\n"
    "  --help                    this text\n"
    "Under X it uses DISPLAY, or starts an Xvfb of its own (and openbox on it when that is\n"
    "installed). TAVRIK_BENCH_SMAPS=FILE or TAVRIK_BENCH_SMAPS_EXIT=FILE in a child's\n"
    "environment copies its /proc/self/smaps at the first paint or at its end.\n";

constexpr int kRuns = 21;
// Runs whose figures are dropped: the first start after a build pays for loading the
// libraries and fonts into the page cache, which a user's start does not.
constexpr int kWarmUpRuns = 2;
constexpr int kRefreshRuns = 50;
constexpr int kLanguageSwitches = 10;
constexpr int kWidth = 900;
constexpr int kHeight = 800;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---- Children

void DumpSmaps(const char* variable) {
    if (const char* dump = std::getenv(variable)) {
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(QString::fromLocal8Bit(dump));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            out.write(in.readAll());
        }
    }
}

// Writes the time of the watched window's first paint to the descriptor the parent named
// in TAVRIK_BENCH_FD; the window quits on that paint by its own quitter.
class PaintStamp : public QObject {
  public:
    explicit PaintStamp(const char* className) : m_className(className) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->inherits(m_className)) {
            m_done = true;
            const int64_t now = MonotonicNs();
            const int fd = qEnvironmentVariableIntValue("TAVRIK_BENCH_FD");
            if (fd > 0) {
                const ssize_t written = write(fd, &now, sizeof now);
                static_cast<void>(written);
            }
            DumpSmaps("TAVRIK_BENCH_SMAPS");
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const char* m_className;
    bool m_done = false;
};

void StampTavrikWindow() {
    qApp->installEventFilter(new PaintStamp("tavrik::gui::MainWindow"));
}

struct ChildRun {
    double ms = 0;  // exec to first painted frame
    long maxRssKb = 0;
    int status = -1;
};

ChildRun RunChild(const std::vector<std::string>& args) {
    ChildRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end survives into the child as descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("TAVRIK_BENCH_FD=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.emplace_back("TAVRIK_BENCH_FD=3");
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const int64_t start = MonotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    int64_t painted = 0;
    const bool stamped = read(fds[0], &painted, sizeof painted) == sizeof painted;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.ms = stamped ? static_cast<double>(painted - start) / 1e6 : 0;
    run.maxRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) && stamped ? WEXITSTATUS(status) : -1;
    return run;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool CopyInto(const QString& folder, const char* name) {
    const QString from = QStringLiteral(TAVRIK_BIN_DIR "/") + QString::fromLatin1(name);
    return QFile::copy(from, folder + QLatin1Char('/') + QString::fromLatin1(name));
}

struct StartUpRatios {
    double time = 0;      // Tavrik's first frame over the floor window's
    double memory = 0;    // and its peak memory
    double fileTime = 0;  // the same, started with a 99-channel file
    double fileMemory = 0;
};

// What the start-up rounds run: this executable as Tavrik, the separate reference program,
// the program folder and a 99-channel data file.
struct Children {
    std::string self;
    std::string floor;
    std::string dir;
    std::string file;
};

// Medians of the four kinds on one platform, interleaved, the order turning every run.
bool MeasureStartUp(const char* platform, const Children& c, StartUpRatios* ratios = nullptr) {
    setenv("QT_QPA_PLATFORM", platform, 1);
    const std::vector<std::vector<std::string>> kinds = {
        {c.floor, "--bare"},
        {c.floor, "--floor"},
        {c.self, "--child-tavrik", "--folder", c.dir, "--quit-after-first-paint"},
        {c.self, "--child-tavrik", "--folder", c.dir, "--quit-after-first-paint", c.file},
    };
    const char* names[] = {"bare", "floor", "tavrik", "tavrik with a file"};
    std::vector<std::vector<double>> ms(kinds.size());
    std::vector<std::vector<long>> kb(kinds.size());
    for (int i = 0; i < kWarmUpRuns + kRuns; ++i) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            const size_t kind = (k + static_cast<size_t>(i)) % kinds.size();
            const ChildRun run = RunChild(kinds[kind]);
            if (run.status != 0) {
                std::printf("[%s] FAILED: the %s child did not paint its window (status %d)\n",
                            platform, names[kind], run.status);
                std::fflush(stdout);
                return false;
            }
            if (i >= kWarmUpRuns) {
                ms[kind].push_back(run.ms);
                kb[kind].push_back(run.maxRssKb);
            }
        }
    }
    const double bareMs = Median(ms[0]), floorMs = Median(ms[1]), tMs = Median(ms[2]),
                 fMs = Median(ms[3]);
    const long bareKb = Median(kb[0]), floorKb = Median(kb[1]), tKb = Median(kb[2]),
               fKb = Median(kb[3]);
    std::printf(
        "[%s] first frame: tavrik %.1f ms, with a 99-channel file %.1f ms, floor %.1f ms, bare "
        "%.1f ms; ratio to floor %.3f, with the file %.3f (target <= 1.15), to bare %.2f\n",
        platform, tMs, fMs, floorMs, bareMs, tMs / floorMs, fMs / floorMs, tMs / bareMs);
    std::printf(
        "[%s] peak memory: tavrik %ld KiB, with the file %ld KiB, floor %ld KiB, bare %ld KiB; "
        "ratio to floor %.3f, with the file %.3f (target <= 1.05), to bare %.3f\n",
        platform, tKb, fKb, floorKb, bareKb, static_cast<double>(tKb) / floorKb,
        static_cast<double>(fKb) / floorKb, static_cast<double>(tKb) / bareKb);
    std::fflush(stdout);
    if (ratios != nullptr) {
        *ratios = {tMs / floorMs, static_cast<double>(tKb) / floorKb, fMs / floorMs,
                   static_cast<double>(fKb) / floorKb};
    }
    return true;
}

// The start-up figures of one platform several times over: on a shared machine one set of
// medians can be off by a tenth, and the spread shows how far.
bool MeasureStartUpRounds(const char* platform, const Children& c, int rounds) {
    std::vector<double> time, memory;
    for (int round = 0; round < rounds; ++round) {
        StartUpRatios ratios;
        if (!MeasureStartUp(platform, c, &ratios)) {
            return false;
        }
        time.push_back(ratios.time);
        memory.push_back(ratios.memory);
    }
    if (rounds > 1) {
        std::sort(time.begin(), time.end());
        std::sort(memory.begin(), memory.end());
        std::printf(
            "[%s] over %d rounds: first frame / floor min %.2f, median %.2f, max %.2f; "
            "peak memory / floor min %.3f, median %.3f, max %.3f\n",
            platform, rounds, time.front(), Median(time), time.back(), memory.front(),
            Median(memory), memory.back());
        std::fflush(stdout);
    }
    return true;
}

// An X server for the X figures: the one in DISPLAY, else an Xvfb started here, which
// tells the display it took once it is ready to accept clients; on that one a window
// manager (openbox) when it is installed, since real users have one and it changes what a
// first frame costs. problem says why there is none.
struct XServer {
    pid_t pid = 0;
    pid_t windowManager = 0;
    std::string display;
    std::string problem;
};

pid_t SpawnQuiet(const std::string& program, std::vector<std::string> args, int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

void Stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

const char* Installed(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates) {
        if (access(c, X_OK) == 0) {
            return c;
        }
    }
    return nullptr;
}

XServer FindXServer() {
    XServer server;
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') {
        server.display = d;
        return server;
    }
    const char* xvfb = Installed({"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"});
    if (xvfb == nullptr) {
        server.problem = "no DISPLAY and no Xvfb installed";
        return server;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        server.problem = std::string("no pipe for Xvfb: ") + std::strerror(errno);
        return server;
    }
    const pid_t pid = SpawnQuiet(
        xvfb, {xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        fds[1]);
    close(fds[1]);
    if (pid == 0) {
        close(fds[0]);
        server.problem = std::string("cannot start ") + xvfb;
        return server;
    }
    // Xvfb writes the number once it listens, or closes the pipe by dying; a loaded
    // machine may take long, but not for ever.
    char buffer[32] = {};
    pollfd ready{fds[0], POLLIN, 0};
    const ssize_t n =
        poll(&ready, 1, 30000) > 0 ? read(fds[0], buffer, sizeof buffer - 1) : ssize_t{0};
    close(fds[0]);
    if (n <= 0) {
        Stop(pid);
        server.problem = std::string(xvfb) + " did not report a display within 30 s";
        return server;
    }
    server.pid = pid;
    server.display = ":" + std::string(buffer, strcspn(buffer, "\n"));
    if (const char* wm = Installed({"/usr/bin/openbox", "/usr/local/bin/openbox"})) {
        setenv("DISPLAY", server.display.c_str(), 1);
        server.windowManager = SpawnQuiet(wm, {wm, "--sm-disable"}, -1);
        // It takes the screen within a moment; the first child of a round is a warm-up
        // run whose figures are dropped anyway.
        timespec settle{0, 300000000};
        nanosleep(&settle, nullptr);
    }
    return server;
}

// ---- In-process figures

// A document as a user's: most channels used, frequencies over both ends of the model's
// range, names, offsets in both directions, tones of every kind, a few empty channels.
void FillRealisticDocument(tavrik::CTavrikDoc& doc) {
    tavrik::CTavrikDoc::StepScope step(doc, "bench");
    tavrik::RadioImage& image = step.Image();
    const int32_t low = image.LowLimit(), high = image.HighLimit();
    const int32_t span = std::max<int32_t>(high - low, 1);
    const char* names[] = {"RPT", "CALL", "SIMP", "PMR", "AIR", "WX", "HAM", "MAR"};
    for (int ch = 1; ch <= tavrik::kChannelCount; ++ch) {
        if (ch % 11 == 0) {
            continue;  // left empty
        }
        // Steps of 12.5 kHz (1250 x 10 Hz) spread over the range.
        const int32_t f = low + (static_cast<int64_t>(ch) * 7919 * 1250) % span / 1250 * 1250;
        char text[16];
        std::snprintf(text, sizeof text, "%03d.%05d", f / 100000, f % 100000);
        image.SetFreqText(ch, true, text);
        image.SetFreqText(ch, false, ch % 4 == 0 ? "005.00000" : "000.60000");
        image.SetShift(ch, ch % 3);
        image.SetToneCode(ch, true, (ch * 37) % tavrik::kToneCodeCount);
        image.SetToneCode(ch, false, (ch * 53 + 7) % tavrik::kToneCodeCount);
        image.SetWide(ch, ch % 2);
        image.SetHighPower(ch, (ch / 2) % 2);
        char name[8];
        std::snprintf(name, sizeof name, "%.3s%d", names[ch % 8], ch % 10);
        image.SetName(ch, tavrik::EncodeName(name));
    }
}

// Times the first paint of every window that opens after Arm() and closes it at once.
class FirstWindowWatch : public QObject {
  public:
    explicit FirstWindowWatch(QWidget* mainWindow) : m_main(mainWindow) {}
    void Arm() {
        m_ms = -1;
        m_timer.start();
    }
    double Ms() const { return m_ms; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget != m_main) {
                if (m_ms < 0) {
                    m_ms = static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
                }
                QPointer<QWidget> target(widget);
                QTimer::singleShot(0, widget, [target] {
                    if (auto* dialog = qobject_cast<QDialog*>(target.data())) {
                        dialog->reject();
                    } else if (target) {
                        target->close();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* m_main;
    QElapsedTimer m_timer;
    double m_ms = -1;
};

// The repaint that follows a change: what the change marked for painting, painted at once
// as the event loop would paint it.
void PaintPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double TimeRefresh(tavrik::gui::MainWindow& window, bool wholeWindow) {
    QElapsedTimer timer;
    timer.start();
    window.Document().RefreshViews();
    if (wholeWindow) {
        window.repaint();
    } else {
        PaintPending();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void SwitchLanguage(tavrik::gui::MainWindow& window, const char* name) {
    tavrik::SetLanguagePath(tavrik::LanguageFileFor(name));
    window.ApplyLanguage();
    PaintPending();
}

void MeasureInProcess(int argc, char** argv, const std::string& dir, const char* platform) {
    setenv("QT_QPA_PLATFORM", platform, 1);
    QApplication app(argc, argv);
    std::printf("[%s] in-process figures:\n", platform);
    tavrik::SetProgramFolder(dir);
    tavrik::SetLanguagePath(tavrik::LanguageFileFor("english"));
    tavrik::gui::AppContext context;
    tavrik::gui::MainWindow window(context);
    window.resize(kWidth, kHeight);
    window.show();
    QCoreApplication::processEvents();
    FillRealisticDocument(window.Document());
    PaintPending();
    bench::WaitUntilExposed(window);
    for (const bool everyCell : {false, true}) {
        // A refresh after a change to every row (an undo of a whole-column edit does this;
        // a read from the radio or the undo of an import changes every cell), each paired
        // with a refresh of the bare table, which repaints every cell in sight.
        bench::BareTable bareTable(*window.findChild<QTableView*>());
        std::vector<double> refreshMs, bareMs, ratios;
        for (int i = 0; i < kRefreshRuns; ++i) {
            {
                tavrik::CTavrikDoc::StepScope step(window.Document(), "bench");
                tavrik::RadioImage& image = step.Image();
                for (int ch = 1; ch <= tavrik::kChannelCount; ++ch) {
                    image.SetHighPower(ch, (ch + i) % 2);
                    if (!everyCell || image.IsRxEmpty(ch)) {
                        continue;
                    }
                    const int32_t f = image.LowLimit() + 1250 * (8 * ch + i % 2);
                    char text[16];
                    std::snprintf(text, sizeof text, "%03d.%05d", f / 100000, f % 100000);
                    image.SetFreqText(ch, true, text);
                    image.SetFreqText(ch, false, i % 2 ? "005.00000" : "000.60000");
                    image.SetToneCode(ch, true, (ch * 37 + 1 + i % 2) % tavrik::kToneCodeCount);
                    image.SetToneCode(ch, false, (ch * 53 + 8 + i % 2) % tavrik::kToneCodeCount);
                    image.SetWide(ch, (ch + i) % 2);
                    image.SetName(ch, tavrik::EncodeName(i % 2 ? "ODD" : "EVEN"));
                }
            }
            refreshMs.push_back(TimeRefresh(window, false));
            bareMs.push_back(bareTable.RefreshMs());
            ratios.push_back(refreshMs.back() / bareMs.back());
        }
        std::printf(
            "whole-view refresh after %s, with the repaint that follows: "
            "median %.2f ms, worst %.2f ms over %d runs (target <= 2 ms)\n",
            everyCell ? "every cell of every row changed" : "every row changed", Median(refreshMs),
            *std::max_element(refreshMs.begin(), refreshMs.end()), kRefreshRuns);
        std::printf(
            "the same refresh of a bare table of the same size, interleaved: median "
            "%.2f ms; ratio %.3f, median of the pairs (target <= 1.05)\n",
            Median(bareMs), Median(ratios));
    }
    for (const bool wholeWindow : {false, true}) {
        TimeRefresh(window, wholeWindow);
        std::vector<double> refreshMs;
        for (int i = 0; i < kRefreshRuns; ++i) {
            refreshMs.push_back(TimeRefresh(window, wholeWindow));
        }
        std::printf(
            "whole-view refresh with %s: median %.2f ms, worst %.2f ms over %d runs%s\n",
            wholeWindow ? "a forced repaint of the whole window" : "the repaint that follows",
            Median(refreshMs), *std::max_element(refreshMs.begin(), refreshMs.end()), kRefreshRuns,
            wholeWindow ? " (for comparison)" : " (target <= 2 ms)");
    }

    // File dialogs through the program's own path, every one the first of its kind.
    FirstWindowWatch watch(&window);
    app.installEventFilter(&watch);
    const struct {
        int command;
        const char* name;
    } dialogs[] = {
        {tavrik::gui::kCmdFileOpen, "open file"},
        {tavrik::gui::kCmdFileSaveAs, "save file"},
        {tavrik::gui::kCmdFileImport, "import channels"},
        {tavrik::gui::kCmdFilePrintPreview, "print preview"},
        {tavrik::gui::kCmdFilePrintSetup, "page setup"},
        {tavrik::gui::kCmdFilePrint, "print"},
        {tavrik::gui::kCmdRadiogram, "FM presets"},
        {tavrik::gui::kCmdPort, "port"},
        {tavrik::gui::kCmdLanguage, "language"},
        {tavrik::gui::kCmdAppAbout, "about"},
    };
    double worst = 0;
    for (const auto& d : dialogs) {
        watch.Arm();
        // The menu item, as a user's click reaches the command.
        for (QAction* action : window.findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
            if (action->data().toInt() == d.command) {
                action->trigger();
                break;
            }
        }
        QCoreApplication::processEvents();
        std::printf("first paint of the %s dialog: %.1f ms\n", d.name, watch.Ms());
        worst = std::max(worst, watch.Ms());
    }
    std::printf(
        "dialogs opened for the first time: worst first paint %.1f ms "
        "(target <= 25 ms)\n",
        worst);
    app.removeEventFilter(&watch);

    // What the program does in the idle moment after its first frame.
    tavrik::gui::WarmOtherLanguage(window);
    QElapsedTimer timer;
    timer.start();
    SwitchLanguage(window, "chinese");
    const double firstSwitch = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::vector<double> switchMs;
    for (int i = 0; i < kLanguageSwitches; ++i) {
        timer.restart();
        SwitchLanguage(window, i % 2 == 0 ? "english" : "chinese");
        switchMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "language switch with its repaint: first %.2f ms, then median %.2f ms, worst "
        "%.2f ms (target <= 10 ms)\n",
        firstSwitch, Median(switchMs), *std::max_element(switchMs.begin(), switchMs.end()));
}

// ---- Screenshots

bool Save(const QPixmap& pixmap, const QString& path) {
    if (!pixmap.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int TakeScreenshots(int argc, char** argv, const std::string& dir, const QString& target) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QDir().mkpath(target);
    tavrik::SetProgramFolder(dir);
    bool ok = true;
    for (const char* language : {"english", "chinese"}) {
        tavrik::SetLanguagePath(tavrik::LanguageFileFor(language));
        tavrik::gui::AppContext context;
        tavrik::gui::MainWindow window(context);
        window.resize(kWidth, kHeight);
        window.show();
        QCoreApplication::processEvents();
        const QString suffix = QString::fromLatin1(language);
        ok = Save(window.grab(), target + QStringLiteral("/main-empty-%1.png").arg(suffix)) && ok;
        FillRealisticDocument(window.Document());
        window.Document().RefreshViews();
        QCoreApplication::processEvents();
        ok = Save(window.grab(), target + QStringLiteral("/main-%1.png").arg(suffix)) && ok;

        tavrik::gui::CFmPresetDlg presets(window, &window);
        presets.show();
        QCoreApplication::processEvents();
        ok = Save(presets.grab(), target + QStringLiteral("/fm-presets-%1.png").arg(suffix)) && ok;
        presets.hide();

        QComboBox* tones = nullptr;
        for (QComboBox* list : window.findChildren<QComboBox*>()) {
            if (list->count() == tavrik::kToneCodeCount && list->isVisible()) {
                tones = list;
                break;
            }
        }
        if (tones != nullptr) {
            tones->showPopup();
            QCoreApplication::processEvents();
            QWidget* popup = tones->view()->window();
            ok =
                Save(popup->grab(), target + QStringLiteral("/tone-list-%1.png").arg(suffix)) && ok;
            tones->hidePopup();
        } else {
            std::fprintf(stderr, "no tone list found\n");
            ok = false;
        }
        // The other language by a switch, which a fresh start in it must look like.
        SwitchLanguage(window, language == std::string("english") ? "chinese" : "english");
        QCoreApplication::processEvents();
        ok = Save(window.grab(),
                  target + QStringLiteral("/main-switched-from-%1.png").arg(suffix)) &&
             ok;
    }
    return ok ? 0 : 1;
}

// The in-process figures on another platform, in a child of their own: a process has one
// QApplication, on one platform.
bool MeasureInProcessChild(const std::string& self, const char* platform) {
    std::vector<std::string> args = {self, "--in-process", platform};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--help" || mode == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (mode == "--child-tavrik") {
        // The program's start-up as its own main runs it, with the mode argument removed.
        std::vector<char*> args(argv, argv + argc);
        args.erase(args.begin() + 1);
        int count = static_cast<int>(args.size());
        args.push_back(nullptr);
        qAddPreRoutine(StampTavrikWindow);
        const int status = tavrik::gui::RunApplication(count, args.data());
        DumpSmaps("TAVRIK_BENCH_SMAPS_EXIT");
        return status;
    }
    const bool known =
        mode.empty() || mode == "--shots" || mode == "--in-process" || mode == "--start-up-only";
    if (!known) {
        std::fprintf(stderr, "startup_bench: unknown mode %s\n%s", mode.c_str(), kUsage);
        return 2;
    }

    QTemporaryDir folder;
    if (!folder.isValid() || !CopyInto(folder.path(), "setting.ini") ||
        !CopyInto(folder.path(), "english.lang") || !CopyInto(folder.path(), "chinese.lang")) {
        std::fprintf(stderr, "cannot prepare a program folder from %s\n", TAVRIK_BIN_DIR);
        return 1;
    }
    const std::string dir = folder.path().toStdString();
    // The user's own settings (a saved window place, a chosen language) stay out of it.
    const QString home = folder.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(home).constData(), 1);

    if (mode == "--shots") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s --shots DIR\n", argv[0]);
            return 2;
        }
        return TakeScreenshots(1, argv, dir, QString::fromLocal8Bit(argv[2]));
    }
    if (mode == "--in-process") {
        // The in-process figures alone (for a profiler, or a child of the full run).
        MeasureInProcess(1, argv, dir, argc > 2 ? argv[2] : "offscreen");
        return 0;
    }

    // --start-up-only [ROUNDS]: the start-up figures alone, ROUNDS times each.
    const bool startUpOnly = mode == "--start-up-only";
    const int rounds = startUpOnly && argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const QFileInfo selfInfo(QString::fromLocal8Bit(argv[0]));
    Children children;
    children.self = selfInfo.absoluteFilePath().toStdString();
    children.floor = (selfInfo.absolutePath() + QStringLiteral("/startup_floor")).toStdString();
    children.dir = dir;
    children.file = dir + "/channels.8Q";
    if (access(children.floor.c_str(), X_OK) != 0) {
        std::printf("FAILED: no reference program %s\n", children.floor.c_str());
        return 1;
    }
    {
        tavrik::SetProgramFolder(dir);
        tavrik::CTavrikDoc doc;
        doc.NewDocument();
        FillRealisticDocument(doc);
        if (const tavrik::Status stored = doc.Store(children.file); !stored) {
            std::printf("FAILED: cannot write the 99-channel file %s\n", children.file.c_str());
            return 1;
        }
    }
    if (!MeasureStartUpRounds("offscreen", children, rounds)) {
        return 1;
    }
    const XServer x = FindXServer();
    bool ok = true;
    if (x.display.empty()) {
        std::printf("[xcb] FAILED to start an X round (%s): X figures skipped\n",
                    x.problem.c_str());
    } else {
        setenv("DISPLAY", x.display.c_str(), 1);
        std::printf("[xcb] on display %s%s\n", x.display.c_str(),
                    x.windowManager > 0 ? " with openbox"
                    : x.pid > 0         ? " without a window manager"
                                        : "");
        ok = MeasureStartUpRounds("xcb", children, rounds);
        if (ok && !startUpOnly) {
            ok = MeasureInProcessChild(children.self, "xcb");
            if (!ok) {
                std::printf("[xcb] FAILED: the in-process figures under X did not complete\n");
            }
        }
        Stop(x.windowManager);
        Stop(x.pid);
    }
    std::fflush(stdout);
    if (ok && !startUpOnly) {
        ok = MeasureInProcessChild(children.self, "offscreen");
    }
    return ok ? 0 : 1;
}
