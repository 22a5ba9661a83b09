// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and writes arbitrary INI bytes. Every text handed out must be valid UTF-8 within
// its capacity, and a write may change only the line of its key (or add lines).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/profile.h"
#include "i18n/text_encoding.h"
#include "scratch_folder.h"

namespace {

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ini_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrik::profile;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const tavrik::fuzzing::ScratchFolder folder;
    const std::string path = folder.File("in.ini");
    WriteBytes(path, input);

    for (int capacity : {0, 1, 2, 3, 8, 30, 1000}) {
        for (const char* key : {"com", "language", "disp", "0", "IDS_PROMPT", ""}) {
            for (const char* section : {"setup", "Face", "String", "ChannelFlag", ""}) {
                std::string out;
                int n = ReadString(section, key, "Not Found", &out, capacity, path);
                Check(n == static_cast<int>(out.size()), "count");
                Check(tavrik::IsValidUtf8(out), "utf-8");
                Check(capacity > 0 || n == 0, "capacity");
            }
        }
    }
    (void)ReadInt("setup", "com", 1, path);
    (void)ReadList("ChannelFlag", 30, path);
    (void)ReadList("ModelInfo", 32, path, "data", 16);
    (void)SectionNames(path);
    (void)KeyNames("setup", path);

    const std::string copy = folder.File("copy.ini");
    WriteBytes(copy, input);
    if (!WriteString("setup", "com", "7", copy)) {
        Check(ReadBytes(copy) == input, "refused write");  // a refused write leaves the file alone
        return 0;
    }
    const std::string output = ReadBytes(copy);
    // The edit is one contiguous change inside a single line (or an insertion between
    // lines): everything before and after it is kept byte for byte.
    size_t prefix = 0;
    while (prefix < input.size() && prefix < output.size() && input[prefix] == output[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < input.size() - prefix && suffix < output.size() - prefix &&
           input[input.size() - 1 - suffix] == output[output.size() - 1 - suffix]) {
        ++suffix;
    }
    std::string_view removed =
        std::string_view(input).substr(prefix, input.size() - prefix - suffix);
    Check(removed.find_first_of("\r\n") == std::string_view::npos, "other lines");
    // Key names match without regard to case: the write keeps the file's spelling ("COM=7").
    Check(LowerAscii(output).find("com=7") != std::string::npos, "written line");
    Check(ReadInt("setup", "com", 0, copy) == 7 ||
              tavrik::IsValidUtf8(input) != tavrik::IsValidUtf8(output),
          "read back");
    return 0;
}
