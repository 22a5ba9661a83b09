// Start-up and refresh figures of the window program, printed, not asserted.
//
//  * start-up to the first painted frame and peak memory of `tavrik`, each as a ratio to a
//    bare Qt main window built the same way (this executable run with --bare-window), both
//    measured as child processes in the same run, median of several runs;
//  * the whole-view refresh (every list and all 99 rows), timed in-process.
//
// Targets: start-up and memory at most 1.5 times the bare window, refresh at most 5 ms.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "i18n/app_paths.h"
#include "image/tavrik_doc.h"

extern char** environ;

namespace {

constexpr int kRuns = 15;
// Runs whose figures are dropped: the first start after a build pays for loading the
// libraries and fonts into the page cache, which a user's start does not.
constexpr int kWarmUpRuns = 2;
constexpr int kRefreshRuns = 50;

int RunBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(900, 800);
    tavrik::gui::FirstPaintQuitter quitter;
    window.installEventFilter(&quitter);
    window.show();
    return app.exec();
}

struct ChildRun {
    double ms = 0;
    long maxRssKb = 0;
    int status = -1;
};

ChildRun RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-window") {
        return RunBareWindow(argc, argv);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir folder;
    if (!folder.isValid() || !CopyInto(folder.path(), "setting.ini") ||
        !CopyInto(folder.path(), "english.lang") || !CopyInto(folder.path(), "chinese.lang")) {
        std::fprintf(stderr, "cannot prepare a program folder from %s\n", TAVRIK_BIN_DIR);
        return 1;
    }
    const std::string self =
        QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    const std::string program = TAVRIK_BIN_DIR "/tavrik";
    const std::string dir = folder.path().toStdString();

    std::vector<double> tavrikMs, bareMs;
    std::vector<long> tavrikKb, bareKb;
    for (int i = 0; i < kWarmUpRuns + kRuns; ++i) {
        // Alternate the two so that caches and load affect both alike.
        const ChildRun bare = RunChild({self, "--bare-window"});
        const ChildRun full = RunChild({program, "--folder", dir, "--quit-after-first-paint"});
        if (bare.status != 0 || full.status != 0) {
            std::fprintf(stderr, "a child failed (bare %d, tavrik %d)\n", bare.status, full.status);
            return 1;
        }
        if (i < kWarmUpRuns) {
            continue;
        }
        bareMs.push_back(bare.ms);
        bareKb.push_back(bare.maxRssKb);
        tavrikMs.push_back(full.ms);
        tavrikKb.push_back(full.maxRssKb);
    }
    const double tMs = Median(tavrikMs), bMs = Median(bareMs);
    const long tKb = Median(tavrikKb), bKb = Median(bareKb);
    std::printf(
        "start-up to first frame: tavrik %.1f ms, bare window %.1f ms, ratio %.2f "
        "(target <= 1.5)\n",
        tMs, bMs, tMs / bMs);
    std::printf(
        "peak memory:             tavrik %ld KiB, bare window %ld KiB, ratio %.2f "
        "(target <= 1.5)\n",
        tKb, bKb, static_cast<double>(tKb) / static_cast<double>(bKb));

    // The refresh in this process, on the same program folder.
    QApplication app(argc, argv);
    tavrik::SetProgramFolder(dir);
    tavrik::ChooseLanguageAtStartup();
    tavrik::gui::MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    tavrik::CTavrikDoc& doc = window.Document();
    for (int ch = 1; ch <= tavrik::kChannelCount; ++ch) {
        doc.SetFreqText(ch, true, "145.12500");
        doc.SetFreqText(ch, false, "000.60000");
        doc.SetShift(ch, ch % 3);
        doc.SetToneCode(ch, true, ch % 259);
    }
    std::vector<double> refreshMs;
    for (int i = 0; i < kRefreshRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        doc.RefreshViews();
        refreshMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "whole-view refresh:      median %.2f ms, worst %.2f ms over %d runs "
        "(target <= 5 ms)\n",
        Median(refreshMs), *std::max_element(refreshMs.begin(), refreshMs.end()), kRefreshRuns);
    return 0;
}
