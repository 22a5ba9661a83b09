// SPDX-License-Identifier: GPL-3.0-or-later
// Text lookup as the program does it: the main frame's timer asks for IDS_PROMPT every
// 10 ms, menus and messages ask for other keys now and then.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"

namespace {

namespace fs = std::filesystem;

std::string Resource(const char* name) {
    // The std::string comes first so that + joins text; Resource("english.lang") gives
    // TAVRIK_SOURCE_DIR followed by /res/english.lang.
    return std::string(TAVRIK_SOURCE_DIR) + "/res/" + name;
}

void BM_LookupPromptWarm(benchmark::State& state) {
    // The path is state shared between benchmarks, so each lookup benchmark sets its own before
    // its loop and does not depend on which ran earlier.
    tavrik::SetLanguagePath(Resource("english.lang"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrik::LookupText("IDS_PROMPT"));
    }
}
BENCHMARK(BM_LookupPromptWarm);

void BM_LookupChineseMenuWarm(benchmark::State& state) {
    tavrik::SetLanguagePath(Resource("chinese.lang"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrik::LookupText("Menu_File_New"));
    }
}
BENCHMARK(BM_LookupChineseMenuWarm);

// A file changed on disk: every lookup parses it again.
void BM_LookupAfterFileChange(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "tavrik-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the name of the new folder.
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = pattern + "/english.lang";
    std::ifstream in(Resource("english.lang"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    tavrik::SetLanguagePath(path);
    int round = 0;
    for (auto _ : state) {
        // Rewriting the file is kept out of the measured time; only the lookup counts.
        state.PauseTiming();
        {
            // The inner scope closes the stream, so the new text is flushed before the lookup
            // opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // The last digit runs 0 to 9 and starts again, so consecutive rounds differ in content
            // but not in length.
            out << text << "; " << (round++ % 10) << "\n";
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(tavrik::LookupText("IDS_PROMPT"));
    }
    fs::remove_all(pattern);
}
BENCHMARK(BM_LookupAfterFileChange);

void BM_ReadModelTable(benchmark::State& state) {
    const std::string settings = Resource("setting.ini");
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a result nobody uses.
        benchmark::DoNotOptimize(tavrik::profile::ReadList("ModelInfo", 32, settings, "data", 16));
    }
}
BENCHMARK(BM_ReadModelTable);

}  // namespace

BENCHMARK_MAIN();
