// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic backups: names, storing without overwriting, listing newest first with the
// channel count, and pruning by the date in the name.
#include "exchange/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../fixtures/as_nobody.h"
#include "../fixtures/temp_folder.h"
#include "i18n/language.h"
#include "image/radio_image.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// A fixed local time, so that names do not depend on the day the test runs.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

ImageBytes ImageWithChannels(int count) {
    RadioImage image;
    image.MutableBytes().fill(0xFF);
    for (int channel = 1; channel <= count; ++channel) {
        image.SetFreqText(channel, true, "145.00000");
    }
    return image.Bytes();
}

HeaderBytes Header() {
    HeaderBytes header{};
    const std::string text = "VKL-8Q Radio Program data v1.11";
    std::copy(text.begin(), text.end(), header.begin());
    return header;
}

TEST(Backups, NamesCarryDateDirectionAndASafePort) {
    const std::time_t when = LocalTime(2026, 12, 23, 17, 15, 2);
    const struct {
        backups::Direction direction;
        const char* port;
        const char* name;
    } cases[] = {
        {backups::Direction::Read, "COM1", "2026-12-23_171502_read_COM1.8Q"},
        {backups::Direction::Write, "/dev/ttyUSB0", "2026-12-23_171502_write_dev-ttyUSB0.8Q"},
        {backups::Direction::Read, "/dev/serial/by-id/usb-Prolific_0",
         "2026-12-23_171502_read_dev-serial-by-id-usb-Prolific-0.8Q"},
        {backups::Direction::Read, "../../x y", "2026-12-23_171502_read_..-..-x-y.8Q"},
        {backups::Direction::Read, "..", "2026-12-23_171502_read_port.8Q"},
        {backups::Direction::Read, "", "2026-12-23_171502_read_port.8Q"},
    };
    for (const auto& c : cases) {
        const std::string name = backups::FileName(when, c.direction, c.port);
        EXPECT_EQ(name, c.name) << c.port;
        EXPECT_EQ(name.find('/'), std::string::npos);
        backups::Entry entry;
        ASSERT_TRUE(backups::ParseFileName(name, &entry)) << name;
        EXPECT_EQ(entry.when, when);
        EXPECT_EQ(entry.direction, c.direction);
    }
    backups::Entry entry;
    for (const char* other :
         {"notes.txt", "2026-12-23_171502_read_.8Q", "2026-13-23_171502_read_COM1.8Q",
          "2026-12-23_171502_copy_COM1.8Q", "Item.8Q", "2026-12-23_1715_read_COM1.8Q"}) {
        EXPECT_FALSE(backups::ParseFileName(other, &entry)) << other;
    }
    ASSERT_TRUE(backups::ParseFileName("2026-12-23_171502_write_COM3(2).8Q", &entry));
    EXPECT_EQ(entry.port, "COM3");
}

TEST(Backups, StoreMakesAPrivateFolderAndNeverReplacesABackup) {
    testing::TempFolder temp;
    const std::string folder = temp.Path() + "/data/tavrik/backups";
    const std::time_t when = LocalTime(2026, 1, 2, 3, 4, 5);
    const auto first = backups::Store(Header(), ImageWithChannels(3), backups::Direction::Read,
                                      "COM2", when, folder);
    ASSERT_TRUE(first.ok());
    const auto second = backups::Store(Header(), ImageWithChannels(4), backups::Direction::Read,
                                       "COM2", when, folder);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.value(), second.value());

    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::file_size(first.value()), static_cast<uintmax_t>(kFileSize));

    const std::vector<backups::Entry> list = backups::List(folder);
    ASSERT_EQ(list.size(), 2u);
    // The image stored is the one given, header first.
    std::ifstream in(first.value(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 31), "VKL-8Q Radio Program data v1.11");
    const ImageBytes three = ImageWithChannels(3);
    EXPECT_EQ(bytes.substr(kHeaderSize), std::string(three.begin(), three.end()));
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST(Backups, StoreFailsWithAReasonWhereNoFolderCanBeMade) {
    testing::TempFolder temp;
    std::ofstream(temp.Path() + "/file") << "x";
    const auto stored = backups::Store(Header(), ImageWithChannels(1), backups::Direction::Write,
                                       "COM1", std::time(nullptr), temp.Path() + "/file/backups");
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error().key, "IDS_ERROR_BACKUP_FOLDER");
    EXPECT_FALSE(backups::Store(Header(), ImageWithChannels(1), backups::Direction::Write, "COM1",
                                std::time(nullptr), "")
                     .ok());
}

