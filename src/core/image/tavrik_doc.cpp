// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/tavrik_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "image/channel_cells.h"
#include "image/model_table.h"
#include "util/file_io.h"

namespace tavrik {
namespace {

constexpr char kHeaderText[] = "VKL-8Q Radio Program data v1.11";
constexpr size_t kHeaderTextSize = sizeof kHeaderText - 1;  // 31, stored without terminator
constexpr size_t kHeaderCheckSize = 25;                     // the version text is not examined
// Load compares error keys with these constants to choose its result, so LoadFile must report the
// two cases with the same ones.
constexpr char kWrongHeaderKey[] = "IDS_ERR_DATA_HEADER";
constexpr char kTooShortKey[] = "IDS_ERR_DATA_SHORT";

}  // namespace

// Both lists draw their ids from one counter, so an id names a single listener and RemoveListener
// needs no hint about which list holds it.
struct CTavrikDoc::Listeners {
    int nextId = 1;
    std::vector<std::pair<int, Listener>> refresh;
    std::vector<std::pair<int, Listener>> state;
};

struct CTavrikDoc::History {
    struct Step {
        StepName name;
        ImageBytes before;
        ImageBytes after;
    };
    // At two 4096-byte images a step, a full history takes about 1.6 MB.
    static constexpr size_t kMaxSteps = 200;

    std::deque<Step> steps;
    int position = 0;  // steps before it are done, the rest can be redone
    int saved = 0;     // position whose image is on disk; -1 when no longer reachable
    int depth = 0;
    StepName pendingName;
    ImageBytes snapshot{};
    // While a step is open its outcome is not known yet: the listeners hear of the state
    // once, when the outermost step closes, and only a step that changed a byte marks the
    // document modified.
    bool notifyPending = false;

