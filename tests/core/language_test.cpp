// SPDX-License-Identifier: GPL-3.0-or-later
// Text lookup, the choice of the language file and the language files that ship.
#include "i18n/language.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../fixtures/temp_folder.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "i18n/text_encoding.h"
#include "util/file_io.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrik;

using tavrik::testing::ReadBytes;
using tavrik::testing::WriteBytes;

// Tests the text lookup, the choice of the language at start-up and the language and settings
// files in res. The language path, program folder and locale variables belong to the whole
// process, so the fixture saves them, works in a temporary folder and puts them back. Most tests
// write a small file, point SetLanguagePath at it and ask LookupText, often again after changing
// the file, to show that no stale text is given out. The tests of the shipped files read them
// through the profile functions and mostly need no fixture.
std::string Fixture(const char* name) {
    return tavrik::testing::FixturePath(std::string("i18n/") + name);
}

std::string Resource(const char* name) {
    return std::string(TAVRIK_SOURCE_DIR) + "/res/" + name;
}

// A temporary program folder; the paths and the locale variables are restored afterwards.
class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable string that outlives the
        // call, and the finished name is taken from that same string.
        std::string pattern = (fs::temp_directory_path() / "tavrik-lang-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        savedFolder_ = ProgramFolder();
        savedLanguage_ = LanguagePath();
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again and not leave it empty.
            savedEnv_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        SetProgramFolder(dir_);
    }
    void TearDown() override {
        for (const auto& [name, value] : savedEnv_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        SetProgramFolder(savedFolder_);
        SetLanguagePath(savedLanguage_);
        fs::remove_all(dir_);
    }

    // Writes a file into the temporary folder and returns its full path. Tests use the same name
    // again to replace the contents between cases.
    std::string File(const std::string& name, std::string_view bytes) {
        std::string path = dir_ + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }

    // The order is that of precedence, and the locale test pairs its own values with these names
    // by index.
    static constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string dir_;
    std::string savedFolder_, savedLanguage_;
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

// The text is scanned once from left to right and a backslash stays unless n or t follows it.
// There is no escape for the backslash itself, so a path such as C:\new in a language file would
// come out with a line feed.
TEST(UnescapeTextTest, OnlyLineFeedAndTabEscapesExist) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\nb", "a\nb"},
        {"a\\tb", "a\tb"},
        {"\\n\\t", "\n\t"},
        {"C:\\x\\y", "C:\\x\\y"},
        {"\\\\n", "\\\n"},  // the second backslash and the n make the line feed
        {"end\\", "end\\"},
        {"\\N\\T", "\\N\\T"},
        {"&New\\tCtrl+N", "&New\tCtrl+N"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeText(c.in), c.out) << c.in;
    }
}

TEST_F(LanguageTest, LookupTextReadsTheStringSection) {
    // Section and key names are matched without regard to case, line ends may be CR LF, and quotes
    // around a value are removed while the blanks inside them stay. A key of another section is
    // not found.
    SetLanguagePath(File("test.lang",
                         "[string]\r\n"
                         "ids_prompt=Notice\r\n"
                         "IDS_TWO=line one\\nline two\\tend\\x\r\n"
                         "IDS_EMPTY=\r\n"
                         "IDS_QUOTED=\"  padded  \"\r\n"
                         "[Other]\r\n"
                         "IDS_ELSEWHERE=x\r\n"));
    EXPECT_EQ(LookupText("IDS_PROMPT"), "Notice");
    EXPECT_EQ(LookupText("IDS_TWO"), "line one\nline two\tend\\x");
    EXPECT_EQ(LookupText("IDS_QUOTED"), "  padded  ");
    EXPECT_EQ(LookupText("IDS_MISSING"), "Not Found");
    EXPECT_EQ(LookupText("IDS_ELSEWHERE"), "Not Found");
    // A present but empty value is delivered empty, as the Win32 reader does.
    EXPECT_EQ(LookupText("IDS_EMPTY"), "");
}

