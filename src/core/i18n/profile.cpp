// SPDX-License-Identifier: GPL-3.0-or-later
// Reading settings and language files: each file parsed once and kept while it is
// unchanged on disk, and the snapshot that holds a view update to one reading per file.
#include "i18n/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "i18n/profile_detail.h"
#include "i18n/text_encoding.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik::profile {

using namespace detail;

namespace {

struct Value {
    std::string raw;   // in the file's encoding
    std::string text;  // the same in UTF-8
};

struct Section {
    std::vector<std::string> keys;                  // names as written, in file order
    std::unordered_map<std::string, Value> values;  // by folded name
};

struct ParsedFile {
    std::string bytes;     // as on disk, to tell whether the file changed
    std::string wideText;  // a UTF-16 file's text in UTF-8; the lines point into it
    bool utf8 = true;
    std::vector<std::string> sectionNames;  // as written, in file order
    // By folded name; the first of equal section names and of equal key names wins.
    std::unordered_map<std::string, Section> sections;
};

std::shared_ptr<const ParsedFile> Parse(std::string bytes) {
    auto file = std::make_shared<ParsedFile>();
    file->bytes = std::move(bytes);
    std::string_view text = file->bytes;
    size_t start = BodyStart(text);
    if (const Wide wide = WideForm(text); wide != Wide::No) {
        DecodeWide(text, wide, &file->wideText);
        text = file->wideText;
        start = 0;
    }
    file->utf8 = IsValidUtf8(text.substr(start));
    Section ignored;  // keys of a repeated section
    // Keys before the first header belong to a section without a name.
    Section* current = &file->sections[std::string()];
    for (const Line& line : SplitLines(text, start)) {
        if (line.kind == LineKind::kSection) {
            std::string name = Decode(line.name, file->utf8);
            auto [it, fresh] = file->sections.try_emplace(FoldName(name));
            if (fresh) {
                file->sectionNames.push_back(std::move(name));
                current = &it->second;
            } else {
                ignored = Section();
                current = &ignored;
            }
        } else if (line.kind == LineKind::kKey) {
            std::string name = Decode(line.name, file->utf8);
            auto [it, fresh] = current->values.try_emplace(FoldName(name));
            if (fresh) {
                it->second = Value{std::string(line.value), Decode(line.value, file->utf8)};
                current->keys.push_back(std::move(name));
            }
        }
    }
    return file;
}

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileStamp Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct CacheEntry {
    FileStamp stamp;
    // Time stamps come from a coarse clock, so a file rewritten soon after it was read may
    // keep its stamp. Until the file's last change is older than the read by a safe margin,
    // the contents are compared instead of trusting the stamp.
    bool stampTrusted = false;
    std::shared_ptr<const ParsedFile> file;
};

constexpr time_t kStampMarginSeconds = 2;
constexpr size_t kMaxCachedFiles = 64;

std::mutex gCacheMutex;
std::unordered_map<std::string, CacheEntry> gCache;
// Files built into the program, by the path they stand in for; under gCacheMutex.
std::unordered_map<std::string, std::shared_ptr<const ParsedFile>> gBuiltIn;

bool StampTrustedAt(const FileStamp& stamp, const timespec& readTime) {
    const timespec& changed =
        (stamp.ctime.tv_sec > stamp.mtime.tv_sec ||
         (stamp.ctime.tv_sec == stamp.mtime.tv_sec && stamp.ctime.tv_nsec > stamp.mtime.tv_nsec))
            ? stamp.ctime
            : stamp.mtime;
    return changed.tv_sec + kStampMarginSeconds < readTime.tv_sec;
}

}  // namespace

namespace detail {

// The INI and language files of the program are a few KB; a path that names something far
// bigger (or a device, or a FIFO) is not one of them and reads as a missing file.
Result<std::string> ReadIniFile(const std::string& path, struct stat* st) {
    return file_io::ReadFile(path, file_io::kMaxTextFileBytes, file_io::Oversize::Refuse, st);
}

}  // namespace detail

// Files as the active snapshot of this thread first read them; null for a file that could
// not be read then.
struct ReadSnapshot::Files {
    std::unordered_map<std::string, std::shared_ptr<const ParsedFile>> byPath;
};

namespace {

thread_local ReadSnapshot::Files* tActiveSnapshot = nullptr;

void ForgetCached(const std::string& path) {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache.erase(path);
}

}  // namespace

namespace detail {

// After a write: the next read goes to the disk, inside a snapshot too.
void Forget(const std::string& path) {
    if (tActiveSnapshot != nullptr) {
        tActiveSnapshot->byPath.erase(path);
    }
    ForgetCached(path);
}

}  // namespace detail

