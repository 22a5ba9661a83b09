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
    std::string error;
    // Port 1 twice, or by its device, or through a link to it: refused before anything runs.
    const std::vector<std::vector<FleetJob>> refused = {
        {{1, {}}, {2, {}}, {1, {}}},
        {{1, {}}, {0, sims[0]->device()}},
        {{0, dir / "radio1"}, {1, {}}},
        {{2, {}}, {256, {}}},
    };
    for (const auto& jobs : refused) {
        error.clear();  // Start writes it only on failure: each row must set its own
        EXPECT_FALSE(fleet.Start(jobs, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(fleet.Poll().empty()) << error;
    }

    ASSERT_GT(fleet.Add({1, {}}, &error), 0) << error;
    EXPECT_TRUE(fleet.Busy({0, dir / "radio1"}));
    EXPECT_EQ(fleet.Add({0, dir / "radio1"}, &error), 0);
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;
    // Not even a second runner in the same process may take it.
    FleetRunner other(settings, false, image.data(), false);
    EXPECT_EQ(other.Add({1, {}}, &error), 0);

    fleet.Cancel();
    fleet.Join();
    ASSERT_EQ(fleet.TakeFinished().size(), 1u);
    EXPECT_TRUE(fleet.Poll().empty());
    // Taken: the device is free again.
    EXPECT_GT(other.Add({1, {}}, &error), 0) << error;
}

TEST_F(FleetTest, CancelStopsEveryJobAndHandsEachBack) {
    FleetRunner fleet(settings, false, image.data(), true);
    std::string error;
    ASSERT_TRUE(fleet.Start({{1, {}}, {2, {}}, {3, {}}}, &error)) << error;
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
    ASSERT_GT(fleet.Add({1, {}}, &error), 0) << error;
    EXPECT_TRUE(fleet.Wait(30s));
    const std::vector<FleetResult> late = fleet.TakeFinished();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_FALSE(late[0].Succeeded());
    EXPECT_NE(late[0].state->status.load(), TS_WRITE_PROGRESS);
}

}  // namespace
}  // namespace tavrik