    void Reset(bool modified) {
        steps.clear();
        position = 0;
        // For a modified image no position matches the disk, so -1 keeps Undo and Redo from
        // reporting it as unmodified.
        saved = modified ? -1 : 0;
        depth = 0;
        notifyPending = false;
    }
};

CTavrikDoc::CTavrikDoc(std::string settingsPath)
    : m_settingsPath(std::move(settingsPath)),
      m_listeners(std::make_unique<Listeners>()),
      m_history(std::make_unique<History>()) {}

CTavrikDoc::~CTavrikDoc() = default;

bool CTavrikDoc::KeepNamePresent(int channel, char nameSwitch) {
    return UpdateNamePresent(m_image, channel, nameSwitch);
}

// Clears a priority channel whose record has become empty. Returns true only when it changed the
// image.
bool CTavrikDoc::DropStalePriority() {
    const int channel = m_image.GetPriorityChannel();
    if (channel == 0 || !m_image.IsRxEmpty(channel)) {
        return false;
    }
    m_image.SetPriorityChannel(0);
    return true;
}

void CTavrikDoc::EmptyVfoField(int record, bool receive) {
    if (record == kVfoA || record == kVfoB) {
        m_image.SetFreqText(record, receive, "");
    }
}

// ---- Model table and limits

int CTavrikDoc::FindModel() const {
    // Entry 0 is also the answer when nothing matches or the table is empty.
    int result = 0;
    const std::vector<ModelEntry> table = ReadModelTable(m_settingsPath);
    for (size_t n = 0; n < table.size(); ++n) {
        const ModelEntry& e = table[n];
        bool match;
        if (e.twoBand) {
            match = std::memcmp(e.bytes.data(), m_image.data() + kBandIdentAt, kBandIdentSize) == 0;
        } else {
            // A one-band entry is compared with just one half of the identification, chosen by its
            // upper edge: one ending at 174 MHz uses the first four bytes, one ending at 470 MHz
            // the last four.
            const int at = e.band1HighMHz >= 200 ? kUpperBandIdentAt : kBandIdentAt;
            match = std::memcmp(e.bytes.data(), m_image.data() + at, 4) == 0;
        }
        if (match) {
            result = static_cast<int>(n);  // the last matching entry wins
        }
    }
    return result;
}

void CTavrikDoc::SelectModel(int n) {
    ModelEntry e;
    if (ReadModelEntry(m_settingsPath, n, &e)) {
        if (e.twoBand) {
            m_image.SetBandIdent(kBandIdentAt, e.bytes.data(), kBandIdentSize);
        } else {
            const int at = e.band1HighMHz >= 200 ? kUpperBandIdentAt : kBandIdentAt;
            m_image.SetBandIdent(at, e.bytes.data(), 4);
        }
    }
    // The order matters: UpdateLimits finds the model through the identification bytes just
    // written, and the defaults take their start frequencies from the limits. If two entries have
    // the same bytes, the limits come from the later one, not necessarily from n.
    ClearGap();
    UpdateLimits();
    LoadDefaults();
}

void CTavrikDoc::UpdateLimits() {
    ModelEntry e;
    if (!ReadModelEntry(m_settingsPath, FindModel(), &e)) {
        m_image.SetLimits(Limits{});
        return;
    }
    Limits limits = m_image.GetLimits();
    // MHz to 10 Hz units: 136 becomes 13600000.
    limits.low = e.band1LowMHz * 100000;
    if (e.twoBand) {
        limits.gapLow = e.band1HighMHz * 100000;
        limits.gapHigh = e.band2LowMHz * 100000;
        // The top limit lies 500 units, or 5 kHz, below the band edge: 174 MHz gives 17399500,
        // which is 173.995 MHz.
        limits.high = e.band2HighMHz * 100000 - 500;
    } else {
        // A one-band entry leaves the gap as the caller set it; every caller clears it first.
        limits.high = e.band1HighMHz * 100000 - 500;
    }
    m_image.SetLimits(limits);
}

void CTavrikDoc::ClearGap() {
    Limits limits = m_image.GetLimits();
    limits.gapLow = 0;
    limits.gapHigh = 0;
    m_image.SetLimits(limits);
}

// ---- Lifecycle

void CTavrikDoc::DeleteContents() {
    std::memcpy(m_header.data(), kHeaderText, kHeaderTextSize);
    // Zeroed frequency fields do not read as empty, so defaults must be loaded before the image is
    // used.
    m_image.MutableBytes().fill(0);
}

void CTavrikDoc::NewDocument() {
    DeleteContents();
    m_path.clear();
    m_modified = false;
    SelectModel(0);
    // Reset after the defaults are in, so the fresh image is the start of the history and counts
    // as unmodified.
    m_history->Reset(false);
    NotifyState();
    RefreshViews();
}

Status CTavrikDoc::Load(const std::string& path) {
    // Anything after the image is ignored, so there is no need to read further.
    Result<std::string> read =
        file_io::ReadFile(path, static_cast<size_t>(kFileSize), file_io::Oversize::Cut);
    if (!read) {
        return read.error();
    }
    const std::string& buf = read.value();
    if (std::memcmp(buf.data(), kHeaderText, std::min(buf.size(), kHeaderCheckSize)) != 0) {
        return Error(ErrorCode::BadContent, kWrongHeaderKey,
                     "%1 is not a radio program data file (it does not begin with \"%2\")",
                     {path, std::string(kHeaderText, kHeaderCheckSize)});
    }
    if (buf.size() < static_cast<size_t>(kFileSize)) {
        return Error(ErrorCode::BadContent, kTooShortKey, "%1 is truncated: %2 of %3 bytes",
                     {path, std::to_string(buf.size()), std::to_string(kFileSize)});
    }

    std::memcpy(m_header.data(), buf.data(), kHeaderSize);
    std::memcpy(m_image.MutableBytes().data(), buf.data() + kHeaderSize, kImageSize);
    m_path = path;
    m_modified = false;
    m_history->Reset(false);
    NotifyState();
    RefreshViews();
    return Status::Ok();
}

Status CTavrikDoc::Store(const std::string& path) {
    std::string bytes(reinterpret_cast<const char*>(m_header.data()), m_header.size());
    bytes.append(reinterpret_cast<const char*>(m_image.data()), m_image.size());
    const Status written = file_io::ReplaceFile(path, bytes);
    if (!written.ok()) {
        return written;
    }
    m_path = path;
    m_modified = false;
    m_history->saved = m_history->position;
    ClearGap();
    UpdateLimits();
    NotifyState();
    return Status::Ok();
}

void CTavrikDoc::SetModifiedFlag(bool modified) {
    if (modified && m_history->depth > 0) {
        return;  // the step decides when it closes: modified only if it changed the image
    }
    bool changed = m_modified != modified;
    m_modified = modified;
    // Clearing the flag also declares the current position the saved one. That alone counts as a
    // change, even if the flag was already off.
    if (!modified && m_history->saved != m_history->position) {
        m_history->saved = m_history->position;
        changed = true;
    }
    if (changed) {
        NotifyState();
    }
}

// ---- Notification

int CTavrikDoc::AddRefreshListener(Listener listener) {
    const int id = m_listeners->nextId++;
    m_listeners->refresh.emplace_back(id, std::move(listener));
    return id;
}

int CTavrikDoc::AddStateListener(Listener listener) {
    const int id = m_listeners->nextId++;
    m_listeners->state.emplace_back(id, std::move(listener));
    return id;
}

void CTavrikDoc::RemoveListener(int id) {
    for (auto* list : {&m_listeners->refresh, &m_listeners->state}) {
        std::erase_if(*list, [id](const auto& entry) { return entry.first == id; });
    }
}

void CTavrikDoc::RefreshViews() {
    // The limits are derived anew from the band bytes alone; gaps of an earlier two-band
    // model must not survive into a one-band one.
    ClearGap();
    // Done before the listeners run, so that they see limits matching the current image.
    UpdateLimits();
    // A copy, so that a listener may add or remove listeners.
    const auto listeners = m_listeners->refresh;
    // A listener removed during this round is still called in it; one added is first called in the
    // next.
    for (const auto& entry : listeners) {
        entry.second();
    }
}

void CTavrikDoc::NotifyState() {
    // Only state notices are held back during a step; RefreshViews calls its listeners at once.
    if (m_history->depth > 0) {
        m_history->notifyPending = true;
        return;
    }
    m_history->notifyPending = false;
    const auto listeners = m_listeners->state;
    for (const auto& entry : listeners) {
        entry.second();
    }
}

// ---- Undo

void CTavrikDoc::BeginStep(StepName name) {
    History& h = *m_history;
    if (h.depth++ == 0) {
        h.pendingName = std::move(name);
        h.snapshot = m_image.Bytes();
    }
}

void CTavrikDoc::EndStep() {
    History& h = *m_history;
    // An EndStep without an open step is ignored, and the test order keeps depth from going below
    // 0.
    if (h.depth == 0 || --h.depth > 0) {
        return;
    }
    // The bytes decide, so edits that cancel each other out within a step leave no entry.
    if (h.snapshot == m_image) {
        // An empty step changes neither the history nor the modified flag; only what was
        // held back while it was open is told now.
        if (h.notifyPending) {
            NotifyState();
        }
        return;
    }
    // A new edit after an undo discards the steps that could have been redone.
    h.steps.erase(h.steps.begin() + h.position, h.steps.end());
    if (h.saved > h.position) {
        h.saved = -1;  // the saved image was in the redo tail just dropped
    }
    h.steps.push_back({std::move(h.pendingName), h.snapshot, m_image.Bytes()});
    if (h.steps.size() > History::kMaxSteps) {
        h.steps.pop_front();
        // Dropping the oldest step moves the positions down by one: saved 5 becomes 4, while 0
        // becomes -1 because that image can no longer be reached.
        h.saved = h.saved > 0 ? h.saved - 1 : -1;
    }
    h.position = static_cast<int>(h.steps.size());
    m_modified = true;
    NotifyState();
}

bool CTavrikDoc::CanUndo() const {
    // Refused while a step is open, since replacing the image would upset the comparison with its
    // snapshot.
    return m_history->depth == 0 && m_history->position > 0;
}

bool CTavrikDoc::CanRedo() const {
    return m_history->depth == 0 && m_history->position < static_cast<int>(m_history->steps.size());
}

namespace {
const StepName kNoStep;
}

const StepName& CTavrikDoc::UndoStep() const {
    return CanUndo() ? m_history->steps[m_history->position - 1].name : kNoStep;
}

const StepName& CTavrikDoc::RedoStep() const {
    return CanRedo() ? m_history->steps[m_history->position].name : kNoStep;
}

void CTavrikDoc::Undo() {
    if (!CanUndo()) {
        return;
    }
    History& h = *m_history;
    // The step to undo is the one just before position, so the position moves first; Redo uses the
    // step at position and moves afterwards.
    --h.position;
    m_image.Assign(h.steps[h.position].before);
    RefreshViews();
    // Computed after the refresh, so it overrides whatever a view did to the flag meanwhile.
    m_modified = h.position != h.saved;
    NotifyState();
}

void CTavrikDoc::Redo() {
    if (!CanRedo()) {
        return;
    }
    History& h = *m_history;
    m_image.Assign(h.steps[h.position].after);
    ++h.position;
    RefreshViews();
    m_modified = h.position != h.saved;
    NotifyState();
}

void CTavrikDoc::ClearHistory() {
    // Passing the flag on keeps unsaved changes marked: with the steps gone, no undo can lead back
    // to the stored image.
    m_history->Reset(m_modified);
    NotifyState();
}

}  // namespace tavrik
