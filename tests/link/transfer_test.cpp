// SPDX-License-Identifier: GPL-3.0-or-later
// TransferWorker and TransferRunner against the virtual radio: whole reads and writes,
// every injected fault ending in its status, the port search, and cancel in each phase.
#include "link/transfer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "i18n/profile.h"
#include "link/serial_port.h"
#include "link/trace_log.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using namespace std::chrono;
using testing::CountLog;
using testing::Sim;
using testing::TempDir;

constexpr int kSettle = 60000;  // generous bound for a whole transfer

class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        radio = testing::RandomBytes(2048, 7);
        testing::WriteFile(dir / "radio.8Q", testing::DataFile(radio));
        image.assign(4096, 0xA5);
        ASSERT_TRUE(trace.Open(dir / "trace.txt"));
        port.SetTrace(&trace);
    }

    // Starts the radio with extra options on port 1 and points setting.ini at it.
    void StartSim(std::vector<std::string> options, int com = 1, const std::string& search = "0") {
        std::vector<std::string> args = {"--no-pacing",   "--load", dir / "radio.8Q", "--log",
                                         dir / "sim.log", "--save", dir / "saved.8Q"};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<Sim>(args);
        ASSERT_FALSE(sim->device().empty());
        settings = testing::WriteSettings(dir, com, search, {{1, sim->device()}});
    }

    void Fill(bool isRead) {
        state.port = &port;
        port.SetSettingsPath(settings);
        state.settingsPath = settings;
        state.isRead = isRead ? 1 : 0;
        state.image = image.data();
    }

    // Runs the worker to its end on a thread of its own; false if it did not end in time.
    bool Run(bool isRead) {
        Fill(isRead);
        if (!runner.Start(state)) {
            return false;
        }
        const bool ended = WaitFor([&] { return state.finished.load() != 0; }, kSettle);
        runner.Join();
        return ended;
    }

    template <typename Pred>
    static bool WaitFor(Pred pred, int timeoutMs) {
        const auto end = steady_clock::now() + milliseconds(timeoutMs);
        while (!pred()) {
            if (steady_clock::now() >= end) {
                return false;
            }
            poll(nullptr, 0, 5);
        }
        return true;
    }

    // Waits until pred holds, checking it again whenever a file in the test's folder is
    // written or renamed into place, at most timeoutMs: the radio writes its log line and
    // its saved file only after the PC's last byte, so a test that has seen its transfer end
    // may still be ahead of them.
    template <typename Pred>
    bool WaitForFiles(Pred pred, int timeoutMs) {
        const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd < 0 || inotify_add_watch(fd, dir.path().c_str(),
                                        IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
            if (fd >= 0) {
                close(fd);
            }
            return pred();
        }
        const auto end = steady_clock::now() + milliseconds(timeoutMs);
        bool held = pred();
        while (!held) {
            const auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
            if (left <= 0) {
                break;
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) > 0) {
                char events[4096];
                while (read(fd, events, sizeof events) > 0) {
                }
            }
            held = pred();
        }
        close(fd);
        return held;
    }

    std::vector<uint8_t> Sent() { return testing::TraceBytes(dir / "trace.txt", "PC>"); }
    std::string SimLog() { return dir / "sim.log"; }
    std::vector<uint8_t> SavedRadio() {
        const std::string bytes = testing::ReadFile(dir / "saved.8Q");
        return std::vector<uint8_t>(bytes.begin() + 48, bytes.begin() + 48 + 2048);
    }
    bool SameRadioArea() const { return std::equal(radio.begin(), radio.end(), image.begin()); }

    TempDir dir;
    std::vector<uint8_t> radio;
    std::vector<uint8_t> image;
    std::unique_ptr<Sim> sim;
    std::string settings;
    SerialPort port;
    TraceLog trace;
    TransferState state;
    TransferRunner runner;
};