TEST(Backups, ListIsNewestFirstAndPruneRemovesOnlyOldBackups) {
    testing::TempFolder temp;
    const std::string folder = temp.Path() + "/backups";
    const std::time_t now = LocalTime(2027, 6, 1, 12, 0, 0);
    const std::time_t day = 24 * 60 * 60;
    struct {
        std::time_t when;
        backups::Direction direction;
        int channels;
    } made[] = {
        {now - 400 * day, backups::Direction::Read, 1},
        {now - 10 * day, backups::Direction::Write, 5},
        {now - 366 * day, backups::Direction::Write, 2},
        {now - 364 * day, backups::Direction::Read, 7},
        {now - 60, backups::Direction::Read, 99},
    };
    for (const auto& m : made) {
        ASSERT_TRUE(backups::Store(Header(), ImageWithChannels(m.channels), m.direction, "COM1",
                                   m.when, folder)
                        .ok());
    }
    // Files that are not backups are neither listed nor removed, however old they look.
    std::ofstream(folder + "/notes.8Q") << "mine";
    std::ofstream(folder + "/2001-01-01_000000_read_COM1.txt") << "mine";

    std::vector<backups::Entry> list = backups::List(folder);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].channels, 99);
    EXPECT_EQ(list[1].channels, 5);
    EXPECT_EQ(list[1].direction, backups::Direction::Write);
    EXPECT_EQ(list[4].channels, 1);
    EXPECT_EQ(list[0].port, "COM1");

    const backups::PruneResult pruned = backups::Prune(now, backups::kKeepDays, folder);
    EXPECT_EQ(pruned.removed, 2);
    EXPECT_TRUE(pruned.failures.empty());
    list = backups::List(folder);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().channels, 7);
    EXPECT_TRUE(fs::exists(folder + "/notes.8Q"));
    EXPECT_TRUE(fs::exists(folder + "/2001-01-01_000000_read_COM1.txt"));

    // A missing folder holds no backups and prunes nothing.
    EXPECT_TRUE(backups::List(temp.Path() + "/none").empty());
    EXPECT_EQ(backups::Prune(now, backups::kKeepDays, temp.Path() + "/none").removed, 0);
}

// An old backup that cannot be removed is told with its file and the system's reason, in
// the current language: here a folder of root's, pruned by an ordinary user.
TEST(Backups, PruneTellsWhichBackupCouldNotBeRemoved) {
    testing::TempFolder temp;
    const std::string folder = temp.Path() + "/backups";
    const std::time_t now = 1767268800;  // 2026-01-01
    ASSERT_TRUE(backups::Store(Header(), ImageWithChannels(1), backups::Direction::Read, "COM1",
                               now - 400 * 24 * 60 * 60, folder)
                    .ok());
    const std::string old = backups::List(folder).front().path;
    ::chmod(temp.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    const int status = testing::AsNobody([&] {
        const backups::PruneResult pruned = backups::Prune(now, backups::kKeepDays, folder);
        if (pruned.removed != 0 || pruned.failures.size() != 1) {
            return 1;
        }
        const Error& failure = pruned.failures[0];
        return failure.key == "IDS_ERR_BACKUP_REMOVE" && failure.code == ErrorCode::Permission &&
                       ErrorText(failure) == old + ": Permission denied"
                   ? 0
                   : 2;
    });
    if (status == -1) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(old));
}

// Whether t is shown as the given local time.
bool ShownAs(std::time_t t, int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    return localtime_r(&t, &local) != nullptr && local.tm_year == year - 1900 &&
           local.tm_mon == month - 1 && local.tm_mday == day && local.tm_hour == hour &&
           local.tm_min == minute && local.tm_sec == second;
}