TEST_F(LanguageTest, LookupTextCutsAt999Bytes) {
    // The limit is 999 bytes of the value; the 501 beyond it are dropped without an error.
    SetLanguagePath(File("long.lang", "[String]\nIDS_LONG=" + std::string(1500, 'x') + "\n"));
    EXPECT_EQ(LookupText("IDS_LONG"), std::string(999, 'x'));
}

TEST_F(LanguageTest, MissingLanguageFileGivesNotFound) {
    // A missing file and an empty path are both legal states. Each lookup then gives the fixed
    // text, so a caller needs no check of its own.
    SetLanguagePath(dir_ + "/klingon.lang");
    EXPECT_EQ(LookupText("IDS_PROMPT"), "Not Found");
    SetLanguagePath("");
    EXPECT_EQ(LookupText("IDS_PROMPT"), "Not Found");
}

TEST_F(LanguageTest, GbkAndUtf8FilesGiveTheSameText) {
    const std::string gbk = ReadBytes(Fixture("strings_gbk.lang"));
    // If the fixture were valid UTF-8, both files would take the same path through the reader and
    // the comparison would prove nothing.
    ASSERT_FALSE(IsValidUtf8(gbk));
    SetLanguagePath(Fixture("strings_gbk.lang"));
    // The texts of the first file are kept in strings of their own, since the next SetLanguagePath
    // changes what a lookup returns.
    const std::string fromGbk = LookupText("IDS_WARN_SAVE");
    const std::string prompt = LookupText("IDS_PROMPT");
    SetLanguagePath(Fixture("strings_utf8.lang"));
    EXPECT_EQ(fromGbk, LookupText("IDS_WARN_SAVE"));
    EXPECT_EQ(fromGbk, "保存到文件：\n\t路径");
    EXPECT_EQ(prompt, "提示");
    // The conversion from GBK belongs to the profile reader, so a direct read gets UTF-8 too,
    // without LookupText.
    EXPECT_EQ(profile::ReadString("Face", "disp", "-----", 100, Fixture("strings_gbk.lang")),
              "简体中文");
}

TEST_F(LanguageTest, ChangeOfLanguagePathIsSeenAtOnce) {
    std::string a = File("a.lang", "[String]\nIDS_PROMPT=from a\n");
    std::string b = File("b.lang", "[String]\nIDS_PROMPT=from b\n");
    // Both files have the same size, and from the second round on both have been read before. A
    // cache that forgot to compare the path would give the text of the other file.
    for (int i = 0; i < 3; ++i) {
        SetLanguagePath(a);
        EXPECT_EQ(LookupText("IDS_PROMPT"), "from a");
        SetLanguagePath(b);
        EXPECT_EQ(LookupText("IDS_PROMPT"), "from b");
    }
}

// Rewriting in place keeps inode and size; within one tick of the file system clock the
// time stamps stay too. The next lookup must still see the new text.
TEST_F(LanguageTest, ChangeOfFileOnDiskIsSeenAtOnce) {
    std::string path = File("x.lang", "[String]\nIDS_PROMPT=text 0\n");
    SetLanguagePath(path);
    for (int i = 0; i < 50; ++i) {
        // The remainder keeps the number to one digit, so every rewrite has the same size and the
        // size cannot give the change away.
        const std::string text = "text " + std::to_string(i % 10);
        WriteBytes(path, "[String]\nIDS_PROMPT=" + text + "\n");
        ASSERT_EQ(LookupText("IDS_PROMPT"), text) << "rewrite " << i;
    }
    // Replaced by another file (new inode), of the same size.
    std::string other = File("y.lang", "[String]\nIDS_PROMPT=text X\n");
    fs::rename(other, path);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "text X");
    // After the removal the last text must not live on in a cache.
    fs::remove(path);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "Not Found");
}