TEST_F(TransferTest, ReadBringsTheRadiosBytesAndKeepsTheRest) {
    StartSim({});
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_EQ(state.progress.load(), 100);
    EXPECT_EQ(state.failedAddress.load(), -1);
    EXPECT_TRUE(SameRadioArea());
    EXPECT_TRUE(
        std::all_of(image.begin() + 0x800, image.end(), [](uint8_t b) { return b == 0xA5; }));
    EXPECT_EQ(CountLog(SimLog(), "read 0x"), 128);
    EXPECT_EQ(CountLog(SimLog(), "end"), 1);

    // The requests, in order, ending with the one for 0x07F0 and the end command.
    const std::vector<uint8_t> sent = Sent();
    const std::vector<uint8_t> tail = {0x52, 0x07, 0xF0, 0x10, 0x06, 0x62};
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), sent.end() - tail.size()));
}

TEST_F(TransferTest, WriteSendsExactlyTheFirst2048Bytes) {
    StartSim({});
    image = testing::RandomBytes(4096, 11);
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(state.status.load(), TS_WRITE_DONE);
    EXPECT_EQ(state.progress.load(), 100);
    EXPECT_EQ(SavedRadio(), std::vector<uint8_t>(image.begin(), image.begin() + 2048));

    // Wake-up, ident request, acknowledge, 128 blocks of 20 bytes, end: nothing else.
    const std::vector<uint8_t> sent = Sent();
    ASSERT_EQ(sent.size(), 8u + 1 + 1 + 128 * 20 + 1);
    for (int k = 0; k < 128; ++k) {
        const uint8_t* block = sent.data() + 10 + 20 * k;
        const int a = 16 * k;
        ASSERT_EQ(block[0], 0x57);
        ASSERT_EQ((block[1] << 8) | block[2], a);
        ASSERT_EQ(block[3], 0x10);
        ASSERT_EQ(std::memcmp(block + 4, image.data() + a, 16), 0) << "block " << a;
    }
    EXPECT_EQ(sent.back(), 0x62);
}

