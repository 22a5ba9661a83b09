// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and replacing files: what a wrong path, a crash, a full disk or another user's
// file must never do to the user's data or to the program.
#include "util/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../fixtures/as_nobody.h"
#include "../fixtures/temp_folder.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using testing::AsNobody;
using testing::kNobody;

// A folder in folder that the user nobody owns.
std::string NobodysFolder(const TempFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    ::mkdir(path.c_str(), 0700);
    (void)!::chown(path.c_str(), kNobody, kNobody);  // as root; another user keeps it
    return path;
}

// A file in a folder that nobody may not write, but that nobody owns: the case where only
// a rewrite in place can save it.
std::string NobodysFileInRootsFolder(const std::string& folder, const std::string& content) {
    const std::string path = folder + "/list.csv";
    WriteBytes(path, content);
    (void)!::chown(path.c_str(), kNobody, kNobody);  // as root; another user keeps it
    ::chmod(path.c_str(), 0644);
    return path;
}

// Dot files count too, so a temporary file left behind breaks the comparison. The set makes the
// result independent of the order in which the folder is read.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(FileIoTest, ReadRefusesWhatIsNoOrdinaryFileOfItsKind) {
    TempFolder folder;
    const std::string fifo = folder.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::mkdir(folder.File("dir.csv").c_str(), 0700);
    const std::string big = folder.File("big.csv");
    WriteBytes(big, "");
    // A sparse file: its size is what counts, so the test costs no disk space.
    ASSERT_EQ(::truncate(big.c_str(), 2LL * 1024 * 1024 * 1024), 0);
    // The last case holds only while kMaxTextFileBytes is below 2147483648 bytes.
    const struct {
        const char* what;
        std::string path;
        ErrorCode code;
        const char* key;
    } cases[] = {
        {"missing", folder.File("none.csv"), ErrorCode::NotFound, "IDS_ERR_FILE_OPEN"},
        {"missing folder", folder.File("no/such.csv"), ErrorCode::NotFound, "IDS_ERR_FILE_OPEN"},
        // Opened without O_NONBLOCK a FIFO without a writer would wait for ever.
        {"FIFO", fifo, ErrorCode::NotRegularFile, "IDS_ERR_FILE_NOT_REGULAR"},
        {"device", "/dev/zero", ErrorCode::NotRegularFile, "IDS_ERR_FILE_NOT_REGULAR"},
        {"folder", folder.File("dir.csv"), ErrorCode::NotRegularFile, "IDS_ERR_FILE_NOT_REGULAR"},
        {"2 GB", big, ErrorCode::TooLarge, "IDS_ERR_FILE_TOO_LARGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<std::string> read = file_io::ReadFile(c.path, file_io::kMaxTextFileBytes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_EQ(read.error().key, c.key);
        ASSERT_FALSE(read.error().details.empty());
        EXPECT_EQ(read.error().details[0], c.path);
    }
}

TEST(FileIoTest, ReadTakesTheWholeFileOrCutsWhereAsked) {
    TempFolder folder;
    const std::string path = folder.Write("f.txt", "0123456789");
    // The file holds 10 bytes and a limit equal to its size still fits: 10 reads all, 9 with
    // Refuse fails, 4 with Cut gives the first four bytes. With Cut a limit beyond the size
    // changes nothing.
    const struct {
        size_t limit;
        file_io::Oversize oversize;
        bool ok;
        const char* expected;
    } cases[] = {
        {10, file_io::Oversize::Refuse, true, "0123456789"},
        {9, file_io::Oversize::Refuse, false, ""},
        {4, file_io::Oversize::Cut, true, "0123"},
        {100, file_io::Oversize::Cut, true, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const Result<std::string> read = file_io::ReadFile(path, c.limit, c.oversize);
        ASSERT_EQ(read.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.value(), c.expected);
        }
    }
    EXPECT_EQ(file_io::ReadFile(folder.Write("empty", ""), 10).value(), "");
}

TEST(FileIoTest, ReplaceRefusesDevicesFifosAndFolders) {
    TempFolder folder;
    const std::string fifo = folder.File("pipe.8Q");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link itself is no device, so the refusal must come from what it points to.
    const std::string link = folder.File("null-link.8Q");
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    ::mkdir(folder.File("dir.8Q").c_str(), 0700);
    for (const std::string& path : {fifo, link, folder.File("dir.8Q")}) {
        SCOPED_TRACE(path);
        const Status written = file_io::ReplaceFile(path, "data");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, ErrorCode::NotRegularFile);
        EXPECT_EQ(written.error().key, "IDS_ERR_SAVE_NOT_REGULAR");
    }
    // Renaming a new file over the path would succeed on a FIFO or a link and destroy it, so the
    // nodes are looked at again and not only the returned error.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"pipe.8Q", "null-link.8Q", "dir.8Q"}));
}

