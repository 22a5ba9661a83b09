// SPDX-License-Identifier: GPL-3.0-or-later
// A whole read and a whole write against the virtual radio with 9600 bit/s pacing.
// Reports the wall time against the protocol's floor (every byte's line time both ways
// plus every pause and sleep the protocol prescribes) and the PC side's CPU share.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/link/link_harness.h"
#include "link/serial_port.h"
#include "link/transfer.h"

namespace {

using namespace tavrik;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Pauses the protocol demands when the radio answers the first program command.
double ProtocolPausesMs(bool isRead) {
    const double opening = 100, wakeUp = 8 * 25, identAndAck = 1 + 1, end = 1;
    const double blocks = isRead ? 128 * (1 + 1) : 128 * 1;
    return opening + wakeUp + identAndAck + blocks + end + (isRead ? 0 : 1000);
}

// Bytes both ways: wake-up and its acknowledge, ident request and 8-byte reply, our
// acknowledge and the radio's answer to it, the blocks, the end command.
size_t LineBytes(bool isRead) {
    const size_t opening = 8 + 1 + 1 + 8 + 1 + 1;
    const size_t perBlock = isRead ? 4 + 20 + 1 + 1 : 20 + 1;
    return opening + 128 * perBlock + 1;
}

void RunLink(benchmark::State& bench, bool isRead) {
    for (auto _ : bench) {
        testing::TempDir dir;
        testing::Sim sim({});
        const std::string settings = testing::WriteSettings(dir, 1, "0", {{1, sim.device()}});
        SerialPort port;
        port.SetSettingsPath(settings);
        std::vector<uint8_t> image(4096, 0x5A);
        TransferState state;
        state.port = &port;
        state.settingsPath = settings;
        state.isRead = isRead ? 1 : 0;
        state.image = image.data();

        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        TransferRunner runner;
        runner.Start(state);
        while (state.finished.load() == 0) {
            poll(nullptr, 0, 20);
        }
        runner.Join();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        port.Close();

        const size_t bytes = LineBytes(isRead);
        const double floor = static_cast<double>(bytes) / 960.0 + ProtocolPausesMs(isRead) / 1000.0;
        bench.SetIterationTime(wall);
        bench.counters["ok"] = state.status.load() == (isRead ? TS_READ_DONE : TS_WRITE_DONE);
        bench.counters["bytes"] = static_cast<double>(bytes);
        bench.counters["floor_s"] = floor;
        bench.counters["wall_s"] = wall;
        bench.counters["ratio"] = wall / floor;
        bench.counters["cpu_pct"] = 100.0 * cpu / wall;
        std::printf("%s: %zu bytes, floor %.3f s, wall %.3f s, ratio %.3f, CPU %.2f%% of wall\n",
                    isRead ? "read" : "write", bytes, floor, wall, wall / floor,
                    100.0 * cpu / wall);
    }
}

void BM_ReadFromRadio(benchmark::State& state) {
    RunLink(state, true);
}
void BM_WriteToRadio(benchmark::State& state) {
    RunLink(state, false);
}

BENCHMARK(BM_ReadFromRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WriteToRadio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
