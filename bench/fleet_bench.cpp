// SPDX-License-Identifier: GPL-3.0-or-later
// Several virtual radios written at once with 9600 bit/s pacing, as the command line and
// the window's dialog do it (FleetRunner, looked at every 50 ms): the wall time of 8 radios
// against one alone, the PC side's CPU per transfer, and a verified write against a plain
// one. Prints its figures; the targets are 1.1x, 2 % of one core and 2.1x.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "../tests/link/link_harness.h"
#include "i18n/language.h"
#include "link/fleet.h"

namespace {

using namespace tavrik;

// User plus system time of this process, all its threads included; child processes are not counted
// by RUSAGE_SELF. Only differences between two calls are used.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times are in seconds; ok counts the radios whose write succeeded, so it equals the radio count
// after a full success.
struct Figures {
    double wall = 0;
    double cpu = 0;
    int ok = 0;
};

// Gives each radio from 1 to count its own simulator and job, writes one image to all of them
// through a single runner, and returns the cost of the whole batch.
Figures WriteRadios(int count, bool verify) {
    testing::TempDir dir;
    std::vector<std::unique_ptr<testing::Sim>> sims;
    std::map<int, std::string> ports;
    std::vector<FleetJob> jobs;
    for (int n = 1; n <= count; ++n) {
        sims.push_back(std::make_unique<testing::Sim>(std::vector<std::string>{}));
        ports[n] = sims.back()->device();
        jobs.push_back(FleetJob{n, {}});
    }
    const std::string settings = testing::WriteSettings(dir, 1, "0", ports);
    std::vector<uint8_t> image(4096, 0x5A);

    Figures f;
    // Both clocks start after the simulators and the settings are ready, so that setup stays out
    // of the figures.
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    {
        // The runner lives in its own block, so its destructor has run before the clocks are read
        // again and its teardown counts too.
        FleetRunner fleet(settings, false, image.data(), verify);
        // A failed start returns the figures still at zero.
        if (const tavrik::Status started = fleet.Start(jobs); !started) {
            std::fprintf(
                stderr, "fleet_bench: %s\n",
                tavrik::FormatText(started.error().english, started.error().details).c_str());
            return f;
        }
        // The CPU spent on this polling is part of the measured figure.
        while (!fleet.Wait(std::chrono::milliseconds(50))) {
            (void)fleet.Poll();
        }
        for (const FleetResult& r : fleet.TakeFinished()) {
            f.ok += r.Succeeded() ? 1 : 0;
        }
    }
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.cpu = CpuSeconds() - cpu0;
    return f;
}

void BM_EightAtOnceAgainstOne(benchmark::State& bench) {
    for (auto _ : bench) {
        const Figures one = WriteRadios(1, false);
        const Figures eight = WriteRadios(8, false);
        const double ratio = eight.wall / one.wall;
        // Share of one core per radio: 0.8 s of CPU over a 10 s batch gives 100 * 0.8 / 8 / 10 = 1
        // %.
        const double cpuPerTransfer = 100.0 * eight.cpu / 8 / eight.wall;
        // Only the batch of eight is reported as the benchmark's time; the single-radio run serves
        // just as the base of the ratio.
        bench.SetIterationTime(eight.wall);
        bench.counters["ok"] = eight.ok;
        bench.counters["ratio"] = ratio;
        bench.counters["cpu_pct_per_transfer"] = cpuPerTransfer;
        std::printf(
            "one radio %.3f s; 8 at once %.3f s (%d ok): %.3fx (target <= 1.1x); CPU per "
            "transfer %.3f%% of one core (target <= 2%%), one alone %.3f%%\n",
            one.wall, eight.wall, eight.ok, ratio, cpuPerTransfer, 100.0 * one.cpu / one.wall);
    }
}
// UseManualTime makes the library take the value from SetIterationTime, and Iterations(1) stops it
// from repeating these slow paced transfers.
BENCHMARK(BM_EightAtOnceAgainstOne)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_VerifiedAgainstPlainWrite(benchmark::State& bench) {
    for (auto _ : bench) {
        const Figures plain = WriteRadios(1, false);
        const Figures verified = WriteRadios(1, true);
        // A plain write of 10 s and a verified one of 20.5 s give 2.05.
        const double ratio = verified.wall / plain.wall;
        bench.SetIterationTime(verified.wall);
        bench.counters["ok"] = verified.ok;
        bench.counters["ratio"] = ratio;
        std::printf("write %.3f s; verified write %.3f s (%d ok): %.3fx (target <= 2.1x)\n",
                    plain.wall, verified.wall, verified.ok, ratio);
    }
}
BENCHMARK(BM_VerifiedAgainstPlainWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
