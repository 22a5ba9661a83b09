// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli with paths that are no ordinary files, huge inputs and interrupted writes:
// a clear error in bounded time, and the user's files as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../fixtures/temp_folder.h"
#include "cli_support.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::ReadBytes;
using testing::ShellQuote;
using testing::TempFolder;

struct Outcome {
    int status = -1;
    std::string err;
};

class CliFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.Write("setting.ini", "[ModelInfo]\r\ndata0=6013401700400048\r\nFreq0=136-174\r\n");
        CTavrikDoc doc(folder.File("setting.ini"));
        doc.NewDocument();
        doc.PrepareSave();
        ASSERT_TRUE(doc.Store(folder.File("radio.8Q")));
        fifo = folder.File("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }

    // The command runs under a time limit: a program that waits on a FIFO shows up as a
    // failed status instead of a test that never ends. shellPrefix runs before it, in the
    // same shell (e.g. a ulimit).
    Outcome Run(const std::vector<std::string>& args, const std::string& shellPrefix = {}) const {
        std::string command = shellPrefix + "timeout 20 " +
                              ShellQuote(std::string(TAVRIK_BIN_DIR) + "/tavrik-cli") +
                              " --folder " + ShellQuote(folder.Path());
        for (const std::string& a : args) {
            command += " " + ShellQuote(a);
        }
        const std::string errPath = folder.File("stderr.txt");
        command += " </dev/null >/dev/null 2>" + ShellQuote(errPath);
        Outcome r;
        const int raw = std::system(("sh -c " + ShellQuote(command)).c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = ReadBytes(errPath);
        return r;
    }

    TempFolder folder;
    std::string fifo;
};

TEST_F(CliFilesTest, InputsThatAreNoOrdinaryFilesAreRefusedAtOnce) {
    const std::string big = folder.File("big.csv");
    testing::WriteBytes(big, "");
    ASSERT_EQ(::truncate(big.c_str(), 2LL * 1024 * 1024 * 1024), 0);  // sparse: costs no disk
    const std::string radio = folder.File("radio.8Q");
    const std::string out = folder.File("out.8Q");
    const struct {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"show", fifo}, "not an ordinary file"},
        {{"export", fifo}, "not an ordinary file"},
        {{"import", fifo, folder.File("none.csv"), "-o", out}, "not an ordinary file"},
        {{"import", radio, fifo, "-o", out}, "not an ordinary file"},
        {{"import", radio, "/dev/zero", "-o", out}, "not an ordinary file"},
        {{"import", radio, big, "-o", out}, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.fragment);
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        EXPECT_EQ(::access(out.c_str(), F_OK), -1);
    }
}

TEST_F(CliFilesTest, OutputsThatAreNoOrdinaryFilesAreLeftAlone) {
    std::vector<std::string> nodes = {fifo};
    // A device node of our own stands in for /dev/null, which a faulty save would destroy.
    const std::string device = folder.File("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        nodes.push_back(device);
    }
    for (const std::string& node : nodes) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"new", "-o", node},
              std::vector<std::string>{"export", folder.File("radio.8Q"), "-o", node}}) {
            SCOPED_TRACE(args[0] + " -o " + node);
            const Outcome r = Run(args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("not an ordinary file"), std::string::npos) << r.err;
            struct stat st {};
            ASSERT_EQ(::stat(node.c_str(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
}

TEST_F(CliFilesTest, AnExportThatCannotFinishKeepsTheOldList) {
    const std::string list = folder.Write("list.csv", "the list of last week\n");
    // A file size limit of zero stops the write as a full disk would (the program dies of
    // SIGXFSZ, as if killed half-way).
    const Outcome r = Run({"export", folder.File("radio.8Q"), "-o", list}, "ulimit -f 0; ");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(ReadBytes(list), "the list of last week\n");

    const Outcome ok = Run({"export", folder.File("radio.8Q"), "-o", list});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ReadBytes(list).rfind("Location,", 0), 0u);
}

// A save that a crash cut short in the middle of a rewrite in place: the next command puts
// the old content back and says so, once.
TEST_F(CliFilesTest, TheNextCommandPutsRightASaveACrashCutShort) {
    const std::string data = folder.File("data");
    const std::string rescue = data + "/tavrik/rescue";
    ASSERT_EQ(std::system(("mkdir -p " + ShellQuote(rescue)).c_str()), 0);
    const std::string list = folder.Write("list.csv", "Location,Name\n1,NEW|old tail of the li");
    testing::WriteBytes(rescue + "/DDDDDDDDDDDD.copy", "Location,Name\n1,OLD\n");
    testing::WriteBytes(rescue + "/DDDDDDDDDDDD.info",
                        "target=" + list + "\nnew-size=40\nnew-hash=00000000000000ff\n");
    const std::string env = "XDG_DATA_HOME=" + ShellQuote(data) + " ";
    const Outcome first = Run({"show", folder.File("radio.8Q")}, "export " + env + "; ");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "tavrik-cli: warning: a save of " + list +
                             " was cut short; the file was given back its content from before "
                             "that save\n");
    EXPECT_EQ(ReadBytes(list), "Location,Name\n1,OLD\n");
    const Outcome second = Run({"show", folder.File("radio.8Q")}, "export " + env + "; ");
    EXPECT_EQ(second.err, "");
}

}  // namespace
}  // namespace tavrik
