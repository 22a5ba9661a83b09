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

#include "image/model_table.h"

namespace tavrik {
namespace {

constexpr char kHeaderText[] = "VKL-8Q Radio Program data v1.11";
constexpr size_t kHeaderTextSize = sizeof kHeaderText - 1;  // 31, stored without terminator
constexpr size_t kHeaderCheckSize = 25;                     // the version text is not examined
constexpr char kMarker[] = "LISTENIN";

constexpr int kRecordSize = 16;
constexpr int kRecordCount = kImageSize / kRecordSize;

// Record fields.
constexpr int kRxFreq = 0;
constexpr int kRxTone = 4;
constexpr int kOffset = 5;
constexpr int kTxTone = 9;
constexpr int kFlags = 10;
constexpr int kStep = 11;
constexpr int kName = 12;

// Bits of the flags byte.
constexpr uint8_t kShiftMask = 0x03;
constexpr uint8_t kRxInverted = 0x08;
constexpr uint8_t kNamePresent = 0x10;
constexpr uint8_t kTxInverted = 0x20;
constexpr uint8_t kWide = 0x40;
constexpr uint8_t kHighPower = 0x80;

// Image offsets outside the records.
constexpr int kBandIdent = 0x780;
constexpr int kMarkerAt = 0x7B0;
constexpr int kSquelch = 0x7C2;
constexpr int kVox = 0x7C3;
constexpr int kTxLimit = 0x7C4;
constexpr int kOptionsA = 0x7C5;
constexpr int kOptionsB = 0x7C6;
constexpr int kFirstChannel = 0x7C7;
constexpr int kFirstPreset = 0x7C9;
constexpr int kPriorityChannel = 0x7CA;
constexpr int kBitmap = 0x7D0;
constexpr int kPresetBase = 2016;  // GetWordBE base of the presets: 0x7E0 for preset 1

constexpr uint8_t kChannelFlagBit = 0x01;
constexpr uint8_t kBusyLockBit = 0x02;
constexpr uint8_t kKeyBeepBit = 0x08;
constexpr uint8_t kShowChannelBit = 0x10;
constexpr uint8_t kPowerSaveBit = 0x80;
constexpr uint8_t kPriorityScanBit = 0x08;
constexpr uint8_t kScanModeBit = 0x10;

constexpr int32_t k200MHz = 20000000;

// A record index outside the image reads as an empty record and writes go nowhere, so a
// stray index from a caller can never reach memory beyond the image.
const uint8_t* Record(const ImageBytes& image, int index) {
    static const std::array<uint8_t, kRecordSize> blank = [] {
        std::array<uint8_t, kRecordSize> r;
        r.fill(0xFF);
        return r;
    }();
    if (index < 0 || index >= kRecordCount) {
        return blank.data();
    }
    return image.data() + kRecordSize * index;
}

uint8_t* Record(ImageBytes& image, int index) {
    thread_local std::array<uint8_t, kRecordSize> scratch;
    if (index < 0 || index >= kRecordCount) {
        return scratch.data();
    }
    return image.data() + kRecordSize * index;
}

int Bit(uint8_t byte, uint8_t mask) {
    return (byte & mask) ? 1 : 0;
}

void PutBit(uint8_t& byte, uint8_t mask, int on) {
    byte = static_cast<uint8_t>(on ? (byte | mask) : (byte & ~mask));
}

// Offset of a GetWordBE word, or -1 when the word would not lie inside the image.
int WordOffset(int base, int index) {
    const int64_t at = static_cast<int64_t>(base) - 2 + 2 * static_cast<int64_t>(index);
    return (at < 0 || at > kImageSize - 2) ? -1 : static_cast<int>(at);
}

// The channel table's reading of a frequency text: the digits without the point.
int64_t DigitsWithoutPoint(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (c == '.') {
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct CTavrikDoc::Listeners {
    int nextId = 1;
    std::vector<std::pair<int, Listener>> refresh;
    std::vector<std::pair<int, Listener>> state;
};

struct CTavrikDoc::History {
    struct Step {
        std::string name;
        ImageBytes before;
        ImageBytes after;
    };
    static constexpr size_t kMaxSteps = 200;

    std::deque<Step> steps;
    int position = 0;  // steps before it are done, the rest can be redone
    int saved = 0;     // position whose image is on disk; -1 when no longer reachable
    int depth = 0;
    std::string pendingName;
    ImageBytes snapshot{};
    // While a step is open its outcome is not known yet: the listeners hear of the state
    // once, when the outermost step closes, and only a step that changed a byte marks the
    // document modified.
    bool notifyPending = false;

    void Reset(bool modified) {
        steps.clear();
        position = 0;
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

// ---- Record fields

bool CTavrikDoc::IsRxEmpty(int index) const {
    return Record(m_image, index)[kRxFreq + 3] > 0x99;
}

bool CTavrikDoc::IsOffsetEmpty(int index) const {
    return Record(m_image, index)[kOffset + 3] > 0x99;
}

bool CTavrikDoc::IsTxBlank(int index) const {
    const uint8_t* r = Record(m_image, index);
    return IsRxEmpty(index) || std::memcmp(r + kRxFreq, r + kOffset, 4) == 0;
}

std::string CTavrikDoc::GetFreqText(int index, bool receive) const {
    return BcdToText(Record(m_image, index) + (receive ? kRxFreq : kOffset));
}

void CTavrikDoc::SetFreqText(int index, bool receive, std::string_view text) {
    TextToBcd(text, receive, GetLimits(), Record(m_image, index) + (receive ? kRxFreq : kOffset));
}

std::string CTavrikDoc::GetLimitText(int which) const {
    return FormatFrequency(which <= 0 ? m_nLowLimit : m_nHighLimit);
}

int CTavrikDoc::CheckFrequency(std::string_view text) const {
    if (text.empty()) {
        return 0;
    }
    const int32_t v = ParseFrequency(text);
    if (v > m_nHighLimit) {
        return 1;
    }
    return v < m_nLowLimit ? -1 : 0;
}

int CTavrikDoc::GetToneCode(int index, bool receive) const {
    const uint8_t* r = Record(m_image, index);
    return ToneCodeFromByte(r[receive ? kRxTone : kTxTone],
                            Bit(r[kFlags], receive ? kRxInverted : kTxInverted));
}

void CTavrikDoc::SetToneCode(int index, bool receive, int toneCode) {
    uint8_t* r = Record(m_image, index);
    bool inverted = false;
    ToneCodeToByte(toneCode, &r[receive ? kRxTone : kTxTone], &inverted);
    PutBit(r[kFlags], receive ? kRxInverted : kTxInverted, inverted);
}

bool CTavrikDoc::IsDcsInverted(int index, bool receive) const {
    return Bit(Record(m_image, index)[kFlags], receive ? kRxInverted : kTxInverted);
}

void CTavrikDoc::SetDcsInverted(int index, bool receive, int on) {
    PutBit(Record(m_image, index)[kFlags], receive ? kRxInverted : kTxInverted, on);
}

int CTavrikDoc::GetShift(int index) const {
    const int d = Record(m_image, index)[kFlags] & kShiftMask;
    return d == 3 ? 0 : d;
}

void CTavrikDoc::SetShift(int index, int direction) {
    uint8_t& flags = Record(m_image, index)[kFlags];
    flags = static_cast<uint8_t>((flags & ~kShiftMask) | (direction & kShiftMask));
}

int CTavrikDoc::GetWide(int index) const {
    return Bit(Record(m_image, index)[kFlags], kWide);
}
void CTavrikDoc::SetWide(int index, int on) {
    PutBit(Record(m_image, index)[kFlags], kWide, on);
}

int CTavrikDoc::GetHighPower(int index) const {
    return Bit(Record(m_image, index)[kFlags], kHighPower);
}
void CTavrikDoc::SetHighPower(int index, int on) {
    PutBit(Record(m_image, index)[kFlags], kHighPower, on);
}

NameBytes CTavrikDoc::GetName(int index) const {
    const uint8_t* r = Record(m_image, index) + kName;
    return {r[0], r[1], r[2], r[3]};
}

void CTavrikDoc::SetName(int index, const NameBytes& name) {
    std::memcpy(Record(m_image, index) + kName, name.data(), name.size());
}

void CTavrikDoc::SetNamePresent(int index, int on) {
    PutBit(Record(m_image, index)[kFlags], kNamePresent, on);
}

int CTavrikDoc::GetStep(int index) const {
    const int step = Record(m_image, index)[kStep];
    return step > 5 ? 0 : step;
}
void CTavrikDoc::SetStep(int index, int value) {
    Record(m_image, index)[kStep] = static_cast<uint8_t>(value);
}

// ---- Option bytes

int CTavrikDoc::GetSquelch() const {
    return std::min<int>(m_image[kSquelch], 9);
}
void CTavrikDoc::SetSquelch(int value) {
    m_image[kSquelch] = static_cast<uint8_t>(value);
}
int CTavrikDoc::GetVox() const {
    return std::min<int>(m_image[kVox], 9);
}
void CTavrikDoc::SetVox(int value) {
    m_image[kVox] = static_cast<uint8_t>(value);
}
int CTavrikDoc::GetTxLimit() const {
    return std::min<int>(m_image[kTxLimit], 6);
}
void CTavrikDoc::SetTxLimit(int value) {
    m_image[kTxLimit] = static_cast<uint8_t>(value);
}

int CTavrikDoc::GetChannelFlag() const {
    return Bit(m_image[kOptionsA], kChannelFlagBit);
}
void CTavrikDoc::SetChannelFlag(int on) {
    PutBit(m_image[kOptionsA], kChannelFlagBit, on);
}
int CTavrikDoc::GetBusyLock() const {
    return Bit(m_image[kOptionsA], kBusyLockBit);
}
void CTavrikDoc::SetBusyLock(int on) {
    PutBit(m_image[kOptionsA], kBusyLockBit, on);
}
int CTavrikDoc::GetKeyBeep() const {
    return Bit(m_image[kOptionsA], kKeyBeepBit);
}
void CTavrikDoc::SetKeyBeep(int on) {
    PutBit(m_image[kOptionsA], kKeyBeepBit, on);
}
int CTavrikDoc::GetShowChannel() const {
    return Bit(m_image[kOptionsA], kShowChannelBit);
}
void CTavrikDoc::SetShowChannel(int on) {
    PutBit(m_image[kOptionsA], kShowChannelBit, on);
}
int CTavrikDoc::GetPowerSave() const {
    return Bit(m_image[kOptionsA], kPowerSaveBit);
}
void CTavrikDoc::SetPowerSave(int on) {
    PutBit(m_image[kOptionsA], kPowerSaveBit, on);
}
int CTavrikDoc::GetPriorityScan() const {
    return Bit(m_image[kOptionsB], kPriorityScanBit);
}
void CTavrikDoc::SetPriorityScan(int on) {
    PutBit(m_image[kOptionsB], kPriorityScanBit, on);
}
int CTavrikDoc::GetScanMode() const {
    return Bit(m_image[kOptionsB], kScanModeBit);
}
void CTavrikDoc::SetScanMode(int on) {
    PutBit(m_image[kOptionsB], kScanModeBit, on);
}

int CTavrikDoc::GetBackLight() const {
    return std::min(m_image[kOptionsB] >> 6, 2);
}
void CTavrikDoc::SetBackLight(int value) {
    m_image[kOptionsB] = static_cast<uint8_t>((m_image[kOptionsB] & 0x3F) | ((value & 0x03) << 6));
}

int CTavrikDoc::GetPriorityChannel() const {
    const int v = m_image[kPriorityChannel];
    return v > 99 ? 0 : v;
}
void CTavrikDoc::SetPriorityChannel(int value) {
    m_image[kPriorityChannel] = static_cast<uint8_t>(value);
}

int CTavrikDoc::GetWordBE(int base, int index) const {
    const int at = WordOffset(base, index);
    if (at < 0) {
        return 0xFFFF;
    }
    return m_image[at] << 8 | m_image[at + 1];
}

void CTavrikDoc::SetWordBE(int base, int index, int value) {
    const int at = WordOffset(base, index);
    if (at < 0) {
        return;
    }
    m_image[at] = static_cast<uint8_t>(value / 256);
    m_image[at + 1] = static_cast<uint8_t>(value % 256);
}

void CTavrikDoc::UpdateImageIndexes() {
    std::memcpy(&m_image[kMarkerAt], kMarker, 8);

    bool found = false;
    for (int n = 1; n <= kChannelCount; ++n) {
        const bool used = !IsRxEmpty(n);
        PutBit(m_image[kBitmap + (n - 1) / 8], static_cast<uint8_t>(1u << ((n - 1) % 8)), used);
        if (!found) {
            m_image[kFirstChannel] = static_cast<uint8_t>(used ? n - 1 : 0);
            found = used;
        }
    }

    for (int k = 1; k <= 15; ++k) {
        // 210, not the list size, is the bound the radio expects here.
        if (GetWordBE(kPresetBase, k) < 210) {
            m_image[kFirstPreset] = static_cast<uint8_t>(k - 1);
            break;
        }
        m_image[kFirstPreset] = 0;
    }
}

void CTavrikDoc::SetTransmitOffset(int index, int32_t rx, int32_t tx) {
    int direction = 0;
    int32_t offset = 0;
    if (rx > tx) {
        direction = 1;
        offset = rx - tx;
    } else if (rx < tx) {
        direction = 2;
        offset = tx - rx;
    }
    SetShift(index, direction);
    SetFreqText(index, false, FormatFrequency(offset));
}

std::string CTavrikDoc::GetTransmitText(int index) const {
    const std::string rx = GetFreqText(index, true);
    const std::string offset = GetFreqText(index, false);
    if (EqualNoCase(rx, offset)) {
        return {};
    }
    const int64_t r = DigitsWithoutPoint(rx);
    const int64_t o = DigitsWithoutPoint(offset);
    switch (GetShift(index)) {
        case 1:
            return FormatFrequency(static_cast<int32_t>(r - o));
        case 2:
            return FormatFrequency(static_cast<int32_t>(r + o));
        default:
            return rx;
    }
}

// ---- Model table and limits

int CTavrikDoc::FindModel() const {
    int result = 0;
    const std::vector<ModelEntry> table = ReadModelTable(m_settingsPath);
    for (size_t n = 0; n < table.size(); ++n) {
        const ModelEntry& e = table[n];
        bool match;
        if (e.twoBand) {
            match = std::memcmp(e.bytes.data(), &m_image[kBandIdent], 8) == 0;
        } else {
            const int at = kBandIdent + (e.band1HighMHz >= 200 ? 4 : 0);
            match = std::memcmp(e.bytes.data(), &m_image[at], 4) == 0;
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
            std::memcpy(&m_image[kBandIdent], e.bytes.data(), 8);
        } else {
            const int at = kBandIdent + (e.band1HighMHz >= 200 ? 4 : 0);
            std::memcpy(&m_image[at], e.bytes.data(), 4);
        }
    }
    m_nGapLow = 0;
    m_nGapHigh = 0;
    UpdateLimits();
    LoadDefaults();
}

void CTavrikDoc::UpdateLimits() {
    ModelEntry e;
    if (!ReadModelEntry(m_settingsPath, FindModel(), &e)) {
        m_nLowLimit = 10000000;
        m_nHighLimit = 52000000;
        m_nGapLow = 0;
        m_nGapHigh = 0;
        return;
    }
    m_nLowLimit = e.band1LowMHz * 100000;
    if (e.twoBand) {
        m_nGapLow = e.band1HighMHz * 100000;
        m_nGapHigh = e.band2LowMHz * 100000;
        m_nHighLimit = e.band2HighMHz * 100000 - 500;
    } else {
        m_nHighLimit = e.band1HighMHz * 100000 - 500;
    }
}

// ---- Lifecycle

void CTavrikDoc::DeleteContents() {
    std::memcpy(m_header.data(), kHeaderText, kHeaderTextSize);
    m_image.fill(0);
}

void CTavrikDoc::LoadDefaults() {
    for (int n = 1; n <= kChannelCount; ++n) {
        uint8_t* r = Record(m_image, n);
        std::memset(r + kRxFreq, 0xFF, 4);
        r[kRxTone] = 0;
        std::memset(r + kOffset, 0xFF, 4);
        r[kTxTone] = 0;
        r[kFlags] = kWide | kHighPower;
        std::memset(r + kName, 0xFF, 4);
    }
    for (int vfo : {kVfoB, kVfoA}) {
        uint8_t* r = Record(m_image, vfo);
        std::memset(r + kRxFreq, 0xFF, 4);
        r[kRxTone] = 0;
        std::memset(r + kOffset, 0xFF, 4);
        r[kTxTone] = 0;
        r[kFlags] = kWide | kHighPower;
        r[kStep] = 0;
    }

    const std::string low = GetLimitText(0);
    const std::string noOffset = "000.00000";
    SetFreqText(1, true, low);
    SetFreqText(1, false, noOffset);
    auto setVfo = [&](int vfo, const std::string& freq) {
        SetFreqText(vfo, true, freq);
        SetFreqText(vfo, false, noOffset);
    };
    if (m_nGapLow != 0 || m_nGapHigh != 0) {
        setVfo(kVfoA, low);
        setVfo(kVfoB, FormatFrequency(m_nGapHigh));
    } else if (m_nLowLimit < k200MHz) {
        setVfo(kVfoA, low);
    } else {
        setVfo(kVfoB, low);
    }

    std::memcpy(&m_image[kMarkerAt], kMarker, 8);
    m_image[0x7C0] = 0x76;
    m_image[0x7C1] = 0x95;
    m_image[kSquelch] = 5;
    m_image[kVox] = 5;
    m_image[kTxLimit] = 6;
    m_image[kOptionsA] = kPowerSaveBit;
    m_image[kOptionsB] = 0x48;
    m_image[0x7CB] = 5;
}

void CTavrikDoc::NewDocument() {
    DeleteContents();
    m_path.clear();
    m_modified = false;
    SelectModel(0);
    m_history->Reset(false);
    NotifyState();
    RefreshViews();
}

CTavrikDoc::LoadResult CTavrikDoc::Load(const std::string& path, std::string* error) {
    auto fail = [&](LoadResult result, const std::string& why) {
        if (error) {
            *error = why;
        }
        return result;
    };

    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return fail(LoadResult::CannotOpen, "cannot open " + path + ": " + ErrnoText(errno));
    }
    std::array<uint8_t, kFileSize> buf{};
    // Anything after the image is ignored, so there is no need to read further.
    const size_t got = std::fread(buf.data(), 1, buf.size(), f);
    const bool readFailed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (readFailed) {
        return fail(LoadResult::CannotOpen, "cannot read " + path + ": " + ErrnoText(err));
    }
    if (std::memcmp(buf.data(), kHeaderText, std::min(got, kHeaderCheckSize)) != 0) {
        return fail(LoadResult::WrongHeader,
                    path + " is not a radio program data file (it does not begin with \"" +
                        std::string(kHeaderText, kHeaderCheckSize) + "\")");
    }
    if (got < static_cast<size_t>(kFileSize)) {
        return fail(LoadResult::TooShort, path + " is truncated: " + std::to_string(got) + " of " +
                                              std::to_string(kFileSize) + " bytes");
    }

    std::memcpy(m_header.data(), buf.data(), kHeaderSize);
    std::memcpy(m_image.data(), buf.data() + kHeaderSize, kImageSize);
    m_path = path;
    m_modified = false;
    m_history->Reset(false);
    NotifyState();
    RefreshViews();
    return LoadResult::Ok;
}

bool CTavrikDoc::Store(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };

    // Replace the file a link points to, not the link.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) {
            target = resolved;
        }
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        return fail("cannot write " + path + ": it is a folder");
    }

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail("cannot write in " + ParentFolder(target) + ": " + ErrnoText(errno));
    }
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);  // keep the permissions of the file being replaced
    }

    bool ok = WriteAll(fd, m_header.data(), m_header.size()) &&
              WriteAll(fd, m_image.data(), m_image.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail("cannot write " + path + ": " + ErrnoText(err));
    }
    // Make the rename itself durable; the data is already safe, so a failure here is not one.
    const int dir = ::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    m_path = path;
    m_modified = false;
    m_history->saved = m_history->position;
    m_nGapLow = 0;
    m_nGapHigh = 0;
    UpdateLimits();
    NotifyState();
    return true;
}

