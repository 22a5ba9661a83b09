// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the link tests: the virtual radio in a child process, temporary folders
// with a setting.ini, the command-line tool as a child, and reading a trace back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "i18n/profile.h"

extern char** environ;

namespace tavrik::testing {

namespace fs = std::filesystem;

inline std::string BinPath(const std::string& name) {
    return std::string(TAVRIK_BIN_DIR) + "/" + name;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How many backups in the backup folder under the data home have `part` in their names.
inline int BackupsNamed(const fs::path& dataHome, const std::string& part) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataHome / "tavrik" / "backups", ec)) {
        n += e.path().filename().string().find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavrik-link-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    fs::path m_path;
};

// Key of [String] in the shipped language file lang ("english.lang"), "" when it lacks it.
inline std::string ShippedText(const std::string& key, const std::string& lang) {
    return profile::ReadString("String", key, "", 1000,
                               std::string(TAVRIK_SOURCE_DIR "/res/") + lang);
}

// setting.ini with [setup] com and searchcom and a [ports] section.
inline std::string WriteSettings(const TempDir& dir, int com, const std::string& searchcom,
                                 const std::map<int, std::string>& ports) {
    std::string text =
        "[setup]\r\ncom=" + std::to_string(com) + "\r\nsearchcom=" + searchcom + "\r\n[ports]\r\n";
    for (const auto& [n, device] : ports) {
        text += std::to_string(n) + "=" + device + "\r\n";
    }
    const std::string path = dir / "setting.ini";
    WriteFile(path, text);
    return path;
}

// A data file with the header and the given image (shorter images are padded with 0).
inline std::string DataFile(const std::vector<uint8_t>& image) {
    std::string bytes(48 + 4096, '\0');
    const std::string header = "VKL-8Q Radio Program data v1.11";
    bytes.replace(0, header.size(), header);
    for (size_t i = 0; i < image.size() && i < 4096; ++i) {
        bytes[48 + i] = static_cast<char>(image[i]);
    }
    return bytes;
}

inline std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<uint8_t>(gen());
    }
    return v;
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout (sim) or stderr (cli)

    static Child Spawn(const std::string& program, const std::vector<std::string>& args,
                       int captureFd) {
        return Spawn(program, args, std::vector<int>{captureFd});
    }

    // The same with several of the child's descriptors (stdout and stderr) on one pipe.
    static Child Spawn(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<int>& captureFds) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const int fd : captureFds) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], fd);
        }
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        Child c;
        if (posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            c.pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        c.out = pipeFds[0];
        return c;
    }

    // Everything the child writes until it closes the pipe or timeoutMs pass.
    std::string ReadAll(int timeoutMs) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
                return text;
            }
            char buf[4096];
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) {
                return text;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }

    std::string ReadLine(int timeoutMs) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
                break;
            }
            char c;
            if (read(out, &c, 1) != 1) {
                break;
            }
            line += c;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        return line;
    }

    // Exit status, or -1 when the child is still running after timeoutMs.
    int Wait(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end) {
                return -1;
            }
            poll(nullptr, 0, 10);
        }
    }

    // Never kill() with a pid that is not a child's: -1 would signal every process the
    // user may signal, 0 the whole process group (the test runner included).
    void Signal(int signal) const {
        if (pid > 0) {
            kill(pid, signal);
        }
    }

    void Kill() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) {
            close(out);
            out = -1;
        }
    }
};

// The virtual radio; killed when the object goes.
class Sim {
  public:
    explicit Sim(std::vector<std::string> args) {
        m_child = Child::Spawn(BinPath("tavrik-sim"), args, STDOUT_FILENO);
        m_device = m_child.ReadLine(10000);
    }
    ~Sim() { m_child.Kill(); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    const std::string& device() const { return m_device; }
    int Wait(int timeoutMs) { return m_child.Wait(timeoutMs); }

  private:
    Child m_child;
    std::string m_device;
};

// tavrik-cli run to its end: exit status and what it wrote on stderr.
struct CliResult {
    int status = -1;
    std::string err;
    // The last non-empty line of stderr: the one-line outcome.
    std::string LastLine() const {
        std::string s = err;
        while (!s.empty() && s.back() == '\n') {
            s.pop_back();
        }
        const size_t nl = s.find_last_of('\n');
        return nl == std::string::npos ? s : s.substr(nl + 1);
    }
};

inline CliResult RunCli(const std::vector<std::string>& args, int timeoutMs = 60000) {
    Child c = Child::Spawn(BinPath("tavrik-cli"), args, STDERR_FILENO);
    CliResult r;
    r.err = c.ReadAll(timeoutMs);
    r.status = c.Wait(timeoutMs);
    c.Kill();
    return r;
}

// The bytes of one direction in a trace file ("PC>" or "RAD<"), in order.
inline std::vector<uint8_t> TraceBytes(const std::string& path, const std::string& tag) {
    std::vector<uint8_t> bytes;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, dir, hex;
        words >> time >> dir;
        if (dir != tag) {
            continue;
        }
        while (words >> hex) {
            if (hex.size() == 2) {
                bytes.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
            }
        }
    }
    return bytes;
}

// Lines of the sim's --log that start with what (after the time stamp).
inline int CountLog(const std::string& path, const std::string& what) {
    std::istringstream in(ReadFile(path));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.size() > 9 && line.compare(9, what.size(), what) == 0) {
            ++n;
        }
    }
    return n;
}

}  // namespace tavrik::testing
