// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual radio's settings: what the command line asks of it, the faults it injects,
// and the facts of the radio it plays.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace sim {

using Clock = std::chrono::steady_clock;

constexpr int kRadioBytes = 2048;
constexpr int kHeaderSize = 48;
constexpr int kImageSize = 4096;
constexpr char kHeaderText[] = "VKL-8Q Radio Program data v1.11";
constexpr uint8_t kProgramCommand[8] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
// At 9600 bit/s with start and stop bit a byte takes 1/960 s.
constexpr auto kByteTime = std::chrono::nanoseconds(1000000000LL / 960);

// Per-address faults: remaining count, or -1 for every try.
class FaultSet {
  public:
    bool Add(const std::string& option) {
        char* end = nullptr;
        const long address = std::strtol(option.c_str(), &end, 0);
        if (end == option.c_str()) {
            return false;
        }
        long count = -1;
        if (*end == ':') {
            count = std::strtol(end + 1, &end, 10);
        }
        if (*end != '\0') {
            return false;
        }
        m_faults[static_cast<int>(address)] = static_cast<int>(count);
        return true;
    }
    bool Hit(int address) {
        auto it = m_faults.find(address);
        if (it == m_faults.end() || it->second == 0) {
            return false;
        }
        if (it->second > 0) {
            --it->second;
        }
        return true;
    }

  private:
    std::map<int, int> m_faults;
};

struct Options {
    std::string load, save, log;
    bool once = false;
    bool pacing = true;
    bool ackReply = true;
    int ignoreWakeups = 0;
    std::string ident = "good";
    FaultSet dropBlock, shortBlock, badHeader, noAck;
    long silentAfter = -1;
    long byteGapMs = 0;
    long slowAnswers = -1;  // how many answers have the gap; -1: all
    bool hangUpBeforeEnd = false;
    bool hangUpAtEnd = false;
    // Bytes that a write acknowledges but stores wrongly: address -> value kept, or -1 for
    // the written byte inverted.
    std::map<int, int> corruptStore;
    std::string link;
};

// Reads the command line into *options. Returns -1 to go on, or the exit status: 0 after
// --help or --version, 2 (with the usage on stderr) for a wrong option.
int ParseOptions(int argc, char** argv, Options* options);

}  // namespace sim
