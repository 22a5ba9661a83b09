// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "version.h"

namespace sim {
namespace {

// Turns the command line into an Options record, including the faults the virtual radio is to
// inject. ParseOptions walks the arguments once from left to right, writes each setting straight
// into the caller's record, and stops at the first wrong one through Usage, which prints the
// problem and the help text and supplies the exit status. Plain counts go through ParseCounts, and
// block faults through FaultSet::Add, which keeps an address with its remaining tries. Settings
// read before a wrong option stay in the record, so it is complete only when the result is -1.
const char kUsage[] =
    "usage: tavrik-sim [options]    (--help, --version)\n"
    "A virtual radio on a pseudo-terminal; prints the device path on the first line.\n"
    "  --load FILE          radio memory from a .8Q file (image offsets 0..2047)\n"
    "  --save FILE          write the memory as a .8Q file at the end of each session\n"
    "  --once               exit after the first session has ended\n"
    "  --no-pacing          answer at once instead of at 9600 bit/s\n"
    "  --no-ack-reply       send nothing after the PC's acknowledge\n"
    "  --log FILE           one line per event (wake, ident, read, write, end)\n"
    "  --ignore-wakeups N   leave the first N program commands unanswered\n"
    "  --ident wrong|none|long\n"
    "                       ident reply with one 'N', none at all, or one that runs on\n"
    "  --drop-block ADDR[:N]  no answer to reading ADDR (the first N tries, or every try)\n"
    "  --short-block ADDR[:N] a 10-byte answer to reading ADDR\n"
    "  --bad-header ADDR[:N]  a full answer to reading ADDR with another address in it\n"
    "  --no-ack ADDR[:N]      no acknowledge for writing ADDR\n"
    "  --corrupt-store ADDR[:VALUE]\n"
    "                       acknowledge the block written over byte ADDR but keep\n"
    "                       VALUE there (default: the written byte inverted)\n"
    "  --silent-after K     stop answering after K blocks\n"
    "  --byte-gap MS[:N]    a slow radio: the bytes of its answers come MS ms apart\n"
    "                       (of the first N answers only, when N is given)\n"
    "  --hang-up-before-end acknowledge the last block written, then take no more bytes\n"
    "                       and hang up, as a cable pulled before the end command\n"
    "  --hang-up-at-end     on the end command of a session that wrote blocks, keep\n"
    "                       nothing of them and hang up at once, as a cable pulled while\n"
    "                       the end command was on its way (a read still ends normally)\n"
    "  --link PATH          also make PATH a symbolic link to the device (PATH must not\n"
    "                       exist); removed at exit, as a cable plugged in and pulled\n";

// "N" or "N:M" with N (and M) from 0 to max, digits only.
bool ParseCounts(const std::string& text, long max, long* first, long* second) {
    // For "20:3" this gives 20 and 3. For "20" *second is not touched, so the caller's default
    // stays in force. After a failure the outputs may already be overwritten.
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so it must be zero
    // beforehand. One reset serves both conversions, because an error in the first returns before
    // the second.
    errno = 0;
    *first = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0 || *first < 0 || *first > max) {
        return false;
    }
    // With a null second the colon is not consumed, and the last test then rejects "N:M".
    if (*end == ':' && second != nullptr) {
        const char* start = end + 1;
        *second = std::strtol(start, &end, 10);
        if (end == start || errno != 0 || *second < 0 || *second > max) {
            return false;
        }
    }
    // Anything left after the last number makes the whole text invalid, as in "20ms" or "20:3x".
    return *end == '\0';
}

// Returns the exit status so that a caller can report and leave in one statement. The text goes to
// stderr, whereas --help prints the same text to stdout.
int Usage(const char* problem) {
    std::fprintf(stderr, "tavrik-sim: %s\n%s", problem, kUsage);
    return 2;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options* options) {
    // The program name is skipped, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the argument after the current option and moves i past it, so the loop does not
        // take it for an option. When there is none, i stays put, the branch condition fails, and
        // the chain runs down to the "incomplete option" message. The reference a still names the
        // option after i has moved.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("tavrik-sim %s\n", TAVRIK_VERSION);
            return 0;
        } else if (a == "--once") {
            options->once = true;
        } else if (a == "--no-pacing") {
            options->pacing = false;
        } else if (a == "--no-ack-reply") {
            options->ackReply = false;
        } else if (a == "--hang-up-before-end") {
            options->hangUpBeforeEnd = true;
        } else if (a == "--hang-up-at-end") {
            options->hangUpAtEnd = true;
        } else if (a == "--byte-gap" && value(&v)) {
            // "20:3" slows the first three answers by 20 ms a byte. With "20" alone slowAnswers
            // keeps its -1, which means all answers.
            if (!ParseCounts(v, 100000, &options->byteGapMs, &options->slowAnswers)) {
                return Usage("--byte-gap takes MS or MS:N");
            }
        } else if (a == "--load" && value(&options->load)) {
        } else if (a == "--save" && value(&options->save)) {
        } else if (a == "--log" && value(&options->log)) {
        } else if (a == "--link" && value(&options->link)) {
            // An empty link is the default for "no --link given", so an empty argument could not
            // be told from it.
            if (options->link.empty()) {
                return Usage("--link takes a path");
            }
        } else if (a == "--ignore-wakeups" && value(&v)) {
            options->ignoreWakeups = std::atoi(v.c_str());
        } else if (a == "--silent-after" && value(&v)) {
            // Zero is a meaningful value here: the radio is then silent from the start and does
            // not even answer the program command.
            options->silentAfter = std::atol(v.c_str());
        } else if (a == "--ident" && value(&v)) {
            // "good" is the default value and is accepted too, so it can be given explicitly.
            if (v != "wrong" && v != "none" && v != "long" && v != "good") {
                return Usage("--ident takes wrong, none or long");
            }
            options->ident = v;
        } else if (a == "--drop-block" && value(&v)) {
            // "0x40:2" makes the first two reads of 0x40 fail, and "0x40" alone makes every one
            // fail. Giving the same address again replaces its count.
            if (!options->dropBlock.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--short-block" && value(&v)) {
            if (!options->shortBlock.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--bad-header" && value(&v)) {
            if (!options->badHeader.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--no-ack" && value(&v)) {
            if (!options->noAck.Add(v)) {
                return Usage("bad address");
            }
        } else if (a == "--corrupt-store" && value(&v)) {
            char* end = nullptr;
            errno = 0;
            // Base 0 accepts both decimal and 0x notation. "0x123:0x55" becomes address 291 with
            // the value 85.
            const long address = std::strtol(v.c_str(), &end, 0);
            // -1 survives when no value is given and tells AnswerWrite to store the written byte
            // inverted.
            long stored = -1;
            if (end != v.c_str() && errno == 0 && *end == ':') {
                const char* start = end + 1;
                stored = std::strtol(start, &end, 0);
                if (end == start || stored < 0 || stored > 0xFF) {
                    // A null end marks a bad value. The test below must therefore look for null
                    // first, before it reads *end.
                    end = nullptr;
                }
            }
            if (end == nullptr || end == v.c_str() || *end != '\0' || errno != 0 || address < 0 ||
                address >= kRadioBytes) {
                return Usage("--corrupt-store takes ADDR[:VALUE], ADDR below 0x800");
            }
            // The key is the address of a single byte, not of a block as in the other faults. A
            // repeated address keeps the last value.
            options->corruptStore[static_cast<int>(address)] = static_cast<int>(stored);
        } else {
            return Usage(("unknown or incomplete option " + a).c_str());
        }
    }

    return -1;
}

}  // namespace sim
