// tavrik-cli on a standard output that takes nothing: a full disk or a reader that went
// away. Whatever a command prints, it must not end as a success when its output was lost.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../fixtures/temp_folder.h"
#include "cli_support.h"
#include "exchange/backups.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::ShellQuote;
using testing::TempFolder;

constexpr int kExitOutput = 13;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Standard output of a run: a file, /dev/full, or a pipe whose reading end is closed.
enum class Target { File, Full, ClosedPipe };

class CliOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = folder.Write(
            "setting.ini", "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174/400-480\r\n");
        folder.Write("a.8Q", testing::SoundFile(settings, 0, "145.50000", 3));
        folder.Write("b.8Q", testing::SoundFile(settings, 0, "146.00000", 5));
        // One stock list of the four: the others are reported missing.
        std::filesystem::create_directory(folder.File("stock"));
        std::filesystem::copy_file(std::string(TAVRIK_BIN_DIR) + "/stock/pmr446.csv",
                                   folder.File("stock/pmr446.csv"));
        // A backup for the backups command to list.
        setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
        CTavrikDoc doc(settings);
        doc.NewDocument();
        ASSERT_TRUE(backups::Store(doc.Header(), doc.Image(), backups::Direction::Read, "COM1"));
    }

    Outcome Cli(const std::vector<std::string>& args, Target target) const {
        std::string command = ShellQuote(std::string(TAVRIK_BIN_DIR) + "/tavrik-cli") +
                              " --folder " + ShellQuote(folder.Path());
        for (const std::string& a : args) {
            command += " " + ShellQuote(a);
        }
        const std::string outPath = folder.File("stdout.txt");
        int pipeFds[2] = {-1, -1};
        switch (target) {
            case Target::File:
                command += " >" + ShellQuote(outPath);
                break;
            case Target::Full:
                command += " >/dev/full";
                break;
            case Target::ClosedPipe:
                // No reader is left when the command starts: its first write is an EPIPE.
                EXPECT_EQ(pipe(pipeFds), 0);
                close(pipeFds[0]);
                command += " >&" + std::to_string(pipeFds[1]);
                break;
        }
        const std::string errPath = folder.File("stderr.txt");
        command += " 2>" + ShellQuote(errPath);
        Outcome r;
        const int raw = std::system(command.c_str());
        if (pipeFds[1] >= 0) {
            close(pipeFds[1]);
        }
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = target == Target::File ? testing::ReadBytes(outPath) : std::string();
        r.err = testing::ReadBytes(errPath);
        std::filesystem::remove(outPath);
        return r;
    }

    TempFolder folder;
    std::string settings;
};

TEST_F(CliOutputTest, EveryCommandThatPrintsFailsWhenItsOutputIsLost) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;      // with an output that takes everything
        int lostStatus;  // with one that takes nothing
    } cases[] = {
        {"show", {"show", folder.File("a.8Q")}, 0, kExitOutput},
        // "They differ" is no answer when the differences were not shown.
        {"diff of files that differ",
         {"diff", folder.File("a.8Q"), folder.File("b.8Q")},
         1,
         kExitOutput},
        // A failure of the command's own keeps its status.
        {"stock with lists missing", {"stock", folder.File("a.8Q")}, 1, 1},
        {"ports", {"ports"}, 0, kExitOutput},
        {"export", {"export", folder.File("a.8Q")}, 0, kExitOutput},
        {"backups", {"backups"}, 0, kExitOutput},
        {"the version", {"--version"}, 0, kExitOutput},
        {"the overview", {"--help"}, 0, kExitOutput},
        {"a command's help", {"read", "--help"}, 0, kExitOutput},
    };
    const struct {
        Target target;
        const char* reason;
    } losses[] = {
        {Target::Full, "No space left on device"},
        {Target::ClosedPipe, "Broken pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome whole = Cli(c.args, Target::File);
        EXPECT_EQ(whole.status, c.status) << whole.err;
        ASSERT_FALSE(whole.out.empty());
        for (const auto& loss : losses) {
            SCOPED_TRACE(loss.reason);
            const Outcome lost = Cli(c.args, loss.target);
            EXPECT_EQ(lost.status, c.lostStatus);
            // What the command says on stderr besides stays, and the loss is one line more.
            EXPECT_EQ(lost.err, whole.err + "tavrik-cli: cannot write to standard output: " +
                                    loss.reason + "\n");
        }
    }
}

}  // namespace
}  // namespace tavrik