TEST_F(LanguageTest, OldFileChangedWithSameSizeIsSeen) {
    std::string path = File("old.lang", "[String]\nIDS_PROMPT=aaaa\n");
    // An old time stamp makes the cache trust the stamp of the file.
    const auto old = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, old);
    SetLanguagePath(path);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "aaaa");
    // The second lookup gives a cache the chance to answer, so the rewrite that follows meets a
    // stored entry.
    EXPECT_EQ(LookupText("IDS_PROMPT"), "aaaa");
    WriteBytes(path, "[String]\nIDS_PROMPT=bbbb\n");
    EXPECT_EQ(LookupText("IDS_PROMPT"), "bbbb");
    // A rewrite that puts the old modification time back (as copying tools do) still
    // changes the status change time.
    fs::last_write_time(path, old);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "bbbb");
    WriteBytes(path, "[String]\nIDS_PROMPT=cccc\n");
    // Now the size and the modification time are both as they were when the file was last read.
    // What still differs is the status change time, which the system sets by itself and a program
    // cannot put back this way.
    fs::last_write_time(path, old);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "cccc");
}

// The transfer worker reads setting.ini while the user interface reads the language file.
TEST_F(LanguageTest, LookupsFromSeveralThreadsSeeWholeTexts) {
    std::string path = File("t.lang", "[String]\nIDS_PROMPT=first\n");
    SetLanguagePath(path);
    std::atomic<bool> stop{false};
    // The readers count wrong texts here and the main thread checks the total after the join, so
    // the result is complete when it is read.
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string text = LookupText("IDS_PROMPT");
                // Only the two whole texts are allowed. An empty, cut or Not Found result would
                // mean that a reader saw the file halfway through a write.
                if (text != "first" && text != "second") {
                    ++bad;
                }
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        // Even rounds write second and odd ones first, so every write changes the value.
        ASSERT_TRUE(profile::WriteString("String", "IDS_PROMPT", i % 2 ? "first" : "second", path));
    }
    // The readers loop until this is set, so it has to come before the joins or they would never
    // return.
    stop = true;
    for (auto& r : readers) {
        r.join();
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(LanguageTest, PathsFollowTheProgramFolder) {
    // A slash at the end is dropped, or the paths built from the folder would hold two in a row.
    SetProgramFolder(dir_ + "/");
    EXPECT_EQ(ProgramFolder(), dir_);
    EXPECT_EQ(SettingsPath(), dir_ + "/setting.ini");
    const std::string exe = ExecutableFolder();
    // The folder is recognised by this test's own program in it, so the program has to keep the
    // name language_test.
    EXPECT_TRUE(fs::exists(exe + "/language_test")) << exe;
}

TEST_F(LanguageTest, SystemLocaleChoosesTheLanguage) {
    // The first variable that is neither unset nor empty decides alone: LC_ALL, then LC_MESSAGES,
    // then LANG. With de_DE in LC_MESSAGES a zh_CN in LANG is no longer looked at. Only zh_CN in
    // this exact case gives chinese, with or without an encoding after it; zh_TW, zh_HK and zh_cn
    // give english.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "chinese"},
        {nullptr, nullptr, "zh_CN", "chinese"},
        {nullptr, nullptr, "zh_CN.GBK", "chinese"},
        {nullptr, nullptr, "zh_TW.UTF-8", "english"},
        {nullptr, nullptr, "zh_HK.UTF-8", "english"},
        {nullptr, nullptr, "en_US.UTF-8", "english"},
        {nullptr, nullptr, "C", "english"},
        {nullptr, nullptr, nullptr, "english"},
        {"", "", "zh_CN.UTF-8", "chinese"},  // empty variables are passed over
        {"en_GB.UTF-8", nullptr, "zh_CN.UTF-8", "english"},
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "chinese"},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "chinese"},
        {nullptr, "de_DE.UTF-8", "zh_CN.UTF-8", "english"},
        {"zh_cn.UTF-8", nullptr, nullptr, "english"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        // Same order as kLocaleVariables. Each case sets or unsets all three, so nothing is left
        // from the case before.
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) {
                setenv(kLocaleVariables[i], values[i], 1);
            } else {
                unsetenv(kLocaleVariables[i]);
            }
        }
        EXPECT_EQ(SystemLanguageName(), c.expected);
        // Without a language key the locale decides, and nothing is written back.
        const std::string settings = "[setup]\r\ncom=1\r\nlanguage=\r\n";
        File("setting.ini", settings);
        EXPECT_EQ(ChooseLanguageAtStartup(), c.expected);
        EXPECT_EQ(LanguagePath(), dir_ + "/" + c.expected + ".lang");
        // The bytes are compared, not the parsed values, so that even a rewrite with other line
        // ends would show.
        EXPECT_EQ(ReadBytes(SettingsPath()), settings);
    }
}