namespace {

// The parsed file as it is on disk now (or built in), or null when it cannot be read.
std::shared_ptr<const ParsedFile> LoadFromDisk(const std::string& path) {
    CacheEntry cached;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        if (auto builtIn = gBuiltIn.find(path); builtIn != gBuiltIn.end()) {
            return builtIn->second;
        }
        auto it = gCache.find(path);
        if (it != gCache.end()) {
            cached = it->second;
        }
    }
    struct stat st {};
    if (cached.file && cached.stampTrusted && stat(path.c_str(), &st) == 0 &&
        FileStamp::Of(st) == cached.stamp) {
        return cached.file;
    }
    std::string bytes;
    timespec readTime{};
    clock_gettime(CLOCK_REALTIME, &readTime);
    Result<std::string> read = ReadIniFile(path, &st);
    if (!read) {
        ForgetCached(path);
        return nullptr;
    }
    bytes = std::move(read).value();
    CacheEntry fresh;
    fresh.stamp = FileStamp::Of(st);
    fresh.stampTrusted = StampTrustedAt(fresh.stamp, readTime);
    fresh.file =
        (cached.file && cached.file->bytes == bytes) ? cached.file : Parse(std::move(bytes));
    std::lock_guard<std::mutex> lock(gCacheMutex);
    if (gCache.size() >= kMaxCachedFiles && gCache.find(path) == gCache.end()) {
        gCache.clear();
    }
    gCache[path] = fresh;
    return fresh.file;
}

// The parsed file as it is on disk now (or as the active snapshot first saw it), or null
// when it cannot be read.
std::shared_ptr<const ParsedFile> Load(const std::string& path) {
    if (tActiveSnapshot == nullptr) {
        return LoadFromDisk(path);
    }
    auto [it, fresh] = tActiveSnapshot->byPath.try_emplace(path);
    if (fresh) {
        it->second = LoadFromDisk(path);
    }
    return it->second;
}

const Value* Find(const ParsedFile& file, std::string_view section, std::string_view key) {
    // Blanks around the names are no part of them, as in the file's own lines.
    auto s = file.sections.find(FoldName(Trim(section)));
    if (s == file.sections.end()) {
        return nullptr;
    }
    auto k = s->second.values.find(FoldName(Trim(key)));
    return k == s->second.values.end() ? nullptr : &k->second;
}

}  // namespace

ReadSnapshot::ReadSnapshot() {
    if (tActiveSnapshot == nullptr) {
        m_files = std::make_unique<Files>();
        tActiveSnapshot = m_files.get();
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (m_files) {
        tActiveSnapshot = nullptr;
    }
}

void ProvideBuiltInFile(const std::string& path, std::string bytes) {
    std::shared_ptr<const ParsedFile> parsed = Parse(std::move(bytes));
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gBuiltIn[path] = std::move(parsed);
    gCache.erase(path);
}

int ReadString(std::string_view section, std::string_view key, std::string_view def,
               std::string* out, int capacity, const std::string& file) {
    out->clear();
    if (capacity <= 0) {
        return 0;
    }
    const size_t limit = static_cast<size_t>(capacity) - 1;
    std::shared_ptr<const ParsedFile> parsed = Load(file);
    const Value* value = parsed ? Find(*parsed, section, key) : nullptr;
    if (!value) {
        out->assign(def.substr(0, CutLength(def, limit, true)));
    } else if (value->raw.size() <= limit) {
        *out = value->text;
    } else {
        *out = Decode(
            std::string_view(value->raw).substr(0, CutLength(value->raw, limit, parsed->utf8)),
            parsed->utf8);
    }
    return static_cast<int>(out->size());
}

std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                       int capacity, const std::string& file) {
    std::string out;
    ReadString(section, key, def, &out, capacity, file);
    return out;
}

int ReadInt(std::string_view section, std::string_view key, int def, const std::string& file) {
    std::string text;
    if (ReadString(section, key, "", &text, 256, file) == 0) {
        return def;
    }
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (text.compare(i, 2, "0x") == 0) {
        base = 16;
        i += 2;
    }
    // Arithmetic modulo 2^32, as the Win32 reader does for values out of range.
    uint32_t result = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        result = result * base + digit;
    }
    if (negative) {
        result = 0u - result;
    }
    return static_cast<int>(static_cast<int32_t>(result));
}

std::vector<std::string> SectionNames(const std::string& file) {
    std::shared_ptr<const ParsedFile> parsed = Load(file);
    return parsed ? parsed->sectionNames : std::vector<std::string>();
}

std::vector<std::string> KeyNames(std::string_view section, const std::string& file) {
    std::shared_ptr<const ParsedFile> parsed = Load(file);
    if (!parsed) {
        return {};
    }
    auto s = parsed->sections.find(FoldName(Trim(section)));
    return s == parsed->sections.end() ? std::vector<std::string>() : s->second.keys;
}

std::vector<std::string> ReadList(std::string_view section, int capacity, const std::string& file,
                                  std::string_view keyPrefix, int maxCount) {
    std::vector<std::string> items;
    std::string key(keyPrefix);
    std::string text;
    for (int i = 0; maxCount < 0 || i < maxCount; ++i) {
        key.resize(keyPrefix.size());
        key += std::to_string(i);
        if (ReadString(section, key, "", &text, capacity, file) == 0) {
            break;
        }
        items.push_back(text);
    }
    return items;
}

}  // namespace tavrik::profile
