// SPDX-License-Identifier: GPL-3.0-or-later
// The byte trace: a file and the window's in-memory trace give the same text for the same
// records, lines break where they must, and a trace file that cannot be created says why.
#include "link/trace_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "link_harness.h"

namespace tavrik {
namespace {

using testing::TempDir;

// The text without the time stamps (the first 8 columns of every line), which two logs
// opened a moment apart may round differently.
std::string WithoutTimes(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        out += (line.size() > 8 ? line.substr(8) : line) + "\n";
    }
    return out;
}

// What a short session writes: a note, a command, an answer in pieces, a line of more than
// 24 bytes and a note in the middle of a line.
void RecordSession(TraceLog& trace) {
    trace.Note("open /dev/pts/9 at 9600");
    const uint8_t command[] = {0x05, 'P', 'R', 'O', 'G', 'R', 'A', 'M'};
    trace.Sent(command, 8);
    const uint8_t ack = 0x06;
    trace.Received(&ack, 1);
    std::vector<uint8_t> block(30);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(0xF0 + i);
    }
    trace.Received(block.data(), 10);
    trace.Received(block.data() + 10, 20);
    trace.Sent(&ack, 1);
    trace.Note("close /dev/pts/9");
    trace.Sent(&ack, 1);
}

constexpr const char* kSessionText =
    " --   open /dev/pts/9 at 9600\n"
    " PC>  05 50 52 4F 47 52 41 4D\n"
    " RAD< 06 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF 00 01 02 03 04 05 06\n"
    " RAD< 07 08 09 0A 0B 0C 0D\n"
    " PC>  06\n"
    " --   close /dev/pts/9\n"
    " PC>  06\n";

TEST(TraceLogTest, MemoryAndFileGiveTheSameText) {
    TempDir dir;
    TraceLog file;
    ASSERT_TRUE(file.Open(dir / "trace.txt"));
    RecordSession(file);
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(WithoutTimes(testing::ReadFile(dir / "trace.txt")), kSessionText);

    TraceLog memory;
    ASSERT_TRUE(memory.OpenInMemory());
    RecordSession(memory);
    // While it records, the line being gathered is shown ended; the recording goes on.
    EXPECT_EQ(WithoutTimes(memory.Contents()), kSessionText);
    memory.Received(reinterpret_cast<const uint8_t*>("\x06"), 1);
    ASSERT_TRUE(memory.Finish());
    const std::string closed = memory.Contents();
    EXPECT_EQ(WithoutTimes(closed), std::string(kSessionText) + " RAD< 06\n");
    // Every line starts with its time stamp, seconds to the millisecond.
    EXPECT_EQ(closed.substr(4, 1), ".");

    // The next recording starts empty.
    ASSERT_TRUE(memory.OpenInMemory());
    EXPECT_EQ(memory.Contents(), "");
}

TEST(TraceLogTest, ATraceFileThatCannotBeCreatedSaysWhy) {
    TempDir dir;
    TraceLog trace;
    const std::string path = dir / "missing/trace.txt";
    const Status opened = trace.Open(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, ErrorCode::NotFound);
    EXPECT_EQ(opened.error().key, "IDS_ERR_FILE_CREATE");
    EXPECT_EQ(opened.error().details,
              (std::vector<std::string>{path, "No such file or directory"}));
    EXPECT_FALSE(trace.IsOpen());
}

}  // namespace
}  // namespace tavrik
