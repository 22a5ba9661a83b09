// SPDX-License-Identifier: GPL-3.0-or-later
// What a program's start does for the user's files: a save that a crash cut short is
// undone and told, and the temporaries of killed saves go from the folders it knows.
#include "exchange/file_care.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "../fixtures/temp_folder.h"
#include "i18n/app_paths.h"
#include "util/file_io.h"

namespace tavrik {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(FileCareTest, AStartUndoesACutSaveAndRemovesLeftovers) {
    TempFolder folder;
    const std::string data = folder.File("data");
    const std::string program = folder.File("program");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(program);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    SetProgramFolder(program);

    // What a killed rewrite of list.csv left: the old content and its note, and the file
    // half new, half old.
    const std::string list = folder.Write("list.csv", "NEW CONTENT, cut|old tail");
    const std::string rescue = RescueFolderPath();
    EXPECT_EQ(rescue, data + "/tavrik/rescue");
    std::filesystem::create_directories(rescue);
    WriteBytes(rescue + "/CCCCCCCCCCCC.copy", "the old content of the list");
    WriteBytes(rescue + "/CCCCCCCCCCCC.info",
               "target=" + list + "\nnew-size=99\nnew-hash=0123456789abcdef\n");
    // And a killed save's temporary file beside the settings, a while ago.
    const std::string leftover = program + "/.setting.ini.tavrik-Ab12Cd";
    WriteBytes(leftover, "half a settings file");
    const timespec before[2] = {{::time(nullptr) - 10, 0}, {::time(nullptr) - 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), before, 0), 0);

    const std::vector<Error> notices = StartFileCare();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].key, "IDS_ERR_SAVE_RECOVERED");
    EXPECT_EQ(notices[0].details, std::vector<std::string>{list});
    EXPECT_EQ(ReadBytes(list), "the old content of the list");
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::is_empty(rescue));
    // A second start has nothing more to say.
    EXPECT_TRUE(StartFileCare().empty());

    file_io::SetRescueFolder("");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tavrik
