// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a data file, and feeds them as text to the frequency codecs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tavrik::fuzzing::ScratchFolder folder;
    const std::string path = folder.File("in.8Q");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // No settings file: the limits are the 100 to 520 MHz of an unknown model.
    tavrik::CTavrikDoc doc;
    doc.NewDocument();
    const tavrik::ImageBytes before = doc.Image();
    std::string error;
    if (doc.Load(path, &error) == tavrik::CTavrikDoc::LoadResult::Ok) {
        for (int n = 1; n <= tavrik::kChannelCount; ++n) {
            (void)doc.Image().GetTransmitText(n);
            (void)tavrik::DecodeName(doc.Image().GetName(n).data());
            (void)tavrik::ToneName(doc.Image().GetToneCode(n, true));
        }
        doc.UpdateImageIndexes();
    } else if (doc.Image() != before) {
        std::abort();  // a refused file must leave the document alone
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tavrik::Limits limits{13600000, 47999500, 17400000, 40000000};
    uint8_t field[4];
    tavrik::TextToBcd(text, true, limits, field);
    tavrik::TextToBcd(text, false, limits, field);
    (void)tavrik::BcdToText(field);
    (void)tavrik::SnapFrequency(tavrik::ParseFrequency(text), limits);
    (void)doc.Image().CheckFrequency(text);
    (void)tavrik::EncodeName(text);
    return 0;
}