void CTavrikDoc::SetModifiedFlag(bool modified) {
    if (modified && m_history->depth > 0) {
        return;  // the step decides when it closes: modified only if it changed the image
    }
    bool changed = m_modified != modified;
    m_modified = modified;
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
    m_nGapLow = 0;
    m_nGapHigh = 0;
    UpdateLimits();
    // A copy, so that a listener may add or remove listeners.
    const auto listeners = m_listeners->refresh;
    for (const auto& entry : listeners) {
        entry.second();
    }
}

void CTavrikDoc::NotifyState() {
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

void CTavrikDoc::BeginStep(std::string name) {
    History& h = *m_history;
    if (h.depth++ == 0) {
        h.pendingName = std::move(name);
        h.snapshot = m_image;
    }
}

void CTavrikDoc::EndStep() {
    History& h = *m_history;
    if (h.depth == 0 || --h.depth > 0) {
        return;
    }
    if (h.snapshot == m_image) {
        // An empty step changes neither the history nor the modified flag; only what was
        // held back while it was open is told now.
        if (h.notifyPending) {
            NotifyState();
        }
        return;
    }
    h.steps.erase(h.steps.begin() + h.position, h.steps.end());
    if (h.saved > h.position) {
        h.saved = -1;  // the saved image was in the redo tail just dropped
    }
    h.steps.push_back({std::move(h.pendingName), h.snapshot, m_image});
    if (h.steps.size() > History::kMaxSteps) {
        h.steps.pop_front();
        h.saved = h.saved > 0 ? h.saved - 1 : -1;
    }
    h.position = static_cast<int>(h.steps.size());
    m_modified = true;
    NotifyState();
}

bool CTavrikDoc::CanUndo() const {
    return m_history->depth == 0 && m_history->position > 0;
}

bool CTavrikDoc::CanRedo() const {
    return m_history->depth == 0 && m_history->position < static_cast<int>(m_history->steps.size());
}

std::string CTavrikDoc::UndoName() const {
    return CanUndo() ? m_history->steps[m_history->position - 1].name : std::string();
}

std::string CTavrikDoc::RedoName() const {
    return CanRedo() ? m_history->steps[m_history->position].name : std::string();
}

void CTavrikDoc::Undo() {
    if (!CanUndo()) {
        return;
    }
    History& h = *m_history;
    --h.position;
    m_image = h.steps[h.position].before;
    RefreshViews();
    m_modified = h.position != h.saved;
    NotifyState();
}

void CTavrikDoc::Redo() {
    if (!CanRedo()) {
        return;
    }
    History& h = *m_history;
    m_image = h.steps[h.position].after;
    ++h.position;
    RefreshViews();
    m_modified = h.position != h.saved;
    NotifyState();
}

void CTavrikDoc::ClearHistory() {
    m_history->Reset(m_modified);
    NotifyState();
}

}  // namespace tavrik