// A folder's listing reads the times from the names without asking the time zone for each
// one. Every time must be shown as its name, on the days the clocks change as on any other,
// in zones whose changes are an hour, half an hour, or on the half hour. A time the clock
// shows twice may be either; one it skips lies within the hour, as mktime puts it.
TEST(Backups, TimesFromNamesAreLocalTimesAcrossClockChanges) {
    // Puts the time zone back however the test ends, an ASSERT's return included, so that
    // later tests run in the zone they started in.
    struct ZoneRestorer {
        ZoneRestorer() {
            const char* old = std::getenv("TZ");
            had = old != nullptr;
            saved = old ? old : "";
        }
        ~ZoneRestorer() {
            if (had) {
                setenv("TZ", saved.c_str(), 1);
            } else {
                unsetenv("TZ");
            }
            tzset();
        }
        ZoneRestorer(const ZoneRestorer&) = delete;
        ZoneRestorer& operator=(const ZoneRestorer&) = delete;
        bool had = false;
        std::string saved;
    } restorer;
    // The zone's offset from UTC at noon UTC on a day of 2026.
    auto offsetOn = [](int month) {
        std::tm utc{};
        utc.tm_year = 2026 - 1900;
        utc.tm_mon = month - 1;
        utc.tm_mday = 15;
        utc.tm_hour = 12;
        const std::time_t t = timegm(&utc);
        std::tm local{};
        return localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : 0L;
    };
    const struct {
        const char* zone;
        int month1, day1, month2, day2;  // the 2026 change days
    } zones[] = {
        {"Europe/Berlin", 3, 29, 10, 25},
        {"America/St_Johns", 3, 8, 11, 1},
        {"Australia/Lord_Howe", 4, 5, 10, 4},
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        setenv("TZ", z.zone, 1);
        tzset();
        // Without the zone's data the C library quietly takes UTC, where no clock changes
        // and everything below would pass without testing anything.
        if (offsetOn(1) == offsetOn(7)) {
            FAIL() << "the time zone data is missing (no clock change in " << z.zone
                   << "); install tzdata";
        }
        testing::TempFolder temp;
        std::vector<std::string> names;
        for (const auto& [month, day] :
             {std::pair{z.month1, z.day1}, std::pair{z.month2, z.day2}, std::pair{6, 15}}) {
            for (int minute = 0; minute < 5 * 60; minute += 5) {
                char name[64];
                std::snprintf(name, sizeof name, "2026-%02d-%02d_%02d%02d%02d_read_COM1.8Q", month,
                              day, minute / 60, minute % 60, minute % 7);
                names.push_back(name);
                std::ofstream(temp.Path() + "/" + name) << "x";
            }
        }
        const std::vector<backups::Entry> list = backups::List(temp.Path());
        ASSERT_EQ(list.size(), names.size());
        for (const backups::Entry& entry : list) {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
            ASSERT_EQ(std::sscanf(entry.fileName.c_str(), "%4d-%2d-%2d_%2d%2d%2d", &year, &month,
                                  &day, &hour, &minute, &second),
                      6);
            backups::Entry alone;
            ASSERT_TRUE(backups::ParseFileName(entry.fileName, &alone));
            const std::time_t reference = LocalTime(year, month, day, hour, minute, second);
            if (ShownAs(reference, year, month, day, hour, minute, second)) {
                EXPECT_TRUE(ShownAs(entry.when, year, month, day, hour, minute, second))
                    << entry.fileName;
                EXPECT_TRUE(ShownAs(alone.when, year, month, day, hour, minute, second))
                    << entry.fileName;
            } else {
                EXPECT_LE(std::abs(entry.when - reference), 3600) << entry.fileName;
                EXPECT_LE(std::abs(alone.when - reference), 3600) << entry.fileName;
            }
        }
    }
}

// Only regular files are backups: not a folder with a backup's name, nor a link to one.
TEST(Backups, OnlyRegularFilesAreListed) {
    testing::TempFolder temp;
    const std::string real = temp.Path() + "/2026-01-02_030405_read_COM1.8Q";
    std::ofstream(real) << "x";
    fs::create_directory(temp.Path() + "/2026-01-02_030406_read_COM1.8Q");
    fs::create_symlink(real, temp.Path() + "/2026-01-02_030407_read_COM1.8Q");
    const std::vector<backups::Entry> list = backups::List(temp.Path());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fileName, "2026-01-02_030405_read_COM1.8Q");
}

TEST(Backups, TheDefaultFolderFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(backups::DefaultFolder(), "/tmp/somewhere/tavrik/backups");
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace tavrik
