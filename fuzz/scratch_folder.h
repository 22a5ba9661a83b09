// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder under $TMPDIR (or /tmp) for one fuzz input, removed with everything in it
// when it goes out of scope, so a long run leaves nothing behind.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavrik::fuzzing {

inline std::string TempRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = TempRoot() + "/tavrik-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // nowhere to work: a broken set-up, not a finding
        }
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

}  // namespace tavrik::fuzzing
