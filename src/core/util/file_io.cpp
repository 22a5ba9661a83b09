// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "util/file_io_detail.h"

namespace tavrik::file_io {

namespace {

constexpr std::string_view kTempMark = ".tavrik-";
constexpr size_t kTempRandomLength = 6;
// A live save holds a lock on its temporary file from the moment it has it open; one that
// nobody holds belongs to a save that was killed. The few seconds cover the moment between
// creating the file and locking it.
constexpr time_t kLockGraceSeconds = 2;
constexpr int kMaxLinkDepth = 40;

}  // namespace

namespace detail {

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

}  // namespace detail

namespace {

using detail::CodeOf;
using detail::ErrnoText;
using detail::NotRegularWriting;
using detail::RandomSuffix;
using detail::RewriteInPlace;
using detail::SyncFolder;
using detail::WriteAll;
using detail::WriteError;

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

void RemoveLeftoverTemporaries(const std::string& folder) {
    RemoveStaleTemporaries(folder);
}

}  // namespace tavrik::file_io
