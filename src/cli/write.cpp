// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli write: a .8Q file into the radio.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "comparison.h"
#include "exchange/write_check.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"
#include "link/transfer_choices.h"
#include "link/transfer_outcome.h"
#include "transfer_backup.h"
#include "transfer_command.h"
#include "transfer_fleet.h"

namespace tavrik::cli {
namespace {

// --dry-run: the write would change something on the radio.
constexpr int kExitWouldChange = 1;

const std::string kUsage =
    std::string(
        "usage: tavrik-cli write [--port N|DEVICE | --port-search] [--trace FILE] [--no-backup]\n"
        "                        [--verify] [--backup-first | --no-backup-first]\n"
        "                        [--allow-model-change] [--force] [--dry-run] FILE.8Q\n"
        "       tavrik-cli write --port N|DEVICE --port N|DEVICE... [--no-backup] [--verify]\n"
        "                        [--force] FILE.8Q\n"
        "       tavrik-cli write --watch [--no-backup] [--verify] [--force] FILE.8Q\n"
        "Writes the data file's image (its first 2048 bytes) into the radio, or with\n"
        "several --port options into every one of those radios at once. Nothing is\n"
        "sent to any radio while a frequency of the file lies outside what its model\n"
        "can use. A write to one radio first reads that radio into a backup, refuses\n"
        "a radio of another model than the file's, and then writes the radio it read.\n"
        "Without --port a write refuses a radio that the search finds on another port\n"
        "than the configured one.\n") +
    kTransferOptionHelp + kBackupOptionHelp +
    "  --verify            read the radio back after writing and compare; a\n"
    "                      difference is named and fails with status 9\n"
    "  --backup-first      read the radio into a backup before writing, for this\n"
    "                      run even when [transfer] backupfirst=0 (the window's\n"
    "                      choice, on unless turned off); when that read fails,\n"
    "                      nothing is written. A --trace then records the write\n"
    "                      alone. One radio only: several --port options and\n"
    "                      --watch never read first\n"
    "  --no-backup-first   write without reading the radio first, for this run; its\n"
    "                      model is then not checked. Accepted with several --port\n"
    "                      options and --watch, where it changes nothing\n"
    "  --allow-model-change  write even when the radio read first is of another\n"
    "                      model than the file (its band identification changes)\n"
    "  --force             write even when the file has frequencies its model cannot\n"
    "                      use; they are listed as a warning\n"
    "  --dry-run           read the radio as the backup first does and print what\n"
    "                      writing FILE would change, as 'tavrik-cli diff' prints it;\n"
    "                      the checks only warn. Nothing is written, no backup kept,\n"
    "                      no port saved. One radio only\n"
    "  --port-search       without --port: when no radio answers on the configured\n"
    "                      port and the search finds one on another (\"searchcom\"\n"
    "                      allowing), write that radio and save its port\n"
    "  --watch             production mode: write each radio whose cable is\n"
    "                      plugged in (a new serial device, or a device appearing\n"
    "                      at a path [ports] maps), one line per radio, until\n"
    "                      Ctrl+C; then the count of radios programmed and failed\n" +
    TransferExitHelp(
        "  10   the radio read first is of another model than the file; nothing was\n"
        "       written (--allow-model-change writes it)\n"
        "  11   the file has frequencies its model cannot use; nothing was sent to any\n"
        "       radio (--force writes it)\n"
        "  12   no radio answered on the configured port, but one did on another;\n"
        "       nothing was written (give --port N, or --port-search)\n") +
    "With --dry-run: 0 when writing FILE would change nothing on the radio, 1 when\n"
    "it would change something; the failures as above.\n" +
    kFleetExitHelp +
    "In production mode the exit status is 0 when no radio failed, else that of\n"
    "the first radio that failed.\n";

struct WriteChoices {
    bool backup = true;  // keep a copy of what was written (--no-backup)
    bool verify = false;
    bool force = false;
    bool allowModelChange = false;
    bool portSearch = false;
    bool dryRun = false;
};

// What the radio held before the write, read first.
struct HeldRadio {
    HeaderBytes header{};
    ImageBytes image{};
    std::string device;        // where it answered: the write goes there
    std::string portName;      // the backups' names give this port
    std::string putBack;       // the --port of a write that puts the backup back
    std::string backupPath;    // where it was kept; empty in a dry run
    bool traceFailed = false;  // a dry run's trace could not be written to the end
};

void Warn(const std::string& text) {
    std::fprintf(stderr, "tavrik-cli: warning: %s\n", text.c_str());
}

// A word for the shell as it is, or in single quotes.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./:=+-@%,") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The image with the limits of its own model, as a file loaded from disk has them.
RadioImage WithLimits(const ImageBytes& bytes) {
    CTavrikDoc doc(SettingsPath());
    doc.ReplaceImage(bytes);
    doc.UpdateLimits();
    return doc.Image();
}

// Every frequency the file holds must be one its model can use, before any radio is
// touched. False when the write is off (the reason printed).
bool CheckLimits(const RadioImage& file, const WriteChoices& choices) {
    const std::vector<LimitFinding> findings = CheckWriteLimits(file);
    if (findings.empty()) {
        return true;
    }
    const std::string text = ErrorText(LimitsError(findings, file, DiffWord));
    if (choices.force || choices.dryRun) {
        Warn(text);
        return true;
    }
    Fail(text);
    Fail("nothing was sent to any radio; --force writes the file all the same");
    return false;
}

void WarnModelNotChecked() {
    Warn(
        "the radio is not read before the write, so its model is not checked against the "
        "file's");
}

// The radio that answered is not the one on the configured port: the user did not pick it.
void HintOtherPort(int answeredPort, bool dryRun) {
    Fail(std::string(dryRun ? "nothing was compared" : "nothing was written") + ": give --port " +
         std::to_string(answeredPort) + " to " + (dryRun ? "compare with" : "write") +
         " the radio on COM" + std::to_string(answeredPort) +
         ", or --port-search to let the search pick the radio");
}

int RefuseOtherPort(int configuredPort, int answeredPort, bool dryRun) {
    Fail(ErrorText(OtherPortError(configuredPort, answeredPort)));
    HintOtherPort(answeredPort, dryRun);
    return kExitOtherPort;
}

// Reads the radio before the write and, unless this is a dry run, keeps it as a backup.
// The exit status: anything but kExitDone (with the reason printed) when it could not be
// read or kept, or when it is a radio nobody picked; then nothing may be written.
int ReadRadioFirst(const TransferOptions& options, const WriteChoices& choices, HeldRadio* held) {
    const bool chosen = options.portNumber > 0 || !options.port.empty();
    const int configured = ConfiguredPortNumber(SettingsPath());
    TransferOptions readOptions = options;
    readOptions.verify = false;
    // A dry run is the read alone; otherwise the trace is started anew by the write.
    if (!choices.dryRun) {
        readOptions.trace.clear();
    }
    // The radio the search found is not the user's until it is accepted.
    readOptions.saveFoundPort = choices.portSearch && !choices.dryRun;
    CTavrikDoc fresh(SettingsPath());
    TransferReport report;
    const int status = ReadIntoNewDocument(fresh, readOptions, false, &held->image, &report);
    if (status != kExitDone) {
        if (!choices.dryRun) {
            Fail("nothing was written: the radio could not be read for the backup first");
        }
        return status;
    }
    if (!chosen && !choices.portSearch && report.answeredPort > 0) {
        return RefuseOtherPort(configured, report.answeredPort, choices.dryRun);
    }
    held->header = fresh.Header();
    held->device = report.device;
    held->traceFailed = report.traceFailed;
    held->portName = TransferPortName(options, report.answeredPort);
    held->putBack = options.portNumber > 0    ? std::to_string(options.portNumber)
                    : !options.port.empty()   ? options.port
                    : report.answeredPort > 0 ? std::to_string(report.answeredPort)
                                              : std::to_string(configured);
    if (choices.dryRun) {
        return kExitDone;
    }
    // Unlike the read command's backup, this one must be kept or the write is off.
    const auto stored =
        backups::Store(held->header, held->image, backups::Direction::Read, held->portName);
    if (!stored) {
        return Fail("nothing was written: the backup of the radio could not be stored: " +
                        ErrorText(stored.error()),
                    kExitFile);
    }
    held->backupPath = stored.value();
    std::fprintf(stderr, "tavrik-cli: the radio's memory was kept in %s\n",
                 held->backupPath.c_str());
    return kExitDone;
}

// After a write that did not end well: how to give the radio back what it held. Putting
// the backup back is a plain write, checks and all, so it carries the flags that the
// radio's own image needs.
void PrintPutBack(const HeldRadio& held, bool modelChanged) {
    std::string command = "tavrik-cli";
    if (!GlobalOptions().folder.empty()) {
        command += " --folder " + ShellWord(GlobalOptions().folder);
    }
    command += " write --port " + ShellWord(held.putBack);
    if (modelChanged) {
        command += " --allow-model-change";
    }
    if (!CheckWriteLimits(WithLimits(held.image)).empty()) {
        command += " --force";
    }
    command += " " + ShellWord(held.backupPath);
    std::fprintf(stderr,
                 "tavrik-cli: what the radio held before this write is kept in %s; to put it "
                 "back: %s\n",
                 held.backupPath.c_str(), command.c_str());
}

// One radio, read first: the backup, the model check, the write to the radio read.
int WriteAfterReading(const CTavrikDoc& doc, ImageBytes& buffer, const TransferOptions& options,
                      const WriteChoices& choices) {
    HeldRadio held;
    const int status = ReadRadioFirst(options, choices, &held);
    if (status != kExitDone) {
        return status;
    }
    const RadioImage radio(held.image);
    const bool modelChanged = !SameModel(radio, doc.Image());
    if (modelChanged) {
        const std::string text = ErrorText(ModelChangeError(radio, doc.Image()));
        if (!choices.allowModelChange && !choices.dryRun) {
            Fail(text);
            return Fail("nothing was written; --allow-model-change writes the file all the same",
                        kExitModel);
        }
        Warn(text);
    }
    if (choices.dryRun) {
        const size_t changes = PrintComparison(radio, doc.Image(), CompareScope::Radio);
        if (held.traceFailed) {
            return kExitTrace;
        }
        if (OutputFailed()) {
            return kExitOutput;
        }
        return changes == 0 ? kExitDone : kExitWouldChange;
    }
    // A Ctrl+C that came as the read ended found nothing left to cancel; the write must not
    // start after it.
    if (InterruptGuard::Interrupted()) {
        return Fail("cancelled before the write began; no block was sent to the radio",
                    kExitCancelled);
    }
    // The radio written is the one just read: with several cables plugged in, "com" or a
    // new search might lead to another.
    TransferOptions writeOptions;
    writeOptions.port = held.device;
    writeOptions.trace = options.trace;
    writeOptions.verify = choices.verify;
    TransferReport report;
    const int written = RunTransfer(false, buffer.data(), writeOptions, &report);
    if (written != kExitDone) {
        PrintPutBack(held, modelChanged);
        return written;
    }
    StoreTransferBackup(choices.backup, doc.Header(), buffer, backups::Direction::Write,
                        held.portName);
    return report.traceFailed ? kExitTrace : kExitDone;
}

int WriteWithoutReading(const CTavrikDoc& doc, ImageBytes& buffer, TransferOptions options,
                        const WriteChoices& choices) {
    WarnModelNotChecked();
    const bool chosen = options.portNumber > 0 || !options.port.empty();
    options.confirmOtherPort = !chosen && !choices.portSearch;
    TransferReport report;
    const int status = RunTransfer(false, buffer.data(), options, &report);
    if (status == kExitOtherPort) {
        HintOtherPort(report.answeredPort, false);
    } else if (status == kExitDone) {
        StoreTransferBackup(choices.backup, doc.Header(), buffer, backups::Direction::Write,
                            TransferPortName(options, report.answeredPort));
        return report.traceFailed ? kExitTrace : kExitDone;
    }
    return status;
}

int RunWrite(std::vector<std::string>& args) {
    std::vector<TransferOptions> ports;
    std::string trace;
    if (!TakeTransferPorts(args, &ports, &trace)) {
        return kExitUsage;
    }
    WriteChoices choices;
    choices.backup = TakeBackupOption(args);
    choices.verify = TakeFlag(args, {"--verify"});
    const bool backupFirst = TakeFlag(args, {"--backup-first"});
    const bool noBackupFirst = TakeFlag(args, {"--no-backup-first"});
    choices.allowModelChange = TakeFlag(args, {"--allow-model-change"});
    choices.force = TakeFlag(args, {"--force"});
    choices.dryRun = TakeFlag(args, {"--dry-run"});
    choices.portSearch = TakeFlag(args, {"--port-search"});
    const bool watch = TakeFlag(args, {"--watch"});
    const bool several = watch || ports.size() > 1;
    if (backupFirst && noBackupFirst) {
        return Fail("--backup-first and --no-backup-first exclude each other", kExitUsage);
    }
    if (watch && !ports.empty()) {
        return Fail("--watch finds the ports itself: it takes no --port", kExitUsage);
    }
    if (several && !trace.empty()) {
        return Fail("--trace records one port: use it with a single --port", kExitUsage);
    }
    if (several && backupFirst) {
        return Fail("--backup-first works on one port: use it with a single --port", kExitUsage);
    }
    if (several && choices.dryRun) {
        return Fail("--dry-run works on one port: use it with a single --port or none", kExitUsage);
    }
    if (choices.portSearch && (watch || !ports.empty())) {
        return Fail("--port-search lets the search pick the radio: it takes no --port or --watch",
                    kExitUsage);
    }
    TransferOptions options = ports.empty() ? TransferOptions{} : ports.front();
    options.trace = trace;
    options.verify = choices.verify;
    if (args.size() != 1) {
        return Fail(args.empty() ? "write needs FILE.8Q (try write --help)"
                                 : "write: unexpected argument '" + args[1] + "'",
                    kExitUsage);
    }
    CTavrikDoc doc(SettingsPath());
    if (const Status loaded = doc.Load(args[0]); !loaded) {
        return Fail(ErrorText(loaded.error()), kExitFile);
    }
    // As the program does before every transfer: the derived bytes follow the channels.
    doc.UpdateImageIndexes();
    if (!CheckLimits(doc.Image(), choices)) {
        return kExitLimits;
    }
    ImageBytes buffer = doc.Image();
    if (several) {
        WarnModelNotChecked();
        return watch ? RunWatchWrite(doc.Header(), buffer, choices.verify, choices.backup)
                     : RunFleetWrite(doc.Header(), buffer, ports, choices.verify, choices.backup);
    }
    // The flags hold for this run; the remembered choice is the window's.
    const bool readFirst = choices.dryRun || backupFirst ||
                           (!noBackupFirst && transfer_choices::BackupBeforeWriting());
    return readFirst ? WriteAfterReading(doc, buffer, options, choices)
                     : WriteWithoutReading(doc, buffer, options, choices);
}

// Must stay below kUsage: objects in one file are initialised in order of definition, and this one
// hands out a pointer into that string.
const bool registered =
    RegisterCommand({"write", "write a .8Q file into the radio", kUsage.c_str(), RunWrite});

}  // namespace
}  // namespace tavrik::cli
