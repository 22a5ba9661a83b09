// SPDX-License-Identifier: GPL-3.0-or-later
// Core figures: the derived bytes before a save or transfer, and a full channel table fill.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "i18n/app_paths.h"
#include "image/channel_cells.h"
#include "image/tavrik_doc.h"

namespace {

// A folder with a setting.ini and a language file, like the one beside the program.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrik-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string(".");
        std::ofstream(m_path + "/setting.ini")
            << "[setup]\nname=1\n[ModelInfo]\ndata0=6013401700400048\nFreq0=136-174/400-480\n";
        const std::string shipped = std::string(TAVRIK_BIN_DIR) + "/english.lang";
        std::error_code ec;
        if (!std::filesystem::copy_file(shipped, m_path + "/english.lang", ec)) {
            std::ofstream(m_path + "/english.lang")
                << "[String]\nIDS_OFF=Off\nIDS_WIDE=Wide\nIDS_NARROW=Narrow\nIDS_HIGH=High\n"
                   "IDS_LOW=Low\n";
        }
        tavrik::SetProgramFolder(m_path);
        tavrik::SetLanguagePath(m_path + "/english.lang");
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

  private:
    std::string m_path;
};

// Every channel programmed, with tones, offsets and names, so that every cell has a text.
void FillChannels(tavrik::CTavrikDoc& document) {
    tavrik::CTavrikDoc::StepScope step(document, "Fill channels");
    tavrik::RadioImage& doc = step.Image();
    for (int n = 1; n <= tavrik::kChannelCount; ++n) {
        doc.SetFreqText(n, true, tavrik::FormatFrequency(14000000 + 2500 * n));
        doc.SetFreqText(n, false, n % 3 ? "000.60000" : "");
        doc.SetShift(n, n % 3);
        doc.SetToneCode(n, true, n * 2 % tavrik::kToneCodeCount);
        doc.SetToneCode(n, false, n * 3 % tavrik::kToneCodeCount);
        doc.SetName(n, tavrik::EncodeName("CH" + std::to_string(n)));
    }
}

void BM_UpdateImageIndexes(benchmark::State& state) {
    BenchFolder folder;
    tavrik::CTavrikDoc doc(tavrik::SettingsPath());
    doc.NewDocument();
    FillChannels(doc);
    for (auto _ : state) {
        doc.UpdateImageIndexes();
        benchmark::DoNotOptimize(doc.Image().data());
    }
}
BENCHMARK(BM_UpdateImageIndexes);

void BM_ChannelTableCells(benchmark::State& state) {
    BenchFolder folder;
    tavrik::CTavrikDoc doc(tavrik::SettingsPath());
    doc.NewDocument();
    FillChannels(doc);
    for (auto _ : state) {
        // The switch is read at every row fill, as the table does.
        for (int n = 1; n <= tavrik::kChannelCount; ++n) {
            tavrik::ChannelCells cells = tavrik::GetChannelCells(
                doc.Image(), n, tavrik::ReadNameSwitch(tavrik::SettingsPath()));
            benchmark::DoNotOptimize(cells);
        }
    }
    state.SetItemsProcessed(state.iterations() * tavrik::kChannelCount);
}
BENCHMARK(BM_ChannelTableCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
