// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-sim: a virtual radio on a pseudo-terminal, for tests, benchmarks and trying the
// program without a radio. It speaks the radio's side of the programming protocol, paces
// its answers like a 9600 bit/s line and can be told to misbehave in the ways a real
// radio or cable does.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "options.h"
#include "radio.h"

namespace {

// The --link path, removed however the radio ends: at exit, or on SIGTERM, SIGINT or SIGHUP.
const char* g_link = nullptr;

// Calls only functions that are allowed in a signal handler. Restoring the default action and
// raising the signal again lets the process die of that signal, so its parent sees the true cause
// instead of a normal exit.
extern "C" void RemoveLinkAndDie(int sig) {
    if (g_link != nullptr) {
        unlink(g_link);
    }
    ::signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
    sim::Options options;
    if (const int status = sim::ParseOptions(argc, argv, &options); status >= 0) {
        return status;
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("tavrik-sim: pseudo-terminal");
        return 1;
    }
    const char* name = ptsname(master);
    if (name == nullptr) {
        std::perror("tavrik-sim: ptsname");
        return 1;
    }
    const std::string device = name;
    // Holding the slave open keeps the master readable while the PC side closes and
    // reopens it, and keeps the raw settings in place between sessions.
    const int slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        std::perror("tavrik-sim: slave");
        return 1;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);

    sim::Radio radio(master, slave, options);
    if (!options.load.empty() && !radio.Load(options.load)) {
        std::fprintf(stderr, "tavrik-sim: cannot load %s\n", options.load.c_str());
        return 1;
    }
    if (!options.link.empty()) {
        struct sigaction action {};
        action.sa_handler = RemoveLinkAndDie;
        sigemptyset(&action.sa_mask);
        g_link = options.link.c_str();
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(sig, &action, nullptr);
        }
        if (symlink(device.c_str(), g_link) != 0) {
            std::fprintf(stderr, "tavrik-sim: cannot make the link %s: %s\n", g_link,
                         std::strerror(errno));
            g_link = nullptr;
            return 1;
        }
    }
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);
    const int status = radio.Run();
    if (g_link != nullptr) {
        sigset_t block;
        sigemptyset(&block);
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            sigaddset(&block, sig);
        }
        sigprocmask(SIG_BLOCK, &block, nullptr);
        unlink(g_link);
        g_link = nullptr;
    }
    close(slave);
    if (!radio.HungUp()) {
        close(master);
    }
    return status;
}
