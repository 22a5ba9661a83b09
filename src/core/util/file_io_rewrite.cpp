// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place rewrite of a file whose folder may not be written, with the copy of its old
// content that lets the next start undo a rewrite a crash cut short.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "util/file_io.h"
#include "util/file_io_detail.h"

namespace tavrik::file_io {

namespace {

using detail::CodeOf;
using detail::ErrnoText;
using detail::NotRegularWriting;
using detail::RandomSuffix;
using detail::SyncFolder;
using detail::WriteAll;
using detail::WriteError;

// The copy of the old content: "<id>.copy" beside "<id>.info".
constexpr std::string_view kCopySuffix = ".copy";
constexpr std::string_view kInfoSuffix = ".info";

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

// The fingerprint as the info file spells it.
std::string FingerprintText(std::string_view data) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fingerprint(data)));
    return hash;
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
    const std::string info = "target=" + target + "\nnew-size=" + std::to_string(data.size()) +
                             "\nnew-hash=" + FingerprintText(data) + "\n";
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

// The rescue copies the folder holds, as "<folder>/<id>"; false when it cannot be listed.
bool ListRescueCopies(const std::string& folder, std::vector<std::string>* ids) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() > kCopySuffix.size() &&
            name.substr(name.size() - kCopySuffix.size()) == kCopySuffix) {
            ids->push_back(folder + "/" +
                           std::string(name.substr(0, name.size() - kCopySuffix.size())));
        }
    }
    ::closedir(dir);
    return true;
}

// True when the rewrite the info describes got to its end, or never changed a byte: the
// target holds the new content or still the old.
bool RewriteSettled(const std::string& info, const std::string& target, const std::string& old) {
    const Result<std::string> now =
        ReadFile(target, std::max<size_t>(kMaxTextFileBytes, old.size() + 1));
    if (!now) {
        return false;
    }
    const bool complete = InfoValue(info, "new-size") == std::to_string(now.value().size()) &&
                          InfoValue(info, "new-hash") == FingerprintText(now.value());
    return complete || now.value() == old;
}

// Puts the old content back over a rewrite cut short; when it cannot, the copy stays and
// the recovery says where.
Recovery PutBackOldContent(const std::string& target, const std::string& old,
                           const std::string& copyPath, const std::string& infoPath) {
    Recovery recovery;
    recovery.path = target;
    const int fd =
        target.empty() ? -1 : ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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
    return recovery;
}

// One rescue copy looked at: nothing when it needs no recovery (its rewrite is running,
// ended, or never began), which then also removes what is no longer needed.
std::optional<Recovery> SettleRescueCopy(const std::string& id) {
    const std::string copyPath = id + std::string(kCopySuffix);
    const std::string infoPath = id + std::string(kInfoSuffix);
    const int copyFd = ::open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copyFd < 0) {
        return std::nullopt;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{copyFd};
    // A rewrite that is running now, in this program or another, holds its copy.
    if (::flock(copyFd, LOCK_EX | LOCK_NB) != 0) {
        return std::nullopt;
    }
    const Result<std::string> info = ReadFile(infoPath, 64 * 1024);
    if (!info) {
        // Killed before the rewrite began: the file itself was never touched.
        ::unlink((infoPath + ".part").c_str());
        ::unlink(copyPath.c_str());
        return std::nullopt;
    }
    std::string old;
    if (!ReadAllAt(copyFd, &old)) {
        return std::nullopt;
    }
    const std::string target = InfoValue(info.value(), "target");
    if (RewriteSettled(info.value(), target, old)) {
        ::unlink(infoPath.c_str());
        ::unlink(copyPath.c_str());
        return std::nullopt;
    }
    // Cut short: neither the old content nor the new. The old goes back.
    return PutBackOldContent(target, old, copyPath, infoPath);
}

}  // namespace

namespace detail {

// The room is reserved first, so a full disk leaves the old file whole; and the old content
// is kept in the rescue folder until the new one is synced, so that a rewrite cut short by
// a crash is put right at the next start.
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

}  // namespace detail

void SetRescueFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(g_rescueMutex);
    g_rescueFolder = std::move(folder);
}

std::vector<Recovery> RecoverInterruptedRewrites() {
    std::vector<Recovery> found;
    const std::string folder = RescueFolder();
    std::vector<std::string> ids;
    if (folder.empty() || !ListRescueCopies(folder, &ids)) {
        return found;
    }
    for (const std::string& id : ids) {
        if (std::optional<Recovery> recovery = SettleRescueCopy(id)) {
            found.push_back(std::move(*recovery));
        }
    }
    SyncFolder(folder);
    return found;
}

}  // namespace tavrik::file_io
