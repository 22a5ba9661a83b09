// tavrik-cli read, write and ports against the virtual radio: the files they leave, their
// exit codes and their one-line messages, and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../cli/cli_support.h"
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

class CliLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        radio = testing::RandomBytes(2048, 3);
        testing::WriteFile(dir / "radio.8Q", testing::DataFile(radio));
    }
    void StartSim(std::vector<std::string> options, int com = 1, const std::string& search = "0") {
        std::vector<std::string> args = {"--no-pacing", "--load", dir / "radio.8Q", "--save",
                                         dir / "saved.8Q"};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<Sim>(args);
        ASSERT_FALSE(sim->device().empty());
        settings = testing::WriteSettings(dir, com, search, {{1, sim->device()}});
    }
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir.path().string()});
        return RunCli(args);
    }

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
    ASSERT_EQ(file.size(), 4144u);
    EXPECT_EQ(file.substr(48, 2048), std::string(radio.begin(), radio.end()));

    // What the radio does not send is what a new document holds.
    CTavrikDoc fresh(settings);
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
    ASSERT_EQ(doc.Load(dir / "in.8Q"), CTavrikDoc::LoadResult::Ok);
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
        const int value = profile::ReadInt("setup", "com", 1, settings);
        EXPECT_NE(
            r.err.find("tavrik-cli: warning: the setting \"com\" is " + std::to_string(value) +
                       ", not a port number from 1 to 255; COM1 is used\n"),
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
    settings = testing::WriteSettings(dir, 2, "1", {{12, "/dev/null"}});
    testing::Child c = testing::Child::Spawn(
        testing::BinPath("tavrik-cli"), {"--folder", dir.path().string(), "ports"}, STDOUT_FILENO);
    const std::string out = c.ReadAll(10000);
    EXPECT_EQ(c.Wait(10000), 0);
    c.Kill();
    EXPECT_NE(out.find("  COM1   /dev/ttyUSB0"), std::string::npos) << out;
    EXPECT_NE(out.find("* COM2   /dev/ttyUSB1"), std::string::npos) << out;
    EXPECT_NE(out.find("  COM8   /dev/ttyUSB7"), std::string::npos) << out;
    EXPECT_NE(out.find("  COM12  /dev/null                present"), std::string::npos) << out;
    EXPECT_EQ(out.find("COM9 "), std::string::npos) << out;
}

}  // namespace
}  // namespace tavrik