TEST_F(LanguageTest, SettingsLanguageWinsOverTheLocale) {
    // A Chinese locale is in force for the whole test, so english can come only from the settings
    // file, and chinese at the end only from the locale.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // Key names in other case and blanks around the equals sign are accepted.
    File("setting.ini", "[Setup]\nLanguage = english\n");
    EXPECT_EQ(ChooseLanguageAtStartup(), "english");
    EXPECT_EQ(LanguagePath(), dir_ + "/english.lang");

    // A language whose file does not exist is taken all the same.
    File("setting.ini", "[setup]\nlanguage=klingon\n");
    EXPECT_EQ(ChooseLanguageAtStartup(), "klingon");
    EXPECT_EQ(LanguagePath(), dir_ + "/klingon.lang");
    EXPECT_EQ(LookupText("IDS_WINDOWNAME"), "Not Found");

    // With no settings file at all the choice falls back to the locale and is not an error.
    fs::remove(dir_ + "/setting.ini");
    EXPECT_EQ(ChooseLanguageAtStartup(), "chinese");
}

// A file is refused only when it cannot give the program any text; an older or partial
// translation, in either encoding, is taken.
TEST_F(LanguageTest, CheckLanguageFileRefusesOnlyFilesWithoutTexts) {
    // A file is usable when its [String] section has at least one non-empty text under a key the
    // program knows; Greeting and a bare IDS_ do not count. A file with nothing but a byte order
    // mark and blanks is told apart as empty. The binary case gives its length because a plain
    // literal would end at its first zero byte.
    const struct {
        const char* name;
        std::string bytes;
        bool usable;
        const char* key;  // of the refusal
    } cases[] = {
        {"one text", "[String]\nIDS_PROMPT=Hinweis\n", true, ""},
        {"one menu text, names in other case", "[string]\nmenu_file=Datei\n", true, ""},
        {"texts after other sections",
         "[Face]\ndisp=X\r\n[Step]\n0=5K\r\n[String]\r\nIDS_OFF=Aus\r\n", true, ""},
        {"byte order mark", "\xEF\xBB\xBF[String]\nIDS_PROMPT=x\n", true, ""},
        {"empty", "", false, "IDS_ERR_LANG_EMPTY"},
        {"blanks and line ends", "\xEF\xBB\xBF \r\n\t\n", false, "IDS_ERR_LANG_EMPTY"},
        {"no [String] section", "[Face]\ndisp=X\n[Resource]\n131=Y\n", false,
         "IDS_ERR_LANG_NO_TEXTS"},
        {"only keys the program does not read", "[String]\nGreeting=Hello\nIDS_=x\n", false,
         "IDS_ERR_LANG_NO_TEXTS"},
        {"only empty texts", "[String]\nIDS_PROMPT=\nMenu_File=\n", false, "IDS_ERR_LANG_NO_TEXTS"},
        {"texts in another section", "[Other]\nIDS_PROMPT=x\n", false, "IDS_ERR_LANG_NO_TEXTS"},
        {"binary", std::string("\x00\x01\x7F\xFE\xFF[Str\x00ing]\nIDS\x00_X=1\n", 21), false,
         "IDS_ERR_LANG_NO_TEXTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("case.lang", c.bytes);
        const Status checked = CheckLanguageFile(path);
        ASSERT_EQ(checked.ok(), c.usable);
        // An error exists only for a refused file, so its code, key and text are looked at only
        // then. The text has to name the file, so the user can tell which one is meant.
        if (!c.usable) {
            EXPECT_EQ(checked.error().code, ErrorCode::BadContent);
            EXPECT_EQ(checked.error().key, c.key);
            EXPECT_NE(ErrorText(checked.error()).find(path), std::string::npos);
        }
    }
    for (const char* shipped : {"english.lang", "chinese.lang"}) {
        EXPECT_TRUE(CheckLanguageFile(Resource(shipped)).ok()) << shipped;
    }
    // A file in GBK passes as well, so the check works on the decoded text and does not insist on
    // UTF-8.
    EXPECT_TRUE(CheckLanguageFile(Fixture("strings_gbk.lang")).ok());
}

// What keeps a file from being read comes back as ReadFile tells it.
TEST_F(LanguageTest, CheckLanguageFileGivesTheReasonOfAFileThatCannotBeRead) {
    const std::string big =
        File("big.lang", "[String]\nIDS_PROMPT=x\n" + std::string(file_io::kMaxTextFileBytes, ';'));
    const std::string fifo = dir_ + "/pipe.lang";
    // Opening a pipe for reading normally waits until someone opens it for writing. With nobody
    // doing so, a check that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir_ + "/folder.lang";
    fs::create_directory(folder);
    const struct {
        std::string path;
        ErrorCode code;
    } cases[] = {
        {big, ErrorCode::TooLarge},
        {fifo, ErrorCode::NotRegularFile},  // and no wait for a writer
        {folder, ErrorCode::NotRegularFile},
        {dir_ + "/missing.lang", ErrorCode::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Status checked = CheckLanguageFile(c.path);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().code, c.code);
        // As with bad content, the message has to name the path.
        EXPECT_NE(ErrorText(checked.error()).find(c.path), std::string::npos);
    }
}

// The copy of a shipped file built into the program is read in place of the disk.
TEST_F(LanguageTest, BuiltInFileStandsInForTheDisk) {
    const std::string path = File("built-in.lang", "[String]\nIDS_PROMPT=on disk\n");
    SetLanguagePath(path);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "on disk");
    // The built-in copy takes over at once, although the disk text has just been looked up under
    // the same path. That path lies in this test's temporary folder, so the copy does not cover a
    // real language file.
    profile::ProvideBuiltInFile(path, "[String]\nIDS_PROMPT=built in\n");
    EXPECT_EQ(LookupText("IDS_PROMPT"), "built in");
    // Removing the file shows that the disk is no longer needed, neither for a lookup nor for the
    // list of keys.
    fs::remove(path);
    EXPECT_EQ(LookupText("IDS_PROMPT"), "built in");
    EXPECT_EQ(profile::KeyNames("String", path), std::vector<std::string>{"IDS_PROMPT"});
}

