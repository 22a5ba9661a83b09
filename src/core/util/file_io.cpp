#include "util/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace tavrik::file_io {

namespace {

constexpr std::string_view kTempMark = ".tavrik-";
constexpr size_t kTempRandomLength = 6;
// A live save holds a lock on its temporary file from the moment it has it open; one that
// nobody holds belongs to a save that was killed. The few seconds cover the moment between
// creating the file and locking it.
constexpr time_t kLockGraceSeconds = 2;
// The in-place rewrite's copy of the old content: "<id>.copy" beside "<id>.info".
constexpr std::string_view kCopySuffix = ".copy";
constexpr std::string_view kInfoSuffix = ".info";
constexpr int kMaxLinkDepth = 40;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

ErrorCode CodeOf(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return ErrorCode::NotFound;
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        return ErrorCode::Permission;
    }
    return ErrorCode::Io;
}

Error OpenError(const std::string& path, int error) {
    return Error(CodeOf(error), "IDS_ERR_FILE_OPEN", "cannot open %1: %2",
                 {path, ErrnoText(error)});
}

Error ReadError(const std::string& path, int error) {
    return Error(CodeOf(error), "IDS_ERR_FILE_READ", "cannot read %1: %2",
                 {path, ErrnoText(error)});
}

Error NotRegularReading(const std::string& path) {
    return Error(ErrorCode::NotRegularFile, "IDS_ERR_FILE_NOT_REGULAR",
                 "cannot open %1: not an ordinary file (a folder, a device, a pipe or a socket)",
                 {path});
}

Error TooLarge(const std::string& path, size_t maxBytes) {
    return Error(ErrorCode::TooLarge, "IDS_ERR_FILE_TOO_LARGE",
                 "cannot open %1: too large for a file of this kind (at most %2 bytes)",
                 {path, std::to_string(maxBytes)});
}

Error WriteError(const std::string& path, int error) {
    return Error(CodeOf(error), "IDS_ERR_FILE_WRITE", "cannot write %1: %2",
                 {path, ErrnoText(error)});
}

Error NotRegularWriting(const std::string& path) {
    return Error(ErrorCode::NotRegularFile, "IDS_ERR_SAVE_NOT_REGULAR",
                 "cannot write %1: not an ordinary file (a folder, a device, a pipe or a "
                 "socket), so nothing was written to it",
                 {path});
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that path names after following every symbolic link, also a dangling one (the
// file it names will be created). Only the last component is resolved: the folders are
// the system's business.
bool FollowLinks(std::string* path, int* error) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path->c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            *error = errno;
            return false;
        }
        std::string target(buffer.data(), static_cast<size_t>(n));
        if (target.empty()) {
            *error = ENOENT;
            return false;
        }
        *path = target.front() == '/' ? target : FolderOf(*path) + "/" + target;
    }
    *error = ELOOP;
    return false;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    // The data is safe already; a folder that cannot be synced costs only the rename's
    // durability, so this is not a failure of the save.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// True when nobody holds a lock on the file at name in dir (taking the lock for a moment).
bool Unheld(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unheld;
}

// Temporary files of saves that were killed before they could rename or remove them. Only
// the caller's own files are touched: another user's save in a shared folder is not ours
// to judge.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == me &&
            st.st_mtim.tv_sec + kLockGraceSeconds < now.tv_sec &&
            Unheld(::dirfd(dir), entry->d_name)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

std::string RandomSuffix() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::minstd_rand random(device() ^ (static_cast<unsigned>(::getpid()) << 8) ^ counter++);
    std::string suffix(kTempRandomLength, 'x');
    for (char& c : suffix) {
        c = kChars[random() % (sizeof kChars - 1)];
    }
    return suffix;
}

