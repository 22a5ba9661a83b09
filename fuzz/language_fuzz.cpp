// SPDX-License-Identifier: GPL-3.0-or-later
// Looks texts up in a language file of arbitrary bytes. Every text handed out must be valid
// UTF-8 within the lookup's capacity, the two forms of the lookup must agree, and a lookup
// inside a read snapshot must give what a lookup from the disk gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/text_encoding.h"
#include "scratch_folder.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "language_fuzz: %s\n", what);
        std::abort();
    }
}

// Capacity - 1 bytes of the file's own encoding; a byte of a GBK file that stands for no
// character is handed out as U+FFFD, three bytes of UTF-8.
constexpr size_t HandedOut(int capacity) {
    return static_cast<size_t>(capacity - 1) * 3;
}
constexpr size_t kMaxKeys = 24;
constexpr std::string_view kAbsent =
    "\x01"
    "absent";

std::vector<std::string> KeysToTry(const std::string& path) {
    std::vector<std::string> keys = {"IDS_PROMPT", "ids_prompt", "", " IDS_PROMPT ", "Not Found"};
    for (const std::string& key : tavrik::profile::KeyNames("String", path)) {
        if (keys.size() >= kMaxKeys) {
            break;
        }
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tavrik::fuzzing::ScratchFolder folder;
    const std::string path = folder.File("fuzz.lang");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tavrik::SetLanguagePath(path);

    const std::vector<std::string> keys = KeysToTry(path);
    std::vector<std::string> plain;
    for (const std::string& key : keys) {
        const std::string text = tavrik::LookupText(key);
        const std::string withDefault = tavrik::LookupText(key, kAbsent);
        Check(tavrik::IsValidUtf8(text) && text.size() <= HandedOut(1000), "text");
        if (withDefault == kAbsent) {
            Check(text == "Not Found" || text.empty() || text == kAbsent, "fallback");
        } else {
            Check(withDefault == text, "two forms");
        }
        // Placeholders are filled from the arguments only, never from a replacement.
        const std::string formatted = tavrik::FormatText(text, {"%2", "%1"});
        Check(tavrik::IsValidUtf8(formatted), "format");
        plain.push_back(text);
    }
    {
        const tavrik::profile::ReadSnapshot snapshot;
        for (size_t i = 0; i < keys.size(); ++i) {
            Check(tavrik::LookupText(keys[i]) == plain[i], "snapshot");
        }
        for (const char* section :
             {"ChannelFlag", "ScanMode", "BackLight", "ShowChannel", "Step"}) {
            for (const std::string& item : tavrik::profile::ReadList(section, 30, path)) {
                Check(!item.empty() && item.size() <= HandedOut(30) && tavrik::IsValidUtf8(item),
                      "list item");
            }
        }
        std::string name;
        tavrik::profile::ReadString("Face", "disp", "-----", &name, 100, path);
        Check(tavrik::IsValidUtf8(name), "display name");
    }
    tavrik::SetLanguagePath({});
    return 0;
}