TEST(FileIoTest, ReplaceFollowsLinksAndKeepsModeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string real = folder.Write("real.8Q", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = folder.File("link.8Q");
    // The target is relative: it is resolved from the folder of the link, not from the working
    // directory.
    ASSERT_EQ(::symlink("real.8Q", link.c_str()), 0);
    // The target does not exist yet; saving through this link has to create it and leave the link
    // in place.
    const std::string dangling = folder.File("dangling.8Q");
    ASSERT_EQ(::symlink("later.8Q", dangling.c_str()), 0);

    ASSERT_TRUE(file_io::ReplaceFile(link, "new").ok());
    ASSERT_TRUE(file_io::ReplaceFile(dangling, "made").ok());

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 must survive even if the new content arrives in a
    // freshly created file with a mode of its own.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(folder.File("later.8Q")), "made");
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{"real.8Q", "link.8Q", "dangling.8Q", "later.8Q"}));
}

TEST(FileIoTest, AFailedWriteKeepsTheOldFileWhole) {
    TempFolder folder;
    const std::string path = folder.Write("radio.8Q", "the old file");
    // A file size limit fails the write as a full disk would, half-way through.
    const pid_t pid = ::fork();
    // The size limit holds for a whole process, so it is set in a child and the test itself can go
    // on writing. With SIGXFSZ ignored, a write past the limit returns an error instead of killing
    // the child.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 4144 bytes against a limit of 100 let the write begin and then fail. The exit code
        // carries the outcome to the parent: 0 for the expected error key, 1 for a save that
        // succeeded, 2 for another error. _exit runs no destructors, so the child does not clean
        // up what the parent still uses.
        const Status written = file_io::ReplaceFile(path, std::string(4144, 'x'));
        ::_exit(written.ok() ? 1 : written.error().key == "IDS_ERR_FILE_WRITE" ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(path), "the old file");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"radio.8Q"});
}

TEST(FileIoTest, StaleTemporaryFilesOfTheFolderAreRemoved) {
    TempFolder folder;
    const std::string stale = folder.Write(".radio.8Q.tavrik-Ab12Cd", "killed save");
    const std::string fresh = folder.Write(".other.8Q.tavrik-Zz99Yy", "save in progress");
    const std::string lookalike = folder.Write(".radio.8Q.tavrik-keep", "not ours");
    const std::string plain = folder.Write("radio.8Q.tavrik-Ab12Cd", "a user's file");
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const std::string& path : {stale, lookalike, plain}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    ASSERT_TRUE(file_io::ReplaceFile(folder.File("radio.8Q"), "data").ok());
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{"radio.8Q", ".other.8Q.tavrik-Zz99Yy", ".radio.8Q.tavrik-keep",
                                     "radio.8Q.tavrik-Ab12Cd"}));

    // A save that is still running holds its file, however old: it stays. One that nobody
    // holds goes at the next start, whatever its age beyond a moment.
    const std::string live = folder.Write(".live.8Q.tavrik-Qq11Ww", "running save");
    const timespec aMinuteAgo[2] = {{::time(nullptr) - 5, 0}, {::time(nullptr) - 5, 0}};
    for (const std::string& path : {fresh, live}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), aMinuteAgo, 0), 0);
    }
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t pid = ::fork();  // another process: a lock of our own would not count
    if (pid == 0) {
        file_io::RemoveLeftoverTemporaries(folder.Path());
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    ::close(held);
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{"radio.8Q", ".live.8Q.tavrik-Qq11Ww", ".radio.8Q.tavrik-keep",
                                     "radio.8Q.tavrik-Ab12Cd"}));
}