struct FaultCase {
    const char* name;
    bool isRead;
    std::vector<std::string> options;
    int status;
    int failedAddress;
    // Data blocks that went out, the failed one included; a read never counts any.
    int blocksSent = 0;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class TransferFaults : public TransferTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TransferFaults, EndInTheirStatus) {
    const FaultCase& c = GetParam();
    StartSim(c.options);
    ASSERT_TRUE(Run(c.isRead));
    EXPECT_EQ(state.status.load(), c.status);
    EXPECT_EQ(state.failedAddress.load(), c.failedAddress);
    EXPECT_EQ(state.blocksSent.load(), c.blocksSent);
    const bool done = c.status == TS_READ_DONE || c.status == TS_WRITE_DONE;
    if (done) {
        // The radio's end of the session: its log line, and for a write the saved memory.
        ASSERT_TRUE(WaitForFiles(
            [&] {
                return CountLog(SimLog(), "end") >= 1 &&
                       (c.isRead || std::filesystem::exists(dir / "saved.8Q"));
            },
            kSettle));
    }
    if (c.status == TS_READ_DONE) {
        EXPECT_TRUE(SameRadioArea()) << "a recovered block must hold the radio's bytes";
    }
    if (c.status == TS_WRITE_DONE) {
        EXPECT_EQ(SavedRadio(), std::vector<uint8_t>(image.begin(), image.begin() + 2048));
    }
    // After a failure the PC sends nothing more, in particular no end command.
    EXPECT_EQ(CountLog(SimLog(), "end"), done ? 1 : 0);
    if (!done) {
        EXPECT_NE(Sent().back(), 0x62);
        // The reason handed over with the failure can be shown in either language.
        EXPECT_EQ(testing::ShippedText(state.error.key, "english.lang"), state.error.english);
        EXPECT_FALSE(testing::ShippedText(state.error.key, "chinese.lang").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radio, TransferFaults,
    ::testing::Values(
        FaultCase{"WakeUpOnThirdAttempt", true, {"--ignore-wakeups", "2"}, TS_READ_DONE, -1},
        FaultCase{"NoWakeUp", true, {"--ignore-wakeups", "10"}, TS_PORT_ERROR, -1},
        FaultCase{"WrongIdent", true, {"--ident", "wrong"}, TS_TYPE_ERROR, -1},
        FaultCase{"NoIdent", false, {"--ident", "none"}, TS_TYPE_ERROR, -1},
        // The reply runs on with something shaped like block 0: it must not be taken for it.
        FaultCase{"LongIdentRead", true, {"--ident", "long"}, TS_READ_DONE, -1},
        FaultCase{"LongIdentWrite", false, {"--ident", "long"}, TS_WRITE_DONE, -1, 128},
        FaultCase{"DroppedBlock", true, {"--drop-block", "0x0100"}, TS_READ_FAILED, 0x100},
        FaultCase{"ShortBlock", true, {"--short-block", "0x07F0"}, TS_READ_FAILED, 0x7F0},
        FaultCase{"BadHeaderEveryTry", true, {"--bad-header", "0x0230"}, TS_READ_FAILED, 0x230},
        FaultCase{"DroppedTwice", true, {"--drop-block", "0x0100:2"}, TS_READ_DONE, -1},
        FaultCase{"ShortTwice", true, {"--short-block", "0x0000:2"}, TS_READ_DONE, -1},
        FaultCase{"BadHeaderOnce", true, {"--bad-header", "0x0230:1"}, TS_READ_DONE, -1},
        FaultCase{"RadioFallsSilentReading", true, {"--silent-after", "5"}, TS_READ_FAILED, 0x50},
        // Block 0x0200 is the 33rd: it went out three times and counts once.
        FaultCase{"NoAck", false, {"--no-ack", "0x0200"}, TS_WRITE_FAILED, 0x200, 33},
        FaultCase{"NoAckTwice", false, {"--no-ack", "0x0200:2"}, TS_WRITE_DONE, -1, 128},
        FaultCase{
            "RadioFallsSilentWriting", false, {"--silent-after", "3"}, TS_WRITE_FAILED, 0x30, 4},
        // A slow radio: 10 ms between the bytes of an answer, here the ident reply that runs
        // on with something shaped like block 0 and (reading) the first blocks.
        FaultCase{
            "SlowAnswersRead", true, {"--byte-gap", "10:12", "--ident", "long"}, TS_READ_DONE, -1},
        FaultCase{"SlowAnswersWrite",
                  false,
                  {"--byte-gap", "10", "--ident", "long"},
                  TS_WRITE_DONE,
                  -1,
                  128},
        // Every block acknowledged, then the cable is gone: the radio never got the end
        // command that makes it keep the data.
        FaultCase{"HangUpBeforeEnd",
                  false,
                  {"--hang-up-before-end"},
                  TS_WRITE_FAILED,
                  kEndCommandAddress,
                  128}),
    [](const auto& info) { return std::string(info.param.name); });

// The cable goes while the end command is on its way: every block was acknowledged and the
// end command left the PC, but the radio keeps nothing, so the write must not come out as
// done. The backup read before it ends normally on the same radio.
TEST_F(TransferTest, HangUpRightAfterTheEndCommandIsAFailedWrite) {
    StartSim({"--hang-up-at-end"});
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_TRUE(SameRadioArea());

    image = testing::RandomBytes(4096, 17);
    state.verify = 1;  // a read-back is not even tried
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(state.status.load(), TS_WRITE_FAILED);
    EXPECT_EQ(state.failedAddress.load(), kEndCommandAddress);
    EXPECT_EQ(state.blocksSent.load(), kBlockCount);
    EXPECT_EQ(state.verifying.load(), 0);
    EXPECT_EQ(state.error.key, "IDS_ERR_LINK_ENDHANGUP");
    EXPECT_EQ(testing::ShippedText(state.error.key, "english.lang"), state.error.english);
    EXPECT_EQ(Sent().back(), 0x62);

    // The radio is gone; what it saved is the read's session, not the write's.
    EXPECT_EQ(sim->Wait(kSettle), 0);
    EXPECT_EQ(CountLog(SimLog(), "write 0x"), kBlockCount);
    EXPECT_EQ(CountLog(SimLog(), "lost the end command"), 1);
    EXPECT_EQ(CountLog(SimLog(), "end"), 1);
    EXPECT_EQ(SavedRadio(), radio);
}

// Where the search found the radio, and what the worker makes of it. One state serves all
// rows, as a window keeps one: each start begins without the last run's port and blocks.
TEST_F(TransferTest, RadioFoundOnAnotherPort) {
    struct Case {
        const char* name;
        bool isRead;
        int confirmOtherPort;
        int saveFoundPort;
        bool radioOnConfiguredPort;
        int status;
        int answeredPort;
        int com;  // [setup] com afterwards; 1 is the configured port
        int blocksWritten;
    };
    const Case cases[] = {
        {"write as before", false, 0, 1, false, TS_WRITE_DONE, 2, 2, kBlockCount},
        {"write to a radio nobody picked", false, 1, 1, false, TS_OTHER_PORT, 2, 1, 0},
        {"read for the backup before a write", true, 0, 0, false, TS_READ_DONE, 2, 1, 0},
        {"confirmation is for writes only", true, 1, 1, false, TS_READ_DONE, 2, 2, 0},
        {"radio on the configured port", false, 1, 1, true, TS_WRITE_DONE, -1, 1, kBlockCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.reset();
        std::filesystem::remove(SimLog());
        StartSim({});
        const std::string missing = dir / "no-such-device";
        settings = testing::WriteSettings(
            dir, 1, "1",
            c.radioOnConfiguredPort ? std::map<int, std::string>{{1, sim->device()}}
                                    : std::map<int, std::string>{{1, missing}, {2, sim->device()}});
        port.Close();
        state.foundPort = -1;
        state.confirmOtherPort = c.confirmOtherPort;
        state.saveFoundPort = c.saveFoundPort;
        ASSERT_TRUE(Run(c.isRead));

        EXPECT_EQ(state.status.load(), c.status);
        EXPECT_EQ(state.answeredPort.load(), c.answeredPort);
        EXPECT_EQ(state.answeredDevice, c.answeredPort > 0 ? sim->device() : "");
        EXPECT_EQ(profile::ReadInt("setup", "com", 0, settings), c.com);
        EXPECT_EQ(state.blocksSent.load(), c.blocksWritten);
        EXPECT_EQ(CountLog(SimLog(), "write"), c.blocksWritten);
        if (c.status == TS_OTHER_PORT) {
            EXPECT_EQ(state.error.key, "IDS_ERR_LINK_OTHERPORT");
            EXPECT_EQ(state.error.code, ErrorCode::NotFound);
            EXPECT_EQ(state.error.details, (std::vector<std::string>{"COM1", "COM2"}));
            EXPECT_EQ(testing::ShippedText(state.error.key, "english.lang"), state.error.english);
            // Identified and let go: the radio leaves programming mode untouched.
            EXPECT_EQ(CountLog(SimLog(), "ident"), 1);
            EXPECT_TRUE(WaitForFiles([&] { return CountLog(SimLog(), "end") == 1; }, kSettle));
        }
    }
}

TEST_F(TransferTest, NoWakeUpWithSearchOffTakesTenAttemptsAndSavesNothing) {
    StartSim({"--ignore-wakeups", "1000"});
    const std::string before = testing::ReadFile(settings);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_PORT_ERROR);
    EXPECT_EQ(CountLog(SimLog(), "wake ignored"), 10);
    EXPECT_EQ(testing::ReadFile(settings), before);
}

TEST_F(TransferTest, SearchFindsTheRadioUnderItsPortNumberAndSavesIt) {
    StartSim({});
    // Configured COM2 is absent; the search tries COM1 (absent), COM2 again, then COM3.
    settings = testing::WriteSettings(dir, 2, "1", {{1, "/dev/tavrik-absent"}, {3, sim->device()}});
    Fill(true);
    int seenPort = -1, seenFound = -1;
    ASSERT_TRUE(runner.Start(state));
    ASSERT_TRUE(WaitFor(
        [&] {
            if (state.status.load() == TS_SEARCHING) {
                seenPort = state.progress.load();
                seenFound = std::max(seenFound, state.foundPort.load());
            }
            return state.finished.load() != 0;
        },
        kSettle));
    runner.Join();
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_EQ(seenPort, 3);
    EXPECT_EQ(seenFound, 3);
    EXPECT_EQ(state.foundPort.load(), -1);
    EXPECT_EQ(profile::ReadInt("setup", "com", 0, settings), 3);
    EXPECT_TRUE(SameRadioArea());
}

TEST_F(TransferTest, AnswerOnTheConfiguredPortLeavesTheSettingsAlone) {
    StartSim({}, 1, "1");
    const std::string before = testing::ReadFile(settings);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_EQ(state.foundPort.load(), -1);
    EXPECT_EQ(testing::ReadFile(settings), before);
}

TEST_F(TransferTest, FailedSearchEndsInPortErrorWithComUnchanged) {
    StartSim({});
    settings = testing::WriteSettings(dir, 2, "1", {});  // the radio is on no port at all
    const std::string before = testing::ReadFile(settings);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_PORT_ERROR);
    EXPECT_EQ(testing::ReadFile(settings), before);
}

TEST_F(TransferTest, FixedPortIsTheOnlyOneTriedAndNothingIsSaved) {
    StartSim({}, 1, "1");
    const std::string before = testing::ReadFile(settings);
    state.fixedPort = 2;  // absent, while the radio answers on COM1
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_PORT_ERROR);
    EXPECT_EQ(port.LastError().code, ErrorCode::NotFound);
    EXPECT_EQ(CountLog(SimLog(), "wake"), 0);

    state.fixedPort = 0;
    state.fixedDevice = sim->device();
    state.status = TS_IDLE;
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_TRUE(SameRadioArea());
    EXPECT_EQ(testing::ReadFile(settings), before);
}

