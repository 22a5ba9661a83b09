// SPDX-License-Identifier: GPL-3.0-or-later
// CSV import figures: a file far longer than any channel list, whose every row is refused,
// and one whose rows are all good, each parsed, stored and put into its report text. The
// window and the command line show that text, so a long file must cost little here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/channel_csv.h"
#include "i18n/app_paths.h"
#include "image/tavrik_doc.h"

namespace {

constexpr int kRows = 200000;

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrik-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string(".");
        std::ofstream(m_path + "/setting.ini")
            << "[ModelInfo]\ndata0=6013401700400048\nFreq0=136-174/400-480\n";
        std::error_code ec;
        std::filesystem::copy_file(std::string(TAVRIK_SOURCE_DIR) + "/res/english.lang",
                                   m_path + "/english.lang", ec);
        tavrik::SetProgramFolder(m_path);
        tavrik::SetLanguagePath(m_path + "/english.lang");
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string Settings() const { return m_path + "/setting.ini"; }

  private:
    std::string m_path;
};

std::string ManyRows(const char* frequency) {
    std::string text = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,Mode,Power\n";
    for (int i = 0; i < kRows; ++i) {
        text += std::to_string(1 + i % 99) + ",CH," + frequency + ",,0.000000,Tone,88.5,FM,5W\n";
    }
    return text;
}

void Import(benchmark::State& state, const char* frequency) {
    const BenchFolder folder;
    const std::string text = ManyRows(frequency);
    for (auto _ : state) {
        tavrik::CTavrikDoc doc(folder.Settings());
        doc.NewDocument();
        const tavrik::ImportReport report = tavrik::ImportChannelsCsv(doc, text);
        const std::string shown = report.Text();
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportEveryRowRefused(benchmark::State& state) {
    Import(state, "600.000000");
}
BENCHMARK(BM_ImportEveryRowRefused)->Unit(benchmark::kMillisecond);

void BM_ImportEveryRowGood(benchmark::State& state) {
    Import(state, "145.500000");
}
BENCHMARK(BM_ImportEveryRowGood)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