// A rewrite in place on a full disk fails before it touches the file: the old channel list
// stays whole, however much longer the new one is.
TEST(FileIoTest, AnInPlaceRewriteOnAFullDiskKeepsTheOldFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a small file system and act as another user";
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string disk = folder.File("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    if (std::system(("mount -t tmpfs -o size=64k,mode=0755 tmpfs " + disk).c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { (void)!std::system(("umount " + path).c_str()); }
    } unmount{disk};
    const std::string old(1971, 'o');
    const std::string path = NobodysFileInRootsFolder(disk, old);
    // The old list takes one page of the 16 and the filler the rest: no room to grow.
    WriteBytes(disk + "/filler", std::string(60 * 1024, 'f'));
    const std::string rescue = NobodysFolder(folder, "rescue");
    EXPECT_EQ(AsNobody([&] {
                  file_io::SetRescueFolder(rescue);
                  const Status written = file_io::ReplaceFile(path, std::string(8170, 'n'));
                  return !written.ok() && written.error().key == "IDS_ERR_FILE_WRITE" &&
                                 written.error().details.back() == std::strerror(ENOSPC)
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_TRUE(ReadBytes(path) == old) << ReadBytes(path).size() << " bytes";
    EXPECT_TRUE(Names(rescue).empty());
}

// Killed at any moment of rewrites in place, the file is found at the next start as the
// old or the new content, never a mix: a rewrite cut short is put back.
TEST(FileIoTest, AKilledInPlaceRewriteIsPutRightAtTheNextStart) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string shared = folder.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    // Long enough that a kill often lands inside a rewrite; the two differ in length too.
    const std::string a(300 * 1024, 'a');
    const std::string b = std::string(200 * 1024, 'b') + "end of the new list\n";
    const std::string path = NobodysFileInRootsFolder(shared, a);
    const std::string rescue = NobodysFolder(folder, "rescue");
    std::mt19937 random(20261231);
    int putBack = 0;
    for (int round = 0; round < 100; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0) {
                ::_exit(100);
            }
            file_io::SetRescueFolder(rescue);
            for (int i = 0;; ++i) {
                (void)file_io::ReplaceFile(path, i % 2 == 0 ? b : a);
            }
        }
        ::usleep(1000 + random() % 20000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const int found = AsNobody([&] {
            file_io::SetRescueFolder(rescue);
            const std::vector<file_io::Recovery> recovered = file_io::RecoverInterruptedRewrites();
            for (const file_io::Recovery& r : recovered) {
                if (!r.restored || r.path != path) {
                    return 99;
                }
            }
            return static_cast<int>(recovered.size());
        });
        ASSERT_LT(found, 2) << "round " << round;
        putBack += found;
        // The child got to rewrite at all: the kill came during its saves.
        ASSERT_NE(ReadBytes(path).size(), 0u);
        const std::string now = ReadBytes(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        ASSERT_TRUE(Names(rescue).empty()) << "round " << round;
    }
    std::printf("rewrites put back after a kill: %d of 100\n", putBack);
}

// What the next start finds of a rewrite: one that ended leaves nothing, one that runs
// now is left alone.
TEST(FileIoTest, RecoveryLeavesEndedAndRunningRewritesAlone) {
    TempFolder folder;
    const std::string rescue = folder.File("rescue");
    file_io::SetRescueFolder(rescue);
    const std::string path = folder.Write("list.csv", "old");
    // Nothing to recover: no folder yet, then an empty one.
    EXPECT_TRUE(file_io::RecoverInterruptedRewrites().empty());
    ASSERT_EQ(::mkdir(rescue.c_str(), 0700), 0);
    EXPECT_TRUE(file_io::RecoverInterruptedRewrites().empty());

    // A copy without its note: killed before the rewrite began.
    WriteBytes(rescue + "/AAAAAAAAAAAA.copy", "old");
    EXPECT_TRUE(file_io::RecoverInterruptedRewrites().empty());
    EXPECT_TRUE(Names(rescue).empty());

    // A copy that a running rewrite holds.
    const std::string copy = rescue + "/BBBBBBBBBBBB.copy";
    WriteBytes(copy, "old");
    WriteBytes(rescue + "/BBBBBBBBBBBB.info", "target=" + path + "\nnew-size=3\nnew-hash=0\n");
    WriteBytes(path, "cut");
    const int held = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(file_io::RecoverInterruptedRewrites().empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(path), "cut");
    ::close(held);

    // Once nobody holds it, the file that is neither old nor new gets the old back.
    const std::vector<file_io::Recovery> recovered = file_io::RecoverInterruptedRewrites();
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].path, path);
    EXPECT_TRUE(recovered[0].restored);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(Names(rescue).empty());
    file_io::SetRescueFolder("");
}

// What an ordinary user meets: a file protected against writing stays as it is, a file in
// a folder the user may not write is still saved, and a replaced file keeps its owner.
TEST(FileIoTest, ReplaceAsksWhatTheUserMayWrite) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string locked = folder.Write("locked.8Q", "protected");
    ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(AsNobody([&] {
                  const Status written = file_io::ReplaceFile(locked, "replaced");
                  return !written.ok() && written.error().code == ErrorCode::Permission ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadBytes(locked), "protected");

    const std::string shared = folder.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);  // root's folder
    const std::string inPlace = shared + "/mine.8Q";
    WriteBytes(inPlace, "a longer old content");
    ASSERT_EQ(::chown(inPlace.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(inPlace.c_str(), 0644), 0);
    const std::string rescue = NobodysFolder(folder, "rescue");
    struct stat before {};
    ASSERT_EQ(::stat(inPlace.c_str(), &before), 0);
    EXPECT_EQ(AsNobody([&] {
                  file_io::SetRescueFolder(rescue);
                  return file_io::ReplaceFile(inPlace, "new").ok() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadBytes(inPlace), "new");
    struct stat after {};
    ASSERT_EQ(::stat(inPlace.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(shared), std::set<std::string>{"mine.8Q"});
    // The copy of the old content lives only while the rewrite runs.
    EXPECT_TRUE(Names(rescue).empty());
    // Without a place for that copy the file is not rewritten at all.
    EXPECT_EQ(AsNobody([&] {
                  file_io::SetRescueFolder("");
                  const Status written = file_io::ReplaceFile(inPlace, "other");
                  return !written.ok() && written.error().key == "IDS_ERR_SAVE_NO_RESCUE" ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadBytes(inPlace), "new");

    // Root saving a user's file gives it back to the user.
    const std::string users = folder.Write("users.8Q", "old");
    ASSERT_EQ(::chown(users.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(users.c_str(), 0600), 0);
    ASSERT_TRUE(file_io::ReplaceFile(users, "new").ok());
    ASSERT_EQ(::stat(users.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(users), "new");
}

}  // namespace
}  // namespace tavrik
