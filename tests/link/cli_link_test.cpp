// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli read, write and ports against the virtual radio: the files they leave, their
// exit codes and their one-line messages, and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../cli/cli_support.h"
#include "../fixtures/as_nobody.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"
#include "link_harness.h"

namespace tavrik {
namespace {

using namespace std::chrono;
using testing::CliResult;
using testing::ReadFile;
using testing::RunCli;
using testing::Sim;
using testing::TempDir;

// Fixture that pairs one simulated radio with one folder of settings and files. SetUp only writes
// radio.8Q; a test calls StartSim to get a radio and a settings file that leads to it, then Cli to
// run the program against that folder. Until StartSim has run, sim is null and settings is empty,
// so a test without a radio has to fill settings itself.
class CliLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        radio = testing::RandomBytes(2048, 3);
        testing::WriteFile(dir / "radio.8Q", testing::DataFile(radio));
    }
    // Port 1 always maps to the new radio's device, while com and search set which port the
    // program tries first and whether it looks further. With the defaults, a command without
    // --port goes to COM1 and nowhere else. The ASSERT inside leaves only this helper, not the
    // calling test.
    void StartSim(std::vector<std::string> options, int com = 1, const std::string& search = "0") {
        std::vector<std::string> args = {"--no-pacing", "--load", dir / "radio.8Q", "--save",
                                         dir / "saved.8Q"};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<Sim>(args);
        ASSERT_FALSE(sim->device().empty());
        settings = testing::WriteSettings(dir, com, search, {{1, sim->device()}});
    }
    // The folder option goes in front of the subcommand, so each run uses the test's own settings.
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        return RunCli(args);
    }

    // Declared before sim and so destroyed after it: the simulated radio goes away while the
    // folder holding its files still exists.
    TempDir dir;
    std::vector<uint8_t> radio;
    std::unique_ptr<Sim> sim;
    std::string settings;
};