// ---- The files that ship ---------------------------------------------------------------

std::vector<std::string> KeysOf(const std::string& file, const std::string& section) {
    return profile::KeyNames(section, file);
}

TEST(ShippedFilesTest, LanguageFilesHoldTheSameKeys) {
    const std::string english = Resource("english.lang");
    const std::string chinese = Resource("chinese.lang");
    ASSERT_TRUE(fs::exists(english));
    ASSERT_TRUE(fs::exists(chinese));
    EXPECT_TRUE(IsValidUtf8(ReadBytes(english)));
    EXPECT_TRUE(IsValidUtf8(ReadBytes(chinese)));
    // Fatal on a difference, because the loop below walks the sections of the English file only
    // and would miss one found in the Chinese file alone.
    ASSERT_EQ(profile::SectionNames(english), profile::SectionNames(chinese));
    for (const std::string& section : profile::SectionNames(english)) {
        SCOPED_TRACE(section);
        // The names are compared as sequences, so the keys must also stand in the same order in
        // both files.
        EXPECT_EQ(KeysOf(english, section), KeysOf(chinese, section));
        for (const std::string& key : KeysOf(english, section)) {
            for (const std::string& file : {english, chinese}) {
                EXPECT_GT(profile::ReadString(section, key, "", 1000, file).size(), 0u)
                    << key << " empty in " << file;
            }
        }
    }
}

