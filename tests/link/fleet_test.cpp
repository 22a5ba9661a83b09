// SPDX-License-Identifier: GPL-3.0-or-later
// FleetRunner against virtual radios: one device never gets two workers, whatever name it
// is given by, Cancel stops every job and hands each one back, and a device is free again
// once its job has been taken.
#include "link/fleet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link_harness.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;
using testing::Sim;
using testing::TempDir;

class FleetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::map<int, std::string> ports;
        for (int n = 1; n <= 3; ++n) {
            // Paced at 9600 bit/s: a write lasts seconds, long enough to be cancelled.
            sims.push_back(std::make_unique<Sim>(std::vector<std::string>{}));
            ASSERT_FALSE(sims.back()->device().empty());
            ports[n] = sims.back()->device();
        }
        std::filesystem::create_symlink(sims[0]->device(), dir / "radio1");
        settings = testing::WriteSettings(dir, 1, "0", ports);
    }

    TempDir dir;
    std::string settings;
    std::vector<std::unique_ptr<Sim>> sims;
    std::vector<uint8_t> image = std::vector<uint8_t>(4096, 0x5A);
};

TEST_F(FleetTest, OneDeviceByAnyNameGetsOneWorker) {
    FleetRunner fleet(settings, false, image.data(), false);
    // Port 1 twice, or by its device, or through a link to it: refused before anything runs.
    const struct {
        std::vector<FleetJob> jobs;
        ErrorCode code;
        const char* key;
    } refused[] = {
        {{{1, {}}, {2, {}}, {1, {}}}, ErrorCode::Invalid, "IDS_ERR_FLEET_TWICE"},
        {{{1, {}}, {0, sims[0]->device()}}, ErrorCode::Invalid, "IDS_ERR_FLEET_TWICE"},
        {{{0, dir / "radio1"}, {1, {}}}, ErrorCode::Invalid, "IDS_ERR_FLEET_TWICE"},
        {{{2, {}}, {256, {}}}, ErrorCode::NotFound, "IDS_ERR_FLEET_NOPORT"},
    };
    for (const auto& c : refused) {
        const Status started = fleet.Start(c.jobs);
        ASSERT_FALSE(started) << c.key;
        EXPECT_EQ(started.error().code, c.code) << c.key;
        EXPECT_EQ(started.error().key, c.key);
        EXPECT_FALSE(started.error().details.empty()) << c.key;
        EXPECT_TRUE(fleet.Poll().empty()) << c.key;
    }

    const Result<int> first = fleet.Add({1, {}});
    ASSERT_TRUE(first);
    EXPECT_GT(first.value(), 0);
    EXPECT_TRUE(fleet.Busy({0, dir / "radio1"}));
    const Result<int> again = fleet.Add({0, dir / "radio1"});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, ErrorCode::InUse);
    EXPECT_EQ(again.error().key, "IDS_ERR_FLEET_BUSY");
    EXPECT_EQ(again.error().details, std::vector<std::string>{dir / "radio1"});
    // Not even a second runner in the same process may take it.
    FleetRunner other(settings, false, image.data(), false);
    EXPECT_FALSE(other.Add({1, {}}));

    fleet.Cancel();
    fleet.Join();
    ASSERT_EQ(fleet.TakeFinished().size(), 1u);
    EXPECT_TRUE(fleet.Poll().empty());
    // Taken: the device is free again.
    EXPECT_TRUE(other.Add({1, {}}));
}

TEST_F(FleetTest, CancelStopsEveryJobAndHandsEachBack) {
    FleetRunner fleet(settings, false, image.data(), true);
    ASSERT_TRUE(fleet.Start({{1, {}}, {2, {}}, {3, {}}}));
    // Until every radio takes blocks (bounded: the test fails rather than hangs).
    const auto until = std::chrono::steady_clock::now() + 30s;
    auto writing = [&] {
        for (const auto& s : fleet.Poll()) {
            if (s.status != TS_WRITE_PROGRESS || s.progress == 0) {
                return false;
            }
        }
        return true;
    };
    while (!writing() && std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(fleet.Wait(50ms)) << "a job ended before it was cancelled";
    }
    ASSERT_TRUE(writing());

    fleet.Cancel();
    EXPECT_TRUE(fleet.Wait(30s));
    const std::vector<FleetResult> results = fleet.TakeFinished();
    ASSERT_EQ(results.size(), 3u);
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].job.portNumber, static_cast<int>(i + 1));  // in the order given
        EXPECT_FALSE(results[i].Succeeded());
        EXPECT_EQ(results[i].state->verifying.load(), 0);  // stopped before the read-back
        EXPECT_EQ(results[i].image.size(), 4096u);
    }
    // After Cancel (Ctrl+C in production mode) a radio that appears is not written.
    ASSERT_TRUE(fleet.Add({1, {}}));
    EXPECT_TRUE(fleet.Wait(30s));
    const std::vector<FleetResult> late = fleet.TakeFinished();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_FALSE(late[0].Succeeded());
    EXPECT_NE(late[0].state->status.load(), TS_WRITE_PROGRESS);
}

}  // namespace
}  // namespace tavrik
