// SPDX-License-Identifier: GPL-3.0-or-later
// DeviceWatch on a stand-in device folder: USB serial devices that appear are reported
// once, what was there from the start is not, and a device that goes and comes back is
// new again. Other device names are not serial cables.
#include "link/device_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "link_harness.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

std::vector<std::string> Names(const std::vector<WatchedDevice>& devices) {
    std::vector<std::string> names;
    for (const auto& d : devices) {
        names.push_back(d.device.substr(d.device.rfind('/') + 1));
    }
    return names;
}

TEST(DeviceWatchTest, ReportsEachSerialDeviceOnceWhenItAppears) {
    TempDir dev;
    testing::WriteFile(dev / "ttyUSB0", "");  // plugged in before: left alone
    DeviceWatch watch("", dev.path().string());
    EXPECT_EQ(Names(watch.Present()), std::vector<std::string>{"ttyUSB0"});

    const struct {
        std::vector<std::string> add, remove;
        std::vector<std::string> reported;
    } steps[] = {
        {{"ttyACM3", "tty0", "sda1"}, {}, {"ttyACM3"}},
        {{}, {}, {}},                                          // still there: not again
        {{}, {"ttyUSB0"}, {}},                                 // gone
        {{"ttyUSB0", "ttyUSB1"}, {}, {"ttyUSB0", "ttyUSB1"}},  // back, and a new one
        // Pulled and plugged in again before the watch looked: a new radio all the same.
        {{"ttyUSB1"}, {"ttyUSB1"}, {"ttyUSB1"}},
    };
    for (const auto& step : steps) {
        for (const auto& name : step.remove) {
            std::filesystem::remove(dev / name);
        }
        for (const auto& name : step.add) {
            testing::WriteFile(dev / name, "");
        }
        // A change wakes the wait at once; without one it only lasts the timeout.
        const bool change = !step.add.empty() || !step.remove.empty();
        EXPECT_EQ(Names(watch.WaitForNew(change ? 2000ms : 20ms)), step.reported);
    }
}

TEST(DeviceWatchTest, AMappedPathCountsOnlyWhileItLeadsToSomething) {
    TempDir dir;
    TempDir dev;
    const std::string link = dir / "radio";
    const std::string settings = testing::WriteSettings(dir, 1, "0", {{7, link}});
    DeviceWatch watch(settings, dev.path().string());
    std::filesystem::create_symlink(dir / "absent", link);  // dangling: no device
    EXPECT_TRUE(watch.WaitForNew(2000ms).empty());
    testing::WriteFile(dir / "absent", "");
    const auto found = watch.WaitForNew(2000ms);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].device, link);
    EXPECT_EQ(found[0].portNumber, 7);
}

// What the port dialog stores is a /dev/serial/by-id link: the node it leads to is the same
// radio, not a second one to program.
TEST(DeviceWatchTest, ANodeThatAMappedLinkLeadsToIsOfferedOnceUnderTheMapping) {
    TempDir dir;
    TempDir dev;
    const std::string link = dir / "usb-radio-if00-port0";
    const std::string settings = testing::WriteSettings(dir, 1, "0", {{3, link}});
    DeviceWatch watch(settings, dev.path().string());
    testing::WriteFile(dev / "ttyUSB0", "");
    std::filesystem::create_symlink(dev / "ttyUSB0", link);
    const auto found = watch.WaitForNew(2000ms);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].device, link);
    EXPECT_EQ(found[0].portNumber, 3);
    EXPECT_EQ(Names(watch.Present()), std::vector<std::string>{"usb-radio-if00-port0"});
}

}  // namespace
}  // namespace tavrik