// Creates ".NAME.tavrik-XXXXXX" beside target. 0666 lets the umask decide the mode of a
// new file; a replaced file's mode is copied afterwards. Returns -1 with errno set.
int CreateTemporary(const std::string& target, std::string* temp) {
    std::string name = NameOf(target);
    const size_t room = NAME_MAX - 1 - kTempMark.size() - kTempRandomLength;
    if (name.size() > room) {
        name.resize(room);
    }
    const std::string prefix = FolderOf(target) + "/." + name + std::string(kTempMark);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = prefix + RandomSuffix();
        const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until the file is renamed or removed: the sign of a live save.
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

std::mutex g_rescueMutex;
std::string g_rescueFolder;

std::string RescueFolder() {
    std::lock_guard<std::mutex> lock(g_rescueMutex);
    return g_rescueFolder;
}

// FNV-1a, 64 bits: enough to tell the new content from a torn one, which differs in
// length or in many bytes.
uint64_t Fingerprint(std::string_view data) {
    uint64_t h = 1469598103934665603ULL;
    for (const char c : data) {
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    }
    return h;
}

bool ReadAllAt(int fd, std::string* out) {
    out->clear();
    char buffer[16384];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out->append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

// data at offset at of the file, whatever its position.
bool WriteAllAt(int fd, std::string_view data, off_t at = 0) {
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
        at += n;
    }
    return true;
}

// The room for size bytes, taken before a byte of the old content is touched, so that a
// full disk fails the save with the old file whole. A file system that cannot reserve is
// given the bytes beyond the old end instead, which are cut off again on failure.
bool Reserve(int fd, off_t oldSize, off_t size) {
    if (size <= oldSize) {
        return true;
    }
    const int r = ::posix_fallocate(fd, 0, size);
    if (r == 0) {
        return true;
    }
    if (r != EOPNOTSUPP && r != EINVAL) {
        errno = r;
        return false;
    }
    if (!WriteAllAt(fd, std::string(static_cast<size_t>(size - oldSize), '\0'), oldSize)) {
        const int error = errno;
        (void)!::ftruncate(fd, oldSize);  // best effort: the failure told is the write's
        errno = error;
        return false;
    }
    return ::fsync(fd) == 0;
}

// The new content over the old in the file itself, room reserved first.
bool OverwriteInPlace(int fd, off_t oldSize, std::string_view data) {
    return Reserve(fd, oldSize, static_cast<off_t>(data.size())) && WriteAllAt(fd, data) &&
           ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
}

struct RescueCopy {
    std::string copy, info;
    int lock = -1;  // the copy, open and locked while the rewrite runs
};

// Keeps the old content of target in the rescue folder, with what the rewrite is about to
// put there, until the rewrite is synced: a rewrite cut short is then found and undone at
// the next start (RecoverInterruptedRewrites). Returns -1 with errno set.
int KeepRescueCopy(const std::string& target, std::string_view old, std::string_view data,
                   RescueCopy* rescue) {
    const std::string folder = RescueFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    std::string id;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        id = folder + "/" + RandomSuffix() + RandomSuffix();
        fd = ::open((id + std::string(kCopySuffix)).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return -1;
        }
    }
    if (fd < 0) {
        return -1;
    }
    rescue->copy = id + std::string(kCopySuffix);
    rescue->info = id + std::string(kInfoSuffix);
    rescue->lock = fd;
    ::flock(fd, LOCK_EX);
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fingerprint(data)));
    const std::string info = "target=" + target + "\nnew-size=" + std::to_string(data.size()) +
                             "\nnew-hash=" + hash + "\n";
    const std::string infoTemp = rescue->info + ".part";
    const int infoFd =
        ::open(infoTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool ok = Reserve(fd, 0, static_cast<off_t>(old.size())) && WriteAllAt(fd, old) &&
                    ::fsync(fd) == 0 && infoFd >= 0 && WriteAll(infoFd, info) &&
                    ::fsync(infoFd) == 0 && ::rename(infoTemp.c_str(), rescue->info.c_str()) == 0;
    const int error = errno;
    if (infoFd >= 0) {
        ::close(infoFd);
    }
    if (!ok) {
        ::unlink(infoTemp.c_str());
        ::unlink(rescue->info.c_str());
        ::unlink(rescue->copy.c_str());
        ::close(fd);
        rescue->lock = -1;
        errno = error;
        return -1;
    }
    SyncFolder(folder);
    return 0;
}