// Cancel in each phase: the worker ends promptly and sends at most the byte in flight.
struct CancelCase {
    const char* name;
    std::vector<std::string> options;
    int com;
    const char* search;
    bool mapManyPorts;  // COM2..COM255 all lead to the (silent) radio, COM1 is absent
    int waitStatus;     // cancel once this status shows with at least minProgress,
    int minProgress;    // or (waitStatus 0) once minProgress bytes were sent
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class TransferCancel : public TransferTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(TransferCancel, EndsPromptlyAndSendsNothingMore) {
    const CancelCase& c = GetParam();
    StartSim(c.options, c.com, c.search);
    if (c.mapManyPorts) {
        std::map<int, std::string> ports;
        for (int n = 2; n <= 255; ++n) {
            ports[n] = sim->device();
        }
        settings = testing::WriteSettings(dir, c.com, c.search, ports);
    }
    Fill(true);
    ASSERT_TRUE(runner.Start(state));
    ASSERT_TRUE(WaitFor(
        [&] {
            if (c.waitStatus == 0) {
                return Sent().size() >= static_cast<size_t>(c.minProgress);
            }
            return state.status.load() == c.waitStatus && state.progress.load() >= c.minProgress;
        },
        kSettle));
    const int statusAtCancel = state.status.load();
    runner.Cancel();
    const size_t sentAtCancel = Sent().size();
    const auto start = steady_clock::now();
    runner.Join();
    EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(state.finished.load(), 1);
    EXPECT_EQ(state.status.load(), statusAtCancel);

    const std::vector<uint8_t> sent = Sent();
    if (statusAtCancel == TS_READ_PROGRESS) {
        // The block under way is finished (request and acknowledge), nothing after it.
        EXPECT_LE(sent.size(), sentAtCancel + 5);
    } else {
        EXPECT_LE(sent.size(), sentAtCancel + 1);
    }
    EXPECT_EQ(CountLog(SimLog(), "end"), 0);
    EXPECT_NE(sent.back(), 0x62);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, TransferCancel,
    ::testing::Values(CancelCase{"WakeUp", {"--ignore-wakeups", "1000"}, 1, "0", false, 0, 3},
                      CancelCase{
                          "Search", {"--ignore-wakeups", "100000"}, 1, "1", true, TS_SEARCHING, 2},
                      // Program command and ident request sent: the worker waits for the reply.
                      CancelCase{"Identification", {"--ident", "none"}, 1, "0", false, 0, 9},
                      CancelCase{"Blocks", {}, 1, "0", false, TS_READ_PROGRESS, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferTest, CancelWhileWritingStopsAfterTheBlockUnderWay) {
    StartSim({});
    Fill(false);
    ASSERT_TRUE(runner.Start(state));
    ASSERT_TRUE(WaitFor([&] { return CountLog(SimLog(), "write 0x") >= 10; }, kSettle));
    runner.Cancel();
    runner.Join();
    EXPECT_EQ(state.status.load(), TS_WRITE_PROGRESS);
    EXPECT_EQ(CountLog(SimLog(), "end"), 0);
    // One more block may have been under way when cancel came.
    const int written = CountLog(SimLog(), "write 0x");
    const int sentBlocks = static_cast<int>((Sent().size() - 10) / 20);
    EXPECT_EQ(written, sentBlocks);
    // What the owner tells the user: exactly the blocks the radio may have taken.
    EXPECT_EQ(state.blocksSent.load(), written);
    EXPECT_GE(written, 10);
    EXPECT_LT(written, kBlockCount);
}

// The radio has taken the end command and gets its time to store the blocks: a cancel then
// drops the read-back that was asked for, so the write must not come out as verified.
TEST_F(TransferTest, CancelBeforeTheReadBackIsACancelOfTheVerification) {
    StartSim({});
    image = testing::RandomBytes(4096, 13);
    Fill(false);
    state.verify = 1;
    ASSERT_TRUE(runner.Start(state));
    ASSERT_TRUE(WaitForFiles([&] { return CountLog(SimLog(), "end") >= 1; }, kSettle));
    runner.Cancel();
    runner.Join();
    EXPECT_EQ(state.verifying.load(), 1);
    const int status = state.status.load();
    EXPECT_NE(status, TS_WRITE_DONE);
    EXPECT_NE(status, TS_VERIFY_FAILED);
    // The write itself is complete.
    ASSERT_TRUE(WaitForFiles([&] { return std::filesystem::exists(dir / "saved.8Q"); }, kSettle));
    EXPECT_EQ(SavedRadio(), std::vector<uint8_t>(image.begin(), image.begin() + 2048));
}

TEST_F(TransferTest, RunnerRefusesASecondTransferAndJoinsOnDestruction) {
    StartSim({"--ignore-wakeups", "1000"});
    Fill(true);
    auto owned = std::make_unique<TransferRunner>();
    ASSERT_TRUE(owned->Start(state));
    EXPECT_TRUE(owned->Running());
    EXPECT_FALSE(owned->Start(state));

    // Another runner on the same port is refused too.
    TransferState second;
    std::vector<uint8_t> otherImage(4096);
    second.port = &port;
    second.image = otherImage.data();
    TransferRunner other;
    EXPECT_FALSE(other.Start(second));

    const auto start = steady_clock::now();
    owned.reset();  // cancels and waits: the port and image may go now
    EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(state.finished.load(), 1);

    // Once the first has gone the port is free for a new transfer.
    second.settingsPath = settings;
    second.fixedDevice = "/dev/tavrik-absent";
    EXPECT_TRUE(other.Start(second));
    other.Join();
    EXPECT_EQ(second.status.load(), TS_PORT_ERROR);
}

// One state serves one transfer after another: Start puts back what the last one left (a
// failed block, a cancel), and the owner hears of every step, the last after the end.
TEST_F(TransferTest, StartResetsTheStateAndTheOwnerIsWokenToTheEnd) {
    StartSim({"--drop-block", "0x100:3"});
    std::atomic<int> wakes{0};
    std::atomic<int> finishedAtLastWake{0};
    state.notify = [&] {
        ++wakes;
        finishedAtLastWake.store(state.finished.load());
    };
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_FAILED);
    EXPECT_EQ(state.failedAddress.load(), 0x100);
    EXPECT_EQ(finishedAtLastWake.load(), 1);
    const int failedWakes = wakes.load();
    EXPECT_GE(failedWakes, 1 + 0x100 / 16);  // each block read, and the end

    state.cancel.store(1);  // as a cancel of the last transfer leaves it
    wakes.store(0);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(state.status.load(), TS_READ_DONE);
    EXPECT_EQ(state.failedAddress.load(), -1);
    EXPECT_EQ(state.cancel.load(), 0);
    EXPECT_EQ(state.progress.load(), 100);
    EXPECT_TRUE(state.error.key.empty());
    EXPECT_EQ(wakes.load(), kBlockCount + 1);
    EXPECT_EQ(finishedAtLastWake.load(), 1);
    EXPECT_TRUE(SameRadioArea());
}

}  // namespace
}  // namespace tavrik
