// SPDX-License-Identifier: GPL-3.0-or-later
// Several transfers at once, one per port: one TransferState and TransferRunner each, and
// never two on the same device. The owner polls the jobs' progress (Wait gives a bounded
// pause between display updates), cancels them all at once, and takes each job's outcome
// once it has finished. Jobs may be added while others run, as when radios are plugged in
// one after another. Not thread-safe: one owner thread calls all of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/transfer.h"
#include "util/result.h"

namespace tavrik {

struct FleetJob {
    int portNumber = 0;  // a port number (resolved through [ports] and the default rule)...
    std::string device;  // ...or, when portNumber is 0, a device path
};

// "COM3 (/dev/ttyUSB2)", or the device alone when the job names a device path.
std::string FleetJobLabel(const FleetJob& job, const std::string& device);

// A job while it runs (or has just finished and was not yet taken).
struct FleetJobStatus {
    int id = 0;  // given by Add, unique for the runner's life
    FleetJob job;
    std::string device;    // the device it was resolved to
    int status = TS_IDLE;  // TransferStatus
    int progress = 0;      // 0..100 of the current pass (the read-back counts anew)
    bool verifying = false;
    bool finished = false;
    double seconds = 0;  // since it started; its whole time once finished
};

// A finished job, handed over by TakeFinished.
struct FleetResult {
    int id = 0;
    FleetJob job;
    std::string device;
    double seconds = 0;
    std::unique_ptr<TransferState> state;  // status, error, verifyDifferences, ...
    std::vector<uint8_t> image;            // 4096 bytes: what was read, or what was written
    bool Succeeded() const;
};

class FleetRunner {
  public:
    // image: the 4096 bytes to write (each job gets its own copy); for reads, the buffer
    // each job starts from (a fresh document's image). verify applies to writes only.
    FleetRunner(std::string settingsPath, bool isRead, const uint8_t* image, bool verify);
    ~FleetRunner();  // cancels and joins every job
    FleetRunner(const FleetRunner&) = delete;
    FleetRunner& operator=(const FleetRunner&) = delete;

    // The device a job would use ("" for a port number out of range).
    std::string ResolveDevice(const FleetJob& job) const;
    // True when a job not yet taken uses this device (same path, or the same file behind it).
    bool Busy(const FleetJob& job) const;

    // Starts one job and gives its id (> 0). Fails with IDS_ERR_FLEET_NOPORT (NotFound)
    // for a port number out of range, IDS_ERR_FLEET_BUSY (InUse) when the device is busy
    // here or anywhere else in this process.
    Result<int> Add(const FleetJob& job);
    // Adds all, or none: a port given twice (by number or device, resolved) is refused
    // with IDS_ERR_FLEET_TWICE (Invalid) before anything starts.
    Status Start(const std::vector<FleetJob>& jobs);

    std::vector<FleetJobStatus> Poll() const;
    // Waits at most timeout, returning early once every job has finished. True when no
    // job is running.
    bool Wait(std::chrono::milliseconds timeout);
    bool AllFinished() const;

    void Cancel();  // asks every job to stop; returns at once
    void Join();    // waits for every job's worker
    // Joins and hands over the jobs that have finished, in the order they were added.
    std::vector<FleetResult> TakeFinished();

  private:
    struct Job;
    std::string m_settingsPath;
    bool m_isRead;
    bool m_verify;
    std::vector<uint8_t> m_image;
    std::vector<std::unique_ptr<Job>> m_jobs;
    int m_nextId = 1;
    bool m_cancelled = false;
};

}  // namespace tavrik