TEST(ShippedFilesTest, LanguageFilesHoldEveryKeyTheProgramReads) {
    // Kept by hand: a text that the program newly reads by name has to be added here, unless the
    // field table test covers it.
    const std::map<std::string, std::vector<std::string>> needed = {
        {"Face", {"disp"}},
        {"String",
         {"IDS_WINDOWNAME",
          "IDS_PROMPT",
          "IDS_TIP_57600",
          "IDS_TIP_57601",
          "IDS_TIP_57603",
          "IDS_TIP_32771",
          "IDS_TIP_32772",
          "IDS_TIP_57607",
          "IDS_TIP_32775",
          "Menu_File",
          "Menu_Program",
          "Menu_Setting",
          "Menu_Help",
          "Menu_File_New",
          "Menu_File_Open",
          "Menu_File_Save",
          "Menu_File_Save_As",
          "Menu_File_Print",
          "Menu_File_Print_Preview",
          "Menu_File_Print_Setup",
          "Menu_App_Exit",
          "Menu_Program_ReadData",
          "Menu_Program_WriteData",
          "Menu_Program_Radiogram",
          "Menu_Setting_Port",
          "Menu_Setting_Language",
          "Menu_Help_Help",
          "Menu_App_About",
          "Menu_Edit",
          "Menu_Edit_Undo",
          "Menu_Edit_Redo",
          "Menu_Edit_Cut",
          "Menu_Edit_Copy",
          "Menu_Edit_Paste",
          "Menu_Edit_Delete",
          "Menu_Edit_Insert",
          "Menu_Edit_MoveUp",
          "Menu_Edit_MoveDown",
          "Menu_File_Import",
          "Menu_File_Export",
          "IDS_OFF",
          "IDS_NARROW",
          "IDS_WIDE",
          "IDS_LOW",
          "IDS_HIGH",
          "IDS_WARN_CLEAR",
          "IDS_WARN_LOAD",
          "IDS_WARN_SAVE",
          "IDS_CONFIRM",
          "IDS_CONFIRM_FREQ",
          "IDS_READDATA",
          "IDS_WRITEDATA",
          "IDS_PROMPT_READ",
          "IDS_PROMPT_WRITE",
          "IDS_PROMPT_READFAIL",
          "IDS_PROMPT_WRITEFAIL",
          "IDS_SEARCHCOMPORT",
          "IDS_ERROR",
          "IDS_ERROR_PORTCONN",
          "IDS_ERROR_TYPE",
          "IDS_UNDO_FMT",
          "IDS_REDO_FMT",
          "IDS_INSERT_FULL",
          "IDS_IMPORT_REPORT",
          "IDS_PASTE_REPORT",
          "IDS_HELP_MISSING",
          "IDS_ERROR_OPENFILE",
          "IDS_ERROR_SAVEFILE"}},
        // The labels of the option and VFO panels, and the steps and comparison words, are
        // checked from the field table (image_field_table_test).
        {"Resource", {"1",    "2",    "100",  "1015", "130",  "1011", "1001", "1002", "1003",
                      "1004", "1005", "1006", "1007", "1008", "1012", "131",  "1013", "155",
                      "1050", "1020", "1021", "1175", "1176", "1177", "1178"}},
        {"ChText",
         {"IDS_ChText0", "IDS_ChText1", "IDS_ChText2", "IDS_ChText3", "IDS_ChText4", "IDS_ChText5",
          "IDS_ChText6", "IDS_ChText7"}},
        {"RadiogramText", {"IDS_RadiogramText0", "IDS_RadiogramText1"}},
    };
    for (const char* name : {"english.lang", "chinese.lang"}) {
        const std::string file = Resource(name);
        SCOPED_TRACE(name);
        for (const auto& [section, keys] : needed) {
            for (const std::string& key : keys) {
                std::string value;
                // This form of ReadString stores the text in value and returns its length, so 0
                // covers both a missing key and an empty text.
                EXPECT_GT(profile::ReadString(section, key, "", &value, 1000, file), 0)
                    << "[" << section << "] " << key;
                if (key.rfind("IDS_TIP_", 0) == 0) {
                    // The limits count bytes, and a Chinese character takes three in UTF-8: six
                    // characters are 18 bytes and fit a tip, seven are 21 and do not.
                    EXPECT_LE(value.size(), 19u) << key << " would be cut in the tool tip";
                }
                if (section == "ChText" || section == "RadiogramText") {
                    EXPECT_LE(value.size(), 29u) << key;
                }
            }
        }
        // Lists of the option panel: one entry for every value the image can hold.
        const std::map<std::string, size_t> lists = {
            {"ChannelFlag", 2}, {"ScanMode", 2}, {"BackLight", 3}, {"ShowChannel", 2}, {"Step", 6}};
        for (const auto& [section, count] : lists) {
            std::vector<std::string> items = profile::ReadList(section, 30, file);
            EXPECT_EQ(items.size(), count) << section;
            // The number of keys must match too. An entry whose key is misnumbered or left over is
            // not among the items read, but it is counted here.
            EXPECT_EQ(KeysOf(file, section).size(), count) << section << " has unread keys";
            for (const std::string& item : items) {
                EXPECT_LE(item.size(), 29u) << section;
            }
        }
        // Steps 1 and 3 are the ones that keep a 6.25 kHz grid point.
        std::vector<std::string> steps = profile::ReadList("Step", 30, file);
        // Fatal, because the two lines below index into the list.
        ASSERT_EQ(steps.size(), 6u);
        EXPECT_EQ(steps[1], "6.25K");
        EXPECT_EQ(steps[3], "12.5K");
    }
    EXPECT_EQ(profile::ReadString("Face", "disp", "", 100, Resource("english.lang")), "English");
    EXPECT_EQ(profile::ReadString("Face", "disp", "", 100, Resource("chinese.lang")), "简体中文");
}