void DropRescueCopy(RescueCopy* rescue) {
    ::unlink(rescue->info.c_str());
    ::unlink(rescue->copy.c_str());
    SyncFolder(FolderOf(rescue->copy));
    if (rescue->lock >= 0) {
        ::close(rescue->lock);
        rescue->lock = -1;
    }
}

Error NoRescueCopy(const std::string& path, int error) {
    return Error(CodeOf(error), "IDS_ERR_SAVE_NO_RESCUE",
                 "cannot write %1: its folder cannot be written, so the file would have to be "
                 "rewritten in place, and no copy of its old content could be kept first (%2); "
                 "the file was not changed",
                 {path, ErrnoText(error)});
}

// For a target whose folder may not be written, or whose owner a new file could not keep:
// the file's own bytes are rewritten. The room is reserved first, so a full disk leaves the
// old file whole; and the old content is kept in the rescue folder until the new one is
// synced, so that a rewrite cut short by a crash is put right at the next start.
Status RewriteInPlace(const std::string& path, const std::string& target, std::string_view data) {
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return WriteError(path, errno);
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return NotRegularWriting(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string old;
    if (!ReadAllAt(fd, &old)) {
        return WriteError(path, errno);
    }
    if (old == data) {
        return Status::Ok();  // nothing to change, nothing to risk
    }
    // The copy first: from the moment the file is touched (the room reserved at its end
    // included) a crash must find it.
    RescueCopy rescue;
    if (KeepRescueCopy(target, old, data, &rescue) != 0) {
        return NoRescueCopy(path, errno);
    }
    if (!Reserve(fd, st.st_size, static_cast<off_t>(data.size()))) {
        const int error = errno;
        (void)!::ftruncate(fd, st.st_size);  // best effort, as above
        DropRescueCopy(&rescue);
        return WriteError(path, error);
    }
    if (!OverwriteInPlace(fd, st.st_size, data)) {
        const int error = errno;
        // The old content goes back at once; if even that fails, the copy stays for the
        // next start to put back.
        if (OverwriteInPlace(fd, static_cast<off_t>(data.size()), old)) {
            DropRescueCopy(&rescue);
        } else if (rescue.lock >= 0) {
            ::close(rescue.lock);
        }
        return WriteError(path, error);
    }
    DropRescueCopy(&rescue);
    return Status::Ok();
}

std::string InfoValue(const std::string& info, const std::string& key) {
    const std::string mark = key + "=";
    size_t at = info.rfind("\n" + mark);
    at = info.compare(0, mark.size(), mark) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + mark.size();
    const size_t end = info.find('\n', start);
    return info.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsTemporaryName(std::string_view name) {
    if (name.size() < 1 + 1 + kTempMark.size() + kTempRandomLength || name.front() != '.') {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kTempRandomLength);
    const std::string_view mark =
        name.substr(name.size() - kTempRandomLength - kTempMark.size(), kTempMark.size());
    if (mark != kTempMark) {
        return false;
    }
    for (char c : tail) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

Result<std::string> ReadFile(const std::string& path, size_t maxBytes, Oversize oversize,
                             struct stat* info) {
    // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return OpenError(path, errno);
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return ReadError(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return NotRegularReading(path);
    }
    if (oversize == Oversize::Refuse && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return TooLarge(path, maxBytes);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    std::string bytes;
    bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
    // One byte beyond the limit tells a file that grew since fstat from one that fits.
    const size_t wanted = maxBytes + 1;
    char buffer[16384];
    while (bytes.size() < wanted) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, wanted - bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ReadError(path, errno);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (bytes.size() > maxBytes) {
        if (oversize == Oversize::Refuse) {
            return TooLarge(path, maxBytes);
        }
        bytes.resize(maxBytes);
    }
    if (info != nullptr) {
        *info = st;
    }
    return bytes;
}

Status ReplaceFile(const std::string& path, std::string_view data) {
    std::string target = path;
    int error = 0;
    if (!FollowLinks(&target, &error)) {
        return WriteError(path, error);
    }
    struct stat st {};
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode)) {
            return NotRegularWriting(path);
        }
        // The rename below needs only the folder; the file's own permission is what the
        // user set to protect it, so it is asked for here as an open for writing would.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return WriteError(path, errno);
        }
    } else if (errno != ENOENT) {
        return WriteError(path, errno);
    }

    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);

    std::string temp;
    const int fd = CreateTemporary(target, &temp);
    if (fd < 0) {
        error = errno;
        if (exists && (error == EACCES || error == EPERM)) {
            return RewriteInPlace(path, target, data);
        }
        return WriteError(path, error);
    }
    auto discard = [&](int why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Status(WriteError(path, why));
    };
    if (exists) {
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // A new file would change hands; the user may write this one, so write it.
            ::close(fd);
            ::unlink(temp.c_str());
            return RewriteInPlace(path, target, data);
        }
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            return discard(errno);
        }
    }
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        return discard(errno);
    }
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return WriteError(path, error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return WriteError(path, error);
    }
    SyncFolder(folder);
    return Status::Ok();
}

void SetRescueFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(g_rescueMutex);
    g_rescueFolder = std::move(folder);
}

std::vector<Recovery> RecoverInterruptedRewrites() {
    std::vector<Recovery> found;
    const std::string folder = RescueFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (dir == nullptr) {
        return found;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    const auto endsWith = [](const std::string& name, std::string_view tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const std::string& name : names) {
        if (!endsWith(name, kCopySuffix)) {
            continue;
        }
        const std::string id = folder + "/" + name.substr(0, name.size() - kCopySuffix.size());
        const std::string copyPath = id + std::string(kCopySuffix);
        const std::string infoPath = id + std::string(kInfoSuffix);
        const int copyFd = ::open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (copyFd < 0) {
            continue;
        }
        struct FdCloser {
            int fd;
            ~FdCloser() { ::close(fd); }
        } closer{copyFd};
        // A rewrite that is running now, in this program or another, holds its copy.
        if (::flock(copyFd, LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        const Result<std::string> info = ReadFile(infoPath, 64 * 1024);
        if (!info) {
            // Killed before the rewrite began: the file itself was never touched.
            ::unlink((infoPath + ".part").c_str());
            ::unlink(copyPath.c_str());
            continue;
        }
        std::string old;
        if (!ReadAllAt(copyFd, &old)) {
            continue;
        }
        const std::string target = InfoValue(info.value(), "target");
        const Result<std::string> now =
            ReadFile(target, std::max<size_t>(kMaxTextFileBytes, old.size() + 1));
        char hash[32] = {};
        if (now) {
            std::snprintf(hash, sizeof hash, "%016llx",
                          static_cast<unsigned long long>(Fingerprint(now.value())));
        }
        const bool complete =
            now && InfoValue(info.value(), "new-size") == std::to_string(now.value().size()) &&
            InfoValue(info.value(), "new-hash") == hash;
        if (complete || (now && now.value() == old)) {
            ::unlink(infoPath.c_str());
            ::unlink(copyPath.c_str());
            continue;
        }
        // Cut short: neither the old content nor the new. The old goes back.
        Recovery recovery;
        recovery.path = target;
        const int fd = target.empty()
                           ? -1
                           : ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            OverwriteInPlace(fd, st.st_size, old)) {
            recovery.restored = true;
            ::unlink(infoPath.c_str());
            ::unlink(copyPath.c_str());
        } else {
            recovery.copy = copyPath;
            recovery.error = Error(CodeOf(errno), "IDS_ERR_SAVE_RESCUE_KEPT",
                                   "a save of %1 was cut short, and its old content could not "
                                   "be put back (%2); it is kept in %3",
                                   {target, ErrnoText(errno), copyPath});
        }
        if (fd >= 0) {
            ::close(fd);
        }
        found.push_back(std::move(recovery));
    }
    SyncFolder(folder);
    return found;
}

void RemoveLeftoverTemporaries(const std::string& folder) {
    RemoveStaleTemporaries(folder);
}

}  // namespace tavrik::file_io
