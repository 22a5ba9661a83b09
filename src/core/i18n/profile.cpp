#include "i18n/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "i18n/text_encoding.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik::profile {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// Names are compared in UTF-8 with ASCII letters folded; folding the raw bytes of a GBK
// file would also fold the trail bytes of its double-byte characters.
std::string FoldName(std::string_view utf8) {
    std::string folded(utf8);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string Decode(std::string_view raw, bool utf8) {
    return utf8 ? std::string(raw) : GbkToUtf8(raw);
}

// The longest prefix of at most `limit` bytes that ends on a character boundary of the
// file's encoding.
size_t CutLength(std::string_view raw, size_t limit, bool utf8) {
    if (raw.size() <= limit) {
        return raw.size();
    }
    if (utf8) {
        size_t n = limit;
        while (n > 0 && (static_cast<unsigned char>(raw[n]) & 0xC0) == 0x80) {
            --n;
        }
        return n;
    }
    size_t i = 0;
    while (i < raw.size()) {
        auto c = static_cast<unsigned char>(raw[i]);
        size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < raw.size()) ? 2 : 1;
        if (i + len > limit) {
            break;
        }
        i += len;
    }
    return i;
}

// ---- Lines ---------------------------------------------------------------------------

enum class LineKind { kOther, kSection, kKey };

struct Line {
    size_t begin = 0;       // first byte of the line
    size_t contentEnd = 0;  // before the line end (CR LF or LF)
    size_t end = 0;         // after the line end
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name as written, blanks removed
    std::string_view value;  // key value, blanks and one pair of quotes removed
};

Line ClassifyLine(std::string_view text, size_t begin, size_t contentEnd, size_t end) {
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    std::string_view content = text.substr(begin, contentEnd - begin);
    std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';') {
        return line;
    }
    if (trimmed.front() == '[') {
        size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::kSection;
            line.name = Trim(trimmed.substr(1, close - 1));
            return line;
        }
        // A '[' without ']' is no header; such a line may still be a key.
    }
    size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
        return line;
    }
    std::string_view key = Trim(trimmed.substr(0, eq));
    if (key.empty()) {
        return line;
    }
    line.kind = LineKind::kKey;
    line.name = key;
    line.value = Unquote(Trim(trimmed.substr(eq + 1)));
    return line;
}