TEST(ShippedFilesTest, MenuTextsKeepTheirKeyHints) {
    // The file holds the tab before the key hint as a written \t, so the text has to go through
    // LookupText, which turns it into a real tab.
    SetLanguagePath(Resource("english.lang"));
    EXPECT_EQ(LookupText("Menu_File_New"), "&New\tCtrl+N");
    EXPECT_EQ(LookupText("Menu_Edit_Undo"), "&Undo\tCtrl+Z");
    EXPECT_EQ(LookupText("IDS_UNDO_FMT"), "Undo %1");
    SetLanguagePath(Resource("chinese.lang"));
    EXPECT_EQ(LookupText("Menu_File_New"), "新建(&N)\tCtrl+N");
    // This test has no fixture to restore the path, so it clears the path itself; later lookups do
    // not then read the Chinese file by accident.
    SetLanguagePath("");
}

TEST(ShippedFilesTest, SettingsFileHoldsSetupAndModelTable) {
    const std::string file = Resource("setting.ini");
    // The default 0 differs from the expected 1, so a missing key fails and does not pass as the
    // default.
    EXPECT_EQ(profile::ReadInt("setup", "com", 0, file), 1);
    EXPECT_EQ(profile::ReadString("setup", "searchcom", "", 8, file), "1");
    EXPECT_EQ(profile::ReadString("setup", "name", "", 8, file), "1");
    // Without a language key the system locale chooses at start-up.
    std::string language;
    // Length 0 is the state in which start-up goes by the locale. A language name shipped here
    // would override the locale for every user who has not chosen one.
    EXPECT_EQ(profile::ReadString("setup", "language", "", &language, 260, file), 0);
    EXPECT_TRUE(profile::KeyNames("ports", file).empty());  // only an example in comments

    // The entries are read by a key prefix, data or Freq, up to 16 of them. Both lists are
    // compared whole, so an added, lost or reordered model fails, and the two must be changed
    // together.
    std::vector<std::string> data = profile::ReadList("ModelInfo", 32, file, "data", 16);
    std::vector<std::string> texts = profile::ReadList("ModelInfo", 30, file, "Freq", 16);
    EXPECT_EQ(data, (std::vector<std::string>{"6013401700000000", "0040004700000000",
                                              "0040004800000000", "6013401700400048"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"136-174MHz", "400-470MHz", "400-480MHz",
                                               "136-174/400-480MHz"}));
}

}  // namespace