TEST_F(CliLinkTest, ReadWritesTheRadioIntoANewDocument) {
    StartSim({});
    const CliResult r = Cli({"read", "-o", dir / "out.8Q", "--trace", dir / "trace.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = ReadFile(dir / "out.8Q");
    // 4144 is a 48-byte header plus a 4096-byte image. The radio supplies the first 2048 bytes of
    // that image, so the checks split the file at 48 and at 48 + 2048 = 2096.
    ASSERT_EQ(file.size(), 4144u);
    EXPECT_EQ(file.substr(48, 2048), std::string(radio.begin(), radio.end()));

    // What the radio does not send is what a new document holds.
    CTavrikDoc fresh(settings);
    // The expected upper half is built with the same document class and the same settings file,
    // including the index update, so the test holds no fixed bytes of its own.
    fresh.NewDocument();
    fresh.UpdateImageIndexes();
    EXPECT_EQ(file.substr(48 + 2048),
              std::string(fresh.Image().begin() + 2048, fresh.Image().end()));
    EXPECT_FALSE(testing::TraceBytes(dir / "trace.txt", "RAD<").empty());
}

TEST_F(CliLinkTest, WriteSendsTheFilesImageAfterUpdatingItsIndexes) {
    StartSim({});
    std::vector<uint8_t> image = testing::RandomBytes(4096, 5);
    testing::WriteFile(dir / "in.8Q", testing::DataFile(image));
    // Random bytes travel as they are: no frequency or model of theirs is checked.
    const CliResult r =
        Cli({"write", "--port", "1", "--no-backup-first", "--force", dir / "in.8Q"});
    ASSERT_EQ(r.status, 0) << r.err;

    CTavrikDoc doc(settings);
    ASSERT_TRUE(doc.Load(dir / "in.8Q"));
    doc.UpdateImageIndexes();
    const std::string saved = ReadFile(dir / "saved.8Q");
    EXPECT_EQ(saved.substr(48, 2048), std::string(doc.Image().begin(), doc.Image().begin() + 2048));
    // The radio's copy beyond 0x800 is its own, untouched by the PC.
    EXPECT_EQ(saved.substr(48 + 2048), std::string(2048, '\0'));
}

TEST_F(CliLinkTest, AFailedOrCancelledReadLeavesTheFileAlone) {
    StartSim({"--drop-block", "0x0200"});
    testing::WriteFile(dir / "out.8Q", "keep me");
    CliResult r = Cli({"read", "-o", dir / "out.8Q"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.LastLine(),
              "tavrik-cli: reading failed at block 0x0200; nothing that was read is kept");
    EXPECT_EQ(ReadFile(dir / "out.8Q"), "keep me");

    // Ctrl+C during the wake-up.
    sim.reset();
    StartSim({"--ignore-wakeups", "1000"});
    testing::Child cli = testing::Child::Spawn(
        testing::BinPath("tavrik-cli"),
        {"--folder", dir.path().string(), "read", "-o", dir / "out.8Q", "--trace", dir / "t.txt"},
        STDERR_FILENO);
    const auto limit = steady_clock::now() + seconds(20);
    while (testing::TraceBytes(dir / "t.txt", "PC>").size() < 3 && steady_clock::now() < limit) {
        poll(nullptr, 0, 10);
    }
    cli.Signal(SIGINT);
    const auto start = steady_clock::now();
    const int status = cli.Wait(10000);
    EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 2.0);
    r.err = cli.ReadAll(2000);
    cli.Kill();
    EXPECT_EQ(status, 130);
    EXPECT_EQ(r.LastLine(), "tavrik-cli: cancelled; nothing that was read is kept");
    EXPECT_EQ(ReadFile(dir / "out.8Q"), "keep me");
}

TEST_F(CliLinkTest, EachFailureHasItsExitCodeAndOneLine) {
    StartSim({"--ident", "wrong"});
    testing::WriteFile(dir / "in.8Q", testing::SoundFile(settings));
    testing::WriteFile(dir / "bad.8Q", "not a data file at all, far too short and wrong");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        {{"read"}, 2, "read needs -o FILE.8Q (try read --help)"},
        {{"write", dir / "bad.8Q"}, 3, ""},
        {{"read", "--port", "7", "-o", dir / "o.8Q"},
         4,
         "cannot open /dev/ttyUSB6: no such device"},
        // The write's own failures: the read before it has tests of its own.
        {{"write", "--port", "/dev/null", "--no-backup-first", dir / "in.8Q"},
         4,
         "cannot open /dev/null: not a serial port"},
        {{"read", "-o", dir / "o.8Q"},
         5,
         "the radio on " + sim->device() + " is not of the expected type (wrong identification)"},
    };
    for (const Case& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        if (!c.line.empty()) {
            EXPECT_EQ(r.LastLine(), "tavrik-cli: " + c.line);
        }
    }
    EXPECT_FALSE(testing::fs::exists(dir / "o.8Q"));

    sim.reset();
    StartSim({"--no-ack", "0x0100"});
    CliResult r = Cli({"write", "--no-backup-first", dir / "in.8Q"});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.LastLine(),
              "tavrik-cli: writing failed at block 0x0100; the radio may now hold a mix of old and "
              "new contents");

    // No radio on the configured port, search off: the port is named with its device.
    sim.reset();
    StartSim({"--ignore-wakeups", "1000"});
    r = Cli({"read", "-o", dir / "o.8Q"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.LastLine(), "tavrik-cli: no radio answered on COM1 (" + sim->device() + ")");
}

// All blocks went out, but the end command did not, or the line hung up right after it: the
// radio keeps nothing, and the write is a failure, never a success.
TEST_F(CliLinkTest, AWriteWhoseEndIsLostFails) {
    const struct {
        const char* fault;
        const char* key;
    } cases[] = {
        {"--hang-up-before-end", "IDS_ERR_LINK_ENDCOMMAND"},
        {"--hang-up-at-end", "IDS_ERR_LINK_ENDHANGUP"},
    };
    const std::string held = testing::SoundFile(dir / "setting.ini");
    testing::WriteFile(dir / "in.8Q", testing::SoundFile(dir / "setting.ini", 0, "146.00000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        testing::WriteFile(dir / "radio.8Q", held);
        sim.reset();
        StartSim({c.fault});
        const CliResult r = Cli({"write", dir / "in.8Q"});
        EXPECT_EQ(r.status, 7) << r.err;
        const std::string reason = testing::ShippedText(c.key, "english.lang");
        ASSERT_FALSE(reason.empty());
        EXPECT_NE(r.err.find("tavrik-cli: " + reason +
                             "; the radio may now hold a mix of old and new contents\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("; to put it back: tavrik-cli "), std::string::npos) << r.err;
        // Saved last by the read before the write.
        EXPECT_EQ(ReadFile(dir / "saved.8Q").substr(48, 2048), held.substr(48, 2048));
    }
}

TEST_F(CliLinkTest, AMalformedPortNumberIsAUsageError) {
    StartSim({});
    testing::WriteFile(dir / "in.8Q", testing::DataFile({}));
    const std::string range = "--port takes a port number from 1 to 255 or a device path, not '";
    // 0 and 256 lie just outside the range, the two long numbers lie at or beyond the limits of a
    // 32-bit int, and "+1" is refused although it would parse as 1. An empty value has its own
    // message.
    const struct {
        const char* port;
        std::string line;
    } cases[] = {
        {"99999999999", range + "99999999999'"},
        {"-2147483648", range + "-2147483648'"},
        {"0", range + "0'"},
        {"256", range + "256'"},
        {"+1", range + "+1'"},
        {"", "--port needs a port number or a device path"},
    };
    for (const auto& c : cases) {
        for (const bool isRead : {true, false}) {
            SCOPED_TRACE(std::string(isRead ? "read --port=" : "write --port=") + c.port);
            // Written as --port=VALUE, the value stays in one argument even when it is empty or
            // starts with a minus sign.
            std::vector<std::string> args = {isRead ? "read" : "write",
                                             std::string("--port=") + c.port};
            if (isRead) {
                args.insert(args.end(), {"-o", dir / "o.8Q"});
            } else {
                args.push_back(dir / "in.8Q");
            }
            const CliResult r = Cli(args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(r.LastLine(), "tavrik-cli: " + c.line);
        }
    }
    EXPECT_FALSE(testing::fs::exists(dir / "o.8Q"));
    // The highest number is still a port.
    EXPECT_EQ(Cli({"read", "--port", "255", "-o", dir / "o.8Q"}).LastLine(),
              "tavrik-cli: cannot open /dev/ttyUSB254: no such device");
}

TEST_F(CliLinkTest, AComThatIsNoPortNumberFallsBackToCom1WithAWarning) {
    StartSim({});
    for (const char* com : {"-2147483648", "0", "256", "99999999999", "abc"}) {
        SCOPED_TRACE(com);
        testing::WriteFile(settings, std::string("[setup]\r\ncom=") + com +
                                         "\r\nsearchcom=0\r\n[ports]\r\n1=" + sim->device() +
                                         "\r\n");
        const CliResult r = Cli({"read", "-o", dir / "o.8Q"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Told as written, not as the number a huge value wraps to.
        EXPECT_NE(r.err.find(std::string("tavrik-cli: warning: the setting \"com\" is \"") + com +
                             "\", not a port number from 1 to 255; COM1 is used\n"),
                  std::string::npos)
            << r.err;
    }
}

// On a log (not a terminal) every figure is one line; 100 % is not repeated at the end.
TEST_F(CliLinkTest, ProgressOnALogShowsEachFigureOnce) {
    // A radio and a file of one model, so that the write reads the radio first.
    testing::WriteFile(dir / "radio.8Q", testing::SoundFile(dir / "setting.ini"));
    StartSim({});
    testing::WriteFile(dir / "in.8Q", testing::SoundFile(settings, 0, "146.00000"));
    for (const bool isRead : {true, false}) {
        const CliResult r =
            isRead ? Cli({"read", "-o", dir / "o.8Q"}) : Cli({"write", dir / "in.8Q"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.err);
        std::map<std::string, int> seen;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(++seen[line], 1) << "repeated: " << line;
        }
        EXPECT_EQ(seen.count("reading: 100%"), 1u) << r.err;
        EXPECT_EQ(seen.count("writing: 100%"), isRead ? 0u : 1u) << r.err;
    }
}

TEST_F(CliLinkTest, SearchSavesThePortButAChosenPortSavesNothing) {
    StartSim({});
    // The configured port is 4, but the radio is on 2. The run with --port 2 has to come first:
    // once the search has saved 2, a wrongly saved port would leave the same value and go
    // unnoticed.
    settings = testing::WriteSettings(dir, 4, "1", {{2, sim->device()}});
    const std::string before = ReadFile(settings);
    CliResult r = Cli({"read", "--port", "2", "-o", dir / "a.8Q"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(settings), before);

    r = Cli({"read", "-o", dir / "b.8Q"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("searching for the radio: COM2 (" + sim->device() + ")"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(profile::ReadInt("setup", "com", 0, settings), 2);
    EXPECT_EQ(ReadFile(dir / "a.8Q"), ReadFile(dir / "b.8Q"));
}

TEST_F(CliLinkTest, PortsListsNumbersDevicesAndMappings) {
    // No radio is needed here. Port 2 is the configured one and gets the star; ports 1 to 8 appear
    // with their default devices, and 12 only because it is mapped. COM9 is neither, so it must be
    // absent.
    settings = testing::WriteSettings(dir, 2, "1", {{12, "/dev/null"}});
    testing::Child c = testing::Child::Spawn(
        testing::BinPath("tavrik-cli"), {"--folder", dir.path().string(), "ports"}, STDOUT_FILENO);
    // Output is drained before waiting for the exit, since a child can block on a full pipe.
    const std::string out = c.ReadAll(10000);
    EXPECT_EQ(c.Wait(10000), 0);
    c.Kill();
    EXPECT_NE(out.find("  COM1   /dev/ttyUSB0"), std::string::npos) << out;
    EXPECT_NE(out.find("* COM2   /dev/ttyUSB1"), std::string::npos) << out;
    EXPECT_NE(out.find("  COM8   /dev/ttyUSB7"), std::string::npos) << out;
    EXPECT_NE(out.find("  COM12  /dev/null                present"), std::string::npos) << out;
    EXPECT_EQ(out.find("COM9 "), std::string::npos) << out;
}

// program (which runs tavrik-cli in its own way) run to its end, stderr caught as RunCli
// does.
CliResult RunThrough(const std::string& program, const std::vector<std::string>& args) {
    testing::Child c = testing::Child::Spawn(program, args, STDERR_FILENO);
    CliResult r;
    r.err = c.ReadAll(60000);
    r.status = c.Wait(60000);
    c.Kill();
    return r;
}

// tavrik-cli with its standard output on /dev/full.
CliResult RunCliIntoFullOutput(const std::vector<std::string>& args) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                                      testing::BinPath("tavrik-cli")};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunThrough("/bin/sh", shell);
}

// What the radio commands print on stdout (a comparison, the summary of several ports) is
// their result: lost, it fails the command, whose files are kept all the same.
TEST_F(CliLinkTest, RadioCommandsFailWhenTheirOutputIsLost) {
    testing::WriteFile(dir / "radio.8Q", testing::SoundFile(dir / "setting.ini"));
    StartSim({});
    testing::WriteFile(dir / "in.8Q", testing::SoundFile(settings, 0, "146.00000"));
    const std::string folder = dir.path().string();
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;  // the command's own, which a failure of its own keeps
    } cases[] = {
        {"write --dry-run", {"--folder", folder, "write", "--dry-run", dir / "in.8Q"}, 13},
        {"diff with the radio", {"--folder", folder, "diff", "--port", "1", dir / "in.8Q"}, 13},
        {"several ports, one absent",
         {"--folder", folder, "read", "-p", "1", "-p", dir / "absent", "-o", dir / "out"},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = RunCliIntoFullOutput(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.LastLine(),
                  "tavrik-cli: cannot write to standard output: No space left on "
                  "device");
    }
    // The radio that answered was read into its file all the same.
    EXPECT_EQ(ReadFile(dir / "out/COM1.8Q").substr(48, 2048),
              ReadFile(dir / "radio.8Q").substr(48, 2048));
}

// A trace that cannot be written to the end takes nothing from the transfer: the file read
// is kept, the radio written; the command names the trace file and the reason, and ends
// with 8 unless the transfer failed, whose own line and status then come last.
TEST_F(CliLinkTest, ATraceThatCannotBeWrittenIsAFailureOfItsOwn) {
    StartSim({});
    const std::string image(radio.begin(), radio.end());
    const std::string lost =
        "the trace could not be written to the end: cannot write /dev/full: "
        "No space left on device";

    CliResult r = Cli({"read", "--trace", "/dev/full", "-o", dir / "out.8Q"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(r.LastLine(), "tavrik-cli: " + lost);
    EXPECT_EQ(ReadFile(dir / "out.8Q").substr(48, 2048), image);

    testing::WriteFile(dir / "in.8Q", testing::SoundFile(settings, 0, "146.00000"));
    r = Cli({"write", "--port", "1", "--no-backup-first", "--trace", "/dev/full", dir / "in.8Q"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(r.LastLine(), "tavrik-cli: " + lost);
    CTavrikDoc doc(settings);
    ASSERT_TRUE(doc.Load(dir / "in.8Q"));
    doc.UpdateImageIndexes();
    EXPECT_EQ(ReadFile(dir / "saved.8Q").substr(48, 2048),
              std::string(doc.Image().begin(), doc.Image().begin() + 2048));

    sim.reset();
    StartSim({"--drop-block", "0x0200"});
    testing::WriteFile(dir / "kept.8Q", "keep me");
    r = Cli({"read", "--trace", "/dev/full", "-o", dir / "kept.8Q"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find("tavrik-cli: warning: " + lost + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.LastLine(),
              "tavrik-cli: reading failed at block 0x0200; nothing that was read is kept");
    EXPECT_EQ(ReadFile(dir / "kept.8Q"), "keep me");
}

// A disk that fills while the trace is being written, as a small tmpfs with a page left.
TEST_F(CliLinkTest, ATraceOnADiskThatFillsUpEndsTheReadWithStatus8) {
    const std::string disk = dir / "disk";
    testing::fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    testing::WriteFile(disk + "/filler", std::string(60 * 1024, 'x'));
    ASSERT_EQ(testing::fs::file_size(disk + "/filler"), 60u * 1024);

    StartSim({});
    const CliResult r = Cli({"read", "--trace", disk + "/trace.txt", "-o", dir / "out.8Q"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(r.LastLine(), "tavrik-cli: the trace could not be written to the end: cannot write " +
                                disk + "/trace.txt: No space left on device");
    EXPECT_EQ(ReadFile(dir / "out.8Q").substr(48, 2048), std::string(radio.begin(), radio.end()));
    // The trace holds its beginning, up to where the disk was full.
    const std::string trace = ReadFile(disk + "/trace.txt");
    EXPECT_NE(trace.find(" --   open " + sim->device()), std::string::npos) << trace;
}

// The search found the radio on another port than "com" and could not save that port (a
// shipped setting.ini that an ordinary user cannot write, no home to keep it in): the
// backup is still named after the port that answered, not the one configured.
TEST_F(CliLinkTest, ABackupIsNamedAfterThePortThatAnsweredWhenItCannotBeSaved) {
    StartSim({});
    chmod(sim->device().c_str(), 0666);
    chmod(dir.path().c_str(), 0755);
    const std::string program = dir / "program";
    const std::string home = dir / "home";
    const std::string mine = dir / "mine";  // the ordinary user's data and output
    for (const std::string& folder : {program, home, mine}) {
        testing::fs::create_directory(folder);
    }
    const std::string shipped =
        "[setup]\r\ncom=1\r\nsearchcom=1\r\n[ports]\r\n1=" + (dir / "absent") +
        "\r\n2=" + sim->device() + "\r\n";
    testing::WriteFile(program + "/setting.ini", shipped);
    chmod((program + "/setting.ini").c_str(), 0444);
    chmod(program.c_str(), 0555);
    chmod(home.c_str(), 0555);
    struct Unlock {
        std::string folder;
        ~Unlock() { chmod(folder.c_str(), 0755); }
    } unlock{program};
    if (geteuid() == 0) {
        ASSERT_EQ(chown(mine.c_str(), testing::kNobody, testing::kNobody), 0);
    }

    auto read = [&] {
        const CliResult r = RunThrough(
            "/usr/bin/env",
            {"-u", "XDG_CONFIG_HOME", "HOME=" + home, "XDG_DATA_HOME=" + mine + "/data",
             testing::BinPath("tavrik-cli"), "--folder", program, "read", "-o", mine + "/out.8Q"});
        testing::WriteFile(mine + "/err.txt", r.err);
        return r.status;
    };
    // As root no permission binds: the command runs as nobody.
    const int asNobody = testing::AsNobody(read);
    const int status = asNobody == -1 ? read() : asNobody;
    const std::string err = ReadFile(mine + "/err.txt");
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("tavrik-cli: warning: the port on which the radio answered could not be "
                       "saved: "),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadFile(program + "/setting.ini"), shipped);
    EXPECT_EQ(ReadFile(mine + "/out.8Q").substr(48, 2048), std::string(radio.begin(), radio.end()));

    std::vector<std::string> names;
    for (const auto& e : testing::fs::directory_iterator(mine + "/data/tavrik/backups")) {
        names.push_back(e.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with("_read_COM2.8Q")) << names[0];
}

}  // namespace
}  // namespace tavrik
