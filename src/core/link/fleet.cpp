// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/fleet.h"

#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "link/serial_port.h"

namespace tavrik {
namespace {

// Two names for one device (a port number and its mapped path, or a link and its target)
// must not get two workers: devices in use anywhere in this process, by the file they lead to.
std::mutex g_devicesMutex;
std::set<std::string> g_devicesInUse;

// Follows links to the real file, so a by-id link and the node it points to give the same key. A
// path that cannot be resolved is its own key.
std::string DeviceKey(const std::string& device) {
    char* real = ::realpath(device.c_str(), nullptr);
    if (real == nullptr) {
        return device;
    }
    std::string key(real);
    ::free(real);
    return key;
}

// Test and insertion happen under one lock, so of two threads asking for the same key exactly one
// gets true.
bool ClaimDevice(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    return g_devicesInUse.insert(key).second;
}

void ReleaseDevice(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    g_devicesInUse.erase(key);
}

double SecondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string JobName(const FleetJob& job) {
    return job.portNumber > 0 ? "COM" + std::to_string(job.portNumber) : job.device;
}

Error NoSuchPort(const FleetJob& job) {
    return Error(ErrorCode::NotFound, "IDS_ERR_FLEET_NOPORT", "no such port: %1", {JobName(job)});
}

Error DeviceBusy(const FleetJob& job, const std::string& device) {
    return Error(ErrorCode::InUse, "IDS_ERR_FLEET_BUSY", "%1 is already in use by another transfer",
                 {FleetJobLabel(job, device)});
}

}  // namespace

std::string FleetJobLabel(const FleetJob& job, const std::string& device) {
    return job.portNumber > 0 ? JobName(job) + " (" + device + ")" : device;
}

// One transfer and all that its worker is pointed at. Jobs are kept on the heap, so these
// addresses stay valid while the job list grows or shrinks.
struct FleetRunner::Job {
    int id = 0;
    FleetJob job;
    std::string device;
    std::string key;
    std::vector<uint8_t> image;
    std::unique_ptr<TransferState> state = std::make_unique<TransferState>();
    SerialPort port;
    std::chrono::steady_clock::time_point started;
    // When the owner first saw it finished (Poll and AllFinished are const to the owner).
    mutable std::chrono::steady_clock::time_point ended;
    mutable bool endSeen = false;
    // Last, so that it is destroyed first: the worker is joined before the state, the
    // port and the buffer go.
    TransferRunner runner;

    // The worker is stopped before the key is given back; otherwise a new job could claim the
    // device and run beside it.
    ~Job() {
        runner.Cancel();
        runner.Join();
        ReleaseDevice(key);
    }

