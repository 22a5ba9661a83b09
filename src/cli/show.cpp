// tavrik-cli show: prints the contents of a data file as readable tables.
#include <cstdio>
#include <string>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

constexpr int kPresets = 15;

std::string Tone(const CTavrikDoc& doc, int index, bool receive) {
    const int code = doc.GetToneCode(index, receive);
    return code == 0 ? "off" : std::string(ToneName(code));
}

const char* OnOff(int on) {
    return on ? "on" : "off";
}

// A list position with its English name from the shipped language file, e.g. "1 (Auto)".
std::string Named(const char* section, int position) {
    const std::vector<std::string> names =
        profile::ReadList(section, 30, ProgramFolder() + "/english.lang");
    std::string text = std::to_string(position);
    if (position >= 0 && position < static_cast<int>(names.size())) {
        text += " (" + names[position] + ")";
    }
    return text;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

void PrintModel(const CTavrikDoc& doc) {
    const int model = doc.FindModel();
    const std::vector<std::string> names = ReadFrequencyRangeTexts(doc.SettingsPath());
    const std::string name = model < static_cast<int>(names.size()) ? names[model] : "";
    std::printf("Model             %d%s%s\n", model, name.empty() ? "" : "  ", name.c_str());
    std::printf("Frequency limits  %s to %s MHz\n", doc.GetLimitText(0).c_str(),
                doc.GetLimitText(1).c_str());
    if (doc.m_nGapLow != 0 || doc.m_nGapHigh != 0) {
        std::printf("Gap between bands %s to %s MHz\n", FormatFrequency(doc.m_nGapLow).c_str(),
                    FormatFrequency(doc.m_nGapHigh).c_str());
    }
}

void PrintOptions(const CTavrikDoc& doc) {
    std::printf("\nOptions\n");
    std::printf("  Squelch level      %d\n", doc.GetSquelch());
    std::printf("  VOX level          %d\n", doc.GetVox());
    if (doc.GetTxLimit() == 0) {
        std::printf("  TX time limit      off\n");
    } else {
        std::printf("  TX time limit      %d s\n", 30 * doc.GetTxLimit());
    }
    std::printf("  Channel flag       %s\n", Named("ChannelFlag", doc.GetChannelFlag()).c_str());
    std::printf("  Channel display    %s\n", Named("ShowChannel", doc.GetShowChannel()).c_str());
    std::printf("  Busy lock          %s\n", OnOff(doc.GetBusyLock()));
    std::printf("  Key beep           %s\n", OnOff(doc.GetKeyBeep()));
    std::printf("  Power save         %s\n", OnOff(doc.GetPowerSave()));
    std::printf("  Back light         %s\n", Named("BackLight", doc.GetBackLight()).c_str());
    std::printf("  Scan mode          %s\n", Named("ScanMode", doc.GetScanMode()).c_str());
    std::printf("  Priority scan      %s\n", OnOff(doc.GetPriorityScan()));
    if (doc.GetPriorityChannel() == 0) {
        std::printf("  Priority channel   off\n");
    } else {
        std::printf("  Priority channel   %d\n", doc.GetPriorityChannel());
    }
}

void PrintRecord(const CTavrikDoc& doc, int index, const std::string& label, bool vfo) {
    const std::string rx = doc.GetFreqText(index, true);
    if (rx.empty()) {
        std::printf("%-4s  -\n", label.c_str());
        return;
    }
    const bool receiveOnly = doc.IsTxBlank(index);
    const std::string last =
        vfo ? Named("Step", doc.GetStep(index)) : DecodeName(doc.GetName(index).data());
    char line[160];
    std::snprintf(
        line, sizeof line, "%-4s  %-10s %-10s %-7s %-7s %-9s %-5s %s", label.c_str(), rx.c_str(),
        OrDash(doc.GetTransmitText(index)).c_str(), Tone(doc, index, true).c_str(),
        receiveOnly ? "-" : Tone(doc, index, false).c_str(), doc.GetWide(index) ? "wide" : "narrow",
        doc.GetHighPower(index) ? "high" : "low", last.c_str());
    std::string text = line;
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", text.c_str());
}

void PrintVfos(const CTavrikDoc& doc) {
    std::printf("\nVFO   %-10s %-10s %-7s %-7s %-9s %-5s %s\n", "Receive", "Transmit", "Decode",
                "Encode", "Bandwidth", "Power", "Step");
    PrintRecord(doc, kVfoA, "A", true);
    PrintRecord(doc, kVfoB, "B", true);
}

void PrintChannels(const CTavrikDoc& doc) {
    std::printf("\nCh    %-10s %-10s %-7s %-7s %-9s %-5s %s\n", "Receive", "Transmit", "Decode",
                "Encode", "Bandwidth", "Power", "Name");
    int programmed = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (!doc.IsRxEmpty(n)) {
            PrintRecord(doc, n, std::to_string(n), false);
            ++programmed;
        }
    }
    std::printf("(%d of %d channels programmed)\n", programmed, kChannelCount);
}

void PrintFm(const CTavrikDoc& doc) {
    std::printf("\nFM radio          %s\n", OrDash(FmListText(doc.GetWordBE(1996, 1))).c_str());
    std::printf("Preset  Frequency\n");
    for (int k = 1; k <= kPresets; ++k) {
        std::printf("%6d  %s\n", k, OrDash(FmListText(doc.GetWordBE(2016, k))).c_str());
    }
}

int RunShow(std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(args.empty() ? "show: no data file given" : "show: give exactly one data file",
                    2);
    }
    CTavrikDoc doc(SettingsPath());
    std::string error;
    if (doc.Load(args[0], &error) != CTavrikDoc::LoadResult::Ok) {
        return Fail(error);
    }
    std::printf("File              %s\n", args[0].c_str());
    PrintModel(doc);
    PrintOptions(doc);
    PrintVfos(doc);
    PrintChannels(doc);
    PrintFm(doc);
    return 0;
}

const bool registered = RegisterCommand({
    "show",
    "print the contents of a data file",
    "usage: tavrik-cli show FILE.8Q\n\n"
    "Prints the model and its frequency limits, the options, both VFOs, every\n"
    "programmed channel and the FM radio frequency and presets of a data file.\n"
    "The model table is read from setting.ini.\n",
    RunShow,
});

}  // namespace
}  // namespace tavrik::cli