// Splits text (after a byte order mark at `start`) into classified lines.
std::vector<Line> SplitLines(std::string_view text, size_t start) {
    std::vector<Line> lines;
    size_t pos = start;
    while (pos < text.size()) {
        // LF, CR LF and a lone CR all end a line, as the files' home platform reads them.
        const size_t brk = text.find_first_of("\r\n", pos);
        const size_t contentEnd = brk == std::string_view::npos ? text.size() : brk;
        size_t end = brk == std::string_view::npos ? text.size() : brk + 1;
        if (brk != std::string_view::npos && text[brk] == '\r' && end < text.size() &&
            text[end] == '\n') {
            ++end;
        }
        lines.push_back(ClassifyLine(text, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

size_t BodyStart(std::string_view bytes) {
    return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

bool BodyIsUtf8(std::string_view bytes) {
    return IsValidUtf8(bytes.substr(BodyStart(bytes)));
}

// What some Windows editors call "Unicode": UTF-16 behind its byte order mark. Such a
// file is read and edited as UTF-8 and written back in its own form.
enum class Wide { No, LittleEndian, BigEndian };

Wide WideForm(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        return Wide::LittleEndian;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        return Wide::BigEndian;
    }
    return Wide::No;
}

// The text of a wide file in UTF-8, without its mark; false when it would not survive a
// rewrite (an odd byte, a lone surrogate).
bool DecodeWide(std::string_view bytes, Wide wide, std::string* text) {
    return Utf16ToUtf8(bytes.substr(2), wide == Wide::BigEndian, text);
}

std::string EncodeWide(std::string_view text, Wide wide) {
    std::string out = wide == Wide::BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::string body;
    Utf8ToUtf16(text, wide == Wide::BigEndian, &body);
    return out + body;
}

// ---- Parsed file and its cache -------------------------------------------------------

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

// The INI and language files of the program are a few KB; a path that names something far
// bigger (or a device, or a FIFO) is not one of them and reads as a missing file.
Result<std::string> ReadIniFile(const std::string& path, struct stat* st) {
    return file_io::ReadFile(path, file_io::kMaxTextFileBytes, file_io::Oversize::Refuse, st);
}

}  // namespace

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

// After a write: the next read goes to the disk, inside a snapshot too.
void Forget(const std::string& path) {
    if (tActiveSnapshot != nullptr) {
        tActiveSnapshot->byPath.erase(path);
    }
    ForgetCached(path);
}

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

// ---- Writing -------------------------------------------------------------------------

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view LineEnd(std::string_view bytes) {
    const size_t brk = bytes.find_first_of("\r\n");
    if (brk == std::string_view::npos || bytes[brk] == '\n') {
        return "\n";
    }
    return brk + 1 < bytes.size() && bytes[brk + 1] == '\n' ? "\r\n" : "\r";
}

std::mutex gWriteMutex;

// A name or value that would break the line structure would write keys nobody asked for.
Status CheckFitsOnLine(std::string_view section, std::string_view key, std::string_view value,
                       const std::string& place) {
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[') {
        return Error(ErrorCode::Invalid, "IDS_ERR_INI_LINE",
                     "cannot store the setting %1: a name or the value does not fit on one "
                     "line of a settings file",
                     {place});
    }
    return Status::Ok();
}

// A file as the edit sees it: 8-bit text (a UTF-16 file's in UTF-8) and the form it is
// written back in.
struct EditableFile {
    std::string text;
    bool utf8 = true;
    Wide wide = Wide::No;
};

Result<EditableFile> ReadForEdit(const std::string& file) {
    EditableFile editable;
    struct stat st {};
    Result<std::string> read = ReadIniFile(file, &st);
    if (!read) {
        // A missing file is made; one that could not be read is never replaced, or its
        // other lines would be lost.
        if (read.error().code == ErrorCode::NotFound) {
            return editable;
        }
        return read.error();
    }
    editable.wide = WideForm(read.value());
    if (editable.wide == Wide::No) {
        editable.text = std::move(read).value();
        editable.utf8 = BodyIsUtf8(editable.text);
        return editable;
    }
    if (!DecodeWide(read.value(), editable.wide, &editable.text)) {
        return Error(ErrorCode::BadContent, "IDS_ERR_INI_UTF16",
                     "cannot change %1: it is marked as UTF-16 but holds bytes that are not "
                     "UTF-16 text, which a rewrite would lose",
                     {file});
    }
    return editable;
}

// Section, key and value in the bytes of the file's encoding.
struct EncodedEntry {
    std::string section, key, value;       // as they are written
    std::string foldedSection, foldedKey;  // as names are compared
};

Result<EncodedEntry> EncodeEntry(std::string_view section, std::string_view key,
                                 std::string_view value, bool utf8, const std::string& place,
                                 const std::string& file) {
    EncodedEntry entry{std::string(section), std::string(key), std::string(value),
                       FoldName(section), FoldName(key)};
    if (!utf8 && (!Utf8ToGbk(section, &entry.section) || !Utf8ToGbk(key, &entry.key) ||
                  !Utf8ToGbk(value, &entry.value))) {
        return Error(ErrorCode::Invalid, "IDS_ERR_INI_ENCODING",
                     "cannot store the setting %1 in %2: the file is written in the GBK "
                     "encoding, which cannot hold some of its characters",
                     {place, file});
    }
    return entry;
}

// A new section at the end of the file, after one blank line.
std::string WithNewSection(std::string_view bytes, const std::vector<Line>& lines,
                           std::string_view eol, const EncodedEntry& entry) {
    std::string out(bytes);
    // The last line may end in LF, CR LF, a lone CR, or nothing.
    if (!lines.empty() && lines.back().end == lines.back().contentEnd) {
        out += eol;
    }
    if (!lines.empty() && Trim(bytes.substr(lines.back().begin,
                                            lines.back().contentEnd - lines.back().begin)) != "") {
        out += eol;
    }
    out.append("[").append(entry.section).append("]").append(eol);
    out.append(entry.key).append("=").append(entry.value).append(eol);
    return out;
}

// The key's value replaced in its line, or the key added after the section's last key.
std::string WithKeyInSection(std::string_view bytes, const std::vector<Line>& lines, size_t header,
                             bool utf8, std::string_view eol, const EncodedEntry& entry) {
    size_t lastKey = header;
    for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::kSection; ++i) {
        if (lines[i].kind != LineKind::kKey) {
            continue;
        }
        lastKey = i;
        if (FoldName(Decode(lines[i].name, utf8)) == entry.foldedKey) {
            // The name keeps its spelling; only the value changes.
            std::string out(bytes.substr(0, lines[i].begin));
            out.append(lines[i].name).append("=").append(entry.value);
            out.append(bytes.substr(lines[i].contentEnd));
            return out;
        }
    }
    const Line& line = lines[lastKey];
    std::string out(bytes.substr(0, line.end));
    if (line.end == line.contentEnd) {
        out += eol;  // the file ended without a line break
    }
    out.append(entry.key).append("=").append(entry.value).append(eol);
    out.append(bytes.substr(line.end));
    return out;
}

// bytes with the entry stored; every other line kept byte for byte.
std::string WithEntry(std::string_view bytes, bool utf8, const EncodedEntry& entry) {
    const std::string_view eol = LineEnd(bytes);
    const std::vector<Line> lines = SplitLines(bytes, BodyStart(bytes));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::kSection &&
            FoldName(Decode(lines[i].name, utf8)) == entry.foldedSection) {
            return WithKeyInSection(bytes, lines, i, utf8, eol, entry);
        }
    }
    return WithNewSection(bytes, lines, eol, entry);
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

bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                 const std::string& file) {
    return Write(section, key, value, file).ok();
}

Status Write(std::string_view section, std::string_view key, std::string_view value,
             const std::string& file) {
    // Blanks around the names are no part of them, as in the file's own lines.
    section = Trim(section);
    key = Trim(key);
    std::string place;  // "[section] key", built by appending: GCC 12 misreads "[" + string
    place.append("[").append(section).append("] ").append(key);
    if (Status fits = CheckFitsOnLine(section, key, value, place); !fits) {
        return fits;
    }
    std::lock_guard<std::mutex> writeLock(gWriteMutex);

    Result<EditableFile> read = ReadForEdit(file);
    if (!read) {
        return read.error();
    }
    EditableFile& current = read.value();
    Result<EncodedEntry> entry = EncodeEntry(section, key, value, current.utf8, place, file);
    if (!entry) {
        return entry.error();
    }
    const std::string edited = WithEntry(current.text, current.utf8, entry.value());
    Status written = file_io::ReplaceFile(
        file, current.wide == Wide::No ? edited : EncodeWide(edited, current.wide));
    // Through a symbolic link the file it names was replaced; both names are read anew.
    Forget(file);
    if (char* real = realpath(file.c_str(), nullptr)) {
        Forget(real);
        free(real);
    }
    return written;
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