    bool Finished() const { return state->finished.load() != 0; }
    // Records when the end was noticed, not when it happened, and only once: a worker done at 12.0
    // s but first looked at after 12.4 s counts as 12.4 s.
    void NoteEnd() const {
        if (!endSeen && Finished()) {
            ended = std::chrono::steady_clock::now();
            endSeen = true;
        }
    }
    double Seconds() const {
        return SecondsBetween(started, endSeen ? ended : std::chrono::steady_clock::now());
    }
};

// The done status must match the direction: a read that shows TS_WRITE_DONE has not succeeded.
bool FleetResult::Succeeded() const {
    if (!state) {
        return false;
    }
    return state->status.load() == (state->isRead != 0 ? TS_READ_DONE : TS_WRITE_DONE);
}

// Copies kImageSize bytes at once, for a read too, so image must point to that many; the caller
// need not keep them. Verifying is dropped for reads.
FleetRunner::FleetRunner(std::string settingsPath, bool isRead, const uint8_t* image, bool verify)
    : m_settingsPath(std::move(settingsPath)),
      m_isRead(isRead),
      m_verify(verify && !isRead),
      m_image(image, image + kImageSize) {}

// Every worker is told to stop before the first is waited for, so they wind down side by side.
FleetRunner::~FleetRunner() {
    Cancel();
    Join();
}

// A port number other than 0 wins over the device path. An empty result means that no device is
// known.
std::string FleetRunner::ResolveDevice(const FleetJob& job) const {
    if (job.portNumber != 0) {
        return PortDevice(job.portNumber, m_settingsPath);
    }
    return job.device;
}

// Sees only this runner's jobs, including finished ones not yet taken; devices held by other
// runners show up in ClaimDevice.
bool FleetRunner::Busy(const FleetJob& job) const {
    const std::string key = DeviceKey(ResolveDevice(job));
    return std::any_of(m_jobs.begin(), m_jobs.end(),
                       [&](const std::unique_ptr<Job>& j) { return j->key == key; });
}

Result<int> FleetRunner::Add(const FleetJob& job) {
    const std::string device = ResolveDevice(job);
    if (device.empty()) {
        return NoSuchPort(job);
    }
    auto entry = std::make_unique<Job>();
    const std::string key = DeviceKey(device);
    if (!ClaimDevice(key)) {
        return DeviceBusy(job, device);
    }
    // Set only after the claim succeeded. On the refused path above the key is still empty, so
    // ~Job does not free a device that another transfer holds.
    entry->key = key;
    entry->id = m_nextId++;
    entry->job = job;
    entry->device = device;
    // Each job has its own copy, so parallel workers never share a buffer.
    entry->image = m_image;
    entry->port.SetSettingsPath(m_settingsPath);
    TransferState& state = *entry->state;
    state.port = &entry->port;
    state.settingsPath = m_settingsPath;
    state.isRead = m_isRead ? 1 : 0;
    state.image = entry->image.data();
    state.fixedPort = job.portNumber;
    state.fixedDevice = job.portNumber != 0 ? std::string() : job.device;
    state.verify = m_verify ? 1 : 0;
    entry->started = std::chrono::steady_clock::now();
    if (!entry->runner.Start(state)) {
        return DeviceBusy(job, device);  // entry's destructor gives the device back
    }
    if (m_cancelled) {
        // A job added after Cancel stops before it reaches the radio: the worker looks at
        // the cancel before its first byte.
        entry->runner.Cancel();
    }
    const int id = entry->id;
    m_jobs.push_back(std::move(entry));
    return id;
}

// The whole list is checked before anything starts: if port 3 leads to /dev/ttyUSB0 and that path
// is listed too, the second entry is refused and no worker runs.
Status FleetRunner::Start(const std::vector<FleetJob>& jobs) {
    std::set<std::string> keys;
    for (const FleetJob& job : jobs) {
        const std::string device = ResolveDevice(job);
        if (device.empty()) {
            return NoSuchPort(job);
        }
        if (!keys.insert(DeviceKey(device)).second || Busy(job)) {
            return Error(ErrorCode::Invalid, "IDS_ERR_FLEET_TWICE",
                         "%1 leads to a device given before", {FleetJobLabel(job, device)});
        }
    }
    for (const FleetJob& job : jobs) {
        if (const Result<int> added = Add(job); !added) {
            // A device may still be held by another runner. Cancel then stops all jobs of this
            // runner, including those added before this call; they stay listed until TakeFinished.
            Cancel();
            Join();
            return added.error();
        }
    }
    return Status::Ok();
}

std::vector<FleetJobStatus> FleetRunner::Poll() const {
    std::vector<FleetJobStatus> out;
    out.reserve(m_jobs.size());
    for (const auto& j : m_jobs) {
        // Looked at before the status is loaded; the other way round, a job could be reported
        // finished with a status from before its end.
        j->NoteEnd();
        FleetJobStatus s;
        s.id = j->id;
        s.job = j->job;
        s.device = j->device;
        s.status = j->state->status.load();
        s.progress = j->state->progress.load();
        s.verifying = j->state->verifying.load() != 0;
        s.finished = j->endSeen;
        s.seconds = j->Seconds();
        out.push_back(std::move(s));
    }
    return out;
}

bool FleetRunner::AllFinished() const {
    bool all = true;
    for (const auto& j : m_jobs) {
        j->NoteEnd();
        // No early exit, so that the end of every job is noted in each pass. With no jobs the
        // result is true.
        all = all && j->endSeen;
    }
    return all;
}

bool FleetRunner::Wait(std::chrono::milliseconds timeout) {
    // The workers tell their end only through atomics; a short timed sleep between looks
    // keeps the recorded times close and costs nothing measurable.
    constexpr std::chrono::milliseconds kStep(10);
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!AllFinished()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            return false;
        }
        // The last sleep is cut to the time left: with 4 ms to go it asks for 4 ms, not 10.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStep, until - now));
    }
    return true;
}

// Only asks the workers to stop and returns; Join does the waiting. The flag makes Add cancel
// later jobs as well.
void FleetRunner::Cancel() {
    m_cancelled = true;
    for (auto& j : m_jobs) {
        j->runner.Cancel();
    }
}

void FleetRunner::Join() {
    for (auto& j : m_jobs) {
        j->runner.Join();
        j->NoteEnd();
    }
}

std::vector<FleetResult> FleetRunner::TakeFinished() {
    std::vector<FleetResult> out;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        Job& j = **it;
        j.NoteEnd();
        if (!j.endSeen) {
            ++it;
            continue;
        }
        // The finished flag is set while the thread still runs, so it is joined before its port
        // and buffer are touched.
        j.runner.Join();
        j.port.Close();
        FleetResult r;
        r.id = j.id;
        r.job = j.job;
        r.device = j.device;
        r.seconds = j.Seconds();
        r.image = std::move(j.image);
        r.state = std::move(j.state);
        // The state outlives the job, so its pointers are turned away from the job's members: the
        // image to the result's buffer, the port to null.
        r.state->image = r.image.data();
        r.state->port = nullptr;
        out.push_back(std::move(r));
        // Destroys the job and so releases its device, which can then be added again.
        it = m_jobs.erase(it);
    }
    return out;
}

}  // namespace tavrik
