// SPDX-License-Identifier: GPL-3.0-or-later
// The port found by the search, for a user who cannot write the shipped setting.ini: it is
// kept in the user's own settings, and when even that fails the worker says so through the
// state it shares with its owner instead of dropping the failure.
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "i18n/user_settings.h"
#include "link/serial_port.h"
#include "link/transfer.h"
#include "link_harness.h"

namespace tavrik {
namespace {

constexpr uid_t kNobody = 65534;

// Runs the search on a forked child as an ordinary user (nobody when the tests run as
// root, who could write the read-only file); its outcome comes back as one line of text.
std::string SearchAsOrdinaryUser(const std::string& settingsPath) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "<pipe failed>";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            out = "<setuid failed>";
        } else {
            std::vector<uint8_t> image(4096, 0);
            SerialPort port;
            port.SetSettingsPath(settingsPath);
            TransferState state;
            state.port = &port;
            state.settingsPath = settingsPath;
            state.isRead = 1;
            state.image = image.data();
            TransferRunner runner;
            if (runner.Start(state)) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (state.finished.load() == 0 && std::chrono::steady_clock::now() < end) {
                    poll(nullptr, 0, 5);
                }
                runner.Join();
            }
            port.Close();
            out = "status " + std::to_string(state.status.load()) + ", failed " +
                  std::to_string(state.portSaveFailed.load()) + ", " + state.portSaveError +
                  ", com " +
                  std::to_string(settings::Store(settingsPath).ReadInt("setup", "com", 0));
        }
        (void)!write(fds[1], out.data(), out.size());
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[1024];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

TEST(TransferPortSave, SearchResultOfAnInstalledCopy) {
    struct Case {
        const char* name;
        bool homeWritable;
        std::string expectedTail;  // after "status 6, "
    };
    testing::TempDir dir;
    const std::string home = dir / "home";
    const std::vector<Case> cases = {
        {"kept in the user's file", true, "failed 0, , com 2"},
        {"failure carried out of the worker", false,
         "failed 1, " + home + "/.config/tavrik/setting.ini: cannot make the folder " + home +
             "/.config: Permission denied, com 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir folder;
        chmod(folder.path().c_str(), 0755);
        testing::Sim sim({"--no-pacing", "--once"});
        ASSERT_FALSE(sim.device().empty());
        chmod(sim.device().c_str(), 0666);
        // Configured COM1 is absent; the search finds the radio on COM2.
        const std::string settings =
            testing::WriteSettings(folder, 1, "1", {{1, "/dev/tavrik-absent"}, {2, sim.device()}});
        const std::string shipped = testing::ReadFile(settings);
        chmod(settings.c_str(), 0444);
        chmod(folder.path().c_str(), 0555);

        std::filesystem::remove_all(home);
        ASSERT_EQ(mkdir(home.c_str(), c.homeWritable ? 0755 : 0555), 0);
        if (c.homeWritable && geteuid() == 0) {
            ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
        }
        chmod(dir.path().c_str(), 0755);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");

        EXPECT_EQ(SearchAsOrdinaryUser(settings), "status 6, " + c.expectedTail);
        EXPECT_EQ(testing::ReadFile(settings), shipped);
        chmod(folder.path().c_str(), 0755);
    }
}

}  // namespace
}  // namespace tavrik
