// SPDX-License-Identifier: GPL-3.0-or-later
// INI reading and writing as files made for the Win32 private-profile functions expect.
#include "i18n/profile.h"
#include "util/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../fixtures/as_nobody.h"
#include "../fixtures/temp_folder.h"
#include "i18n/text_encoding.h"

namespace {

namespace fs = std::filesystem;
using tavrik::Status;
using tavrik::profile::KeyNames;
using tavrik::profile::ReadInt;
using tavrik::profile::ReadList;
using tavrik::profile::ReadSnapshot;
using tavrik::profile::ReadString;
using tavrik::profile::SectionNames;
using tavrik::profile::Write;
using tavrik::profile::WriteString;

using tavrik::testing::ReadBytes;
using tavrik::testing::WriteBytes;

// Names are relative to the i18n folder of the fixtures.
std::string Fixture(const char* name) {
    return tavrik::testing::FixturePath(std::string("i18n/") + name);
}

// Gives each test a folder of its own, created in SetUp and removed with its contents in TearDown,
// so files of one test cannot be seen by another.
class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and it holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "tavrik-profile-XXXXXX").string();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with an
        // empty dir_.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Deleting needs write permission on each folder inside, so a test that locks one has to
    // unlock it before it ends.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes as given, without any conversion, so a test can supply GBK, UTF-16 or
    // damaged text. Calls with the default name replace the same file, which lets the loops below
    // start each case afresh.
    std::string File(std::string_view bytes, const std::string& name = "test.ini") {
        std::string path = dir_ + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }

    std::string dir_;
};

// The capacity counts a terminating zero, so at most capacity - 1 bytes are delivered. The cut is
// measured in bytes of the file's encoding, but expected and count describe the UTF-8 result: two
// GBK characters take 4 bytes in the file and give a count of 6.
struct ReadCase {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    const char* def;
    int capacity;
    std::string expected;
    int count;
};

TEST_F(ProfileTest, ReadStringFollowsPrivateProfileRules) {
    const std::string gbkZhongWen = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
    // Two cuts traced: UTF-8 中文 with capacity 6 has room for 5 bytes, and as the second character
    // would end at byte 6, only the 3 bytes of the first remain. GBK "a中文" with capacity 6 also
    // has room for 5 bytes, which is exactly 1 + 2 + 2, so all of it is delivered as 7 UTF-8
    // bytes.
    const std::vector<ReadCase> cases = {
        {"names ignore case", "[Setup]\nCom=3\n", "setup", "COM", "", 260, "3", 1},
        {"blanks around names and value", "[ setup\t]\n  com \t=  \t 3 4 \t\n", "setup", "com", "",
         260, "3 4", 3},
        {"double quotes removed", "[s]\nk=\"  a b \"\n", "s", "k", "", 260, "  a b ", 6},
        {"single quotes removed", "[s]\nk='x'\n", "s", "k", "", 260, "x", 1},
        {"quotes inside blanks removed", "[s]\nk=  'x'  \n", "s", "k", "", 260, "x", 1},
        {"unmatched quotes stay", "[s]\nk=\"x'\n", "s", "k", "", 260, "\"x'", 3},
        {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "", 260, "\"", 1},
        {"quotes inside stay", "[s]\nk=a\"b\"\n", "s", "k", "", 260, "a\"b\"", 4},
        {"cut to capacity - 1", "[s]\nk=abcdef\n", "s", "k", "", 4, "abc", 3},
        {"capacity 1 delivers nothing", "[s]\nk=abc\n", "s", "k", "d", 1, "", 0},
        {"capacity 0 delivers nothing", "[s]\nk=abc\n", "s", "k", "d", 0, "", 0},
        {"empty value is not the default", "[s]\nk=\n", "s", "k", "D", 260, "", 0},
        {"blank value is empty", "[s]\nk=  \t\n", "s", "k", "D", 260, "", 0},
        {"missing key gives default", "[s]\nj=1\n", "s", "k", "D", 260, "D", 1},
        {"missing section gives default", "[t]\nk=1\n", "s", "k", "D", 260, "D", 1},
        {"default is cut too", "", "s", "k", "Default", 4, "Def", 3},
        {"first of equal keys", "[s]\nk=1\nK=2\n", "s", "k", "", 260, "1", 1},
        {"first of equal sections", "[a]\nk=1\n[b]\nk=9\n[A]\nk=2\nj=3\n", "a", "k", "", 260, "1",
         1},
        {"keys of a repeated section unseen", "[a]\nk=1\n[b]\n[A]\nj=3\n", "a", "j", "D", 260, "D",
         1},
        {"semicolon belongs to the value", "[s]\nk=a ; b\n", "s", "k", "", 260, "a ; b", 5},
        {"comment line is no key", "[s]\n;k=1\n", "s", "k", "D", 260, "D", 1},
        {"comment line never matches", "[s]\n;k=1\n", "s", ";k", "D", 260, "D", 1},
        {"indented comment line", "[s]\n  ; k=1\nk=2\n", "s", "k", "", 260, "2", 1},
        {"line without = ignored", "[s]\nk\nk=2\n", "s", "k", "", 260, "2", 1},
        {"value may hold =", "[s]\nk=a=b\n", "s", "k", "", 260, "a=b", 3},
        {"CRLF lines", "[s]\r\nk=v\r\nj=w\r\n", "s", "j", "", 260, "w", 1},
        {"lone CR lines", "[s]\rk=v\rj=w\r", "s", "j", "", 260, "w", 1},
        {"lone CR ends the value", "[s]\r\nk=v\rj=w\r\n", "s", "k", "", 260, "v", 1},
        {"no line end at the end", "[s]\nk=v", "s", "k", "", 260, "v", 1},
        {"blanks around the names asked for", "[s]\nk=v\n", " s\t", " k ", "", 260, "v", 1},
        {"keys before any section", "k=v\n[s]\nj=1\n", "s", "k", "D", 260, "D", 1},
        {"text after the header", "[s] ; note\nk=v\n", "s", "k", "", 260, "v", 1},
        {"bracket without close is no header", "[s]\n[t\nk=v\n", "s", "k", "", 260, "v", 1},
        {"UTF-8 BOM", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "", 260, "v", 1},
        {"UTF-8 cut before a character", "[s]\nk=中文\n", "s", "k", "", 6, "中", 3},
        {"UTF-8 exact fit", "[s]\nk=中文\n", "s", "k", "", 7, "中文", 6},
        {"UTF-8 inside first character", "[s]\nk=中文\n", "s", "k", "", 3, "", 0},
        {"GBK read as UTF-8", "[s]\nk=" + gbkZhongWen + "\n", "s", "k", "", 260, "中文", 6},
        {"GBK cut counts GBK bytes", "[s]\nk=" + gbkZhongWen + "\n", "s", "k", "", 4, "中", 3},
        {"GBK cut never splits", "[s]\nk=a" + gbkZhongWen + "\n", "s", "k", "", 3, "a", 1},
        {"GBK cut exact fit", "[s]\nk=a" + gbkZhongWen + "\n", "s", "k", "", 6, "a中文", 7},
        // 0x81 0x41 and 0x81 0x61 are two different characters; folding the raw trail byte
        // would make them one key.
        {"GBK trail bytes are not folded", "[s]\n\x81\x41=1\n\x81\x61=2\n", "s", "乤", "", 260, "2",
         1},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = File(c.content);
        // Old content in the output string shows that a result of count 0 really empties it
        // instead of leaving it untouched.
        std::string out = "stale";
        EXPECT_EQ(ReadString(c.section, c.key, c.def, &out, c.capacity, path), c.count);
        EXPECT_EQ(out, c.expected);
        // The overload that returns the text has to agree with the one that fills a string,
        // including the cut and the default.
        EXPECT_EQ(ReadString(c.section, c.key, c.def, c.capacity, path), c.expected);
    }
}

TEST_F(ProfileTest, MissingOrUnreadableFileGivesDefault) {
    std::string out;
    EXPECT_EQ(ReadString("s", "k", "D", &out, 260, dir_ + "/none.ini"), 1);
    EXPECT_EQ(out, "D");
    // A folder can be opened on some systems but not read as text; it has to count as a missing
    // file, too.
    EXPECT_EQ(ReadString("s", "k", "D", &out, 260, dir_), 1);  // a folder
    EXPECT_EQ(out, "D");
    EXPECT_EQ(ReadInt("s", "k", 7, dir_ + "/none.ini"), 7);
    EXPECT_TRUE(ReadList("s", 30, dir_ + "/none.ini").empty());
}

// An empty file exists and can be opened, yet it has to give the same results as an absent one:
// the default number, no list and no sections.
TEST_F(ProfileTest, EmptyFileHasOnlyDefaults) {
    std::string path = File("");
    EXPECT_EQ(ReadInt("setup", "com", 1, path), 1);
    EXPECT_TRUE(ReadList("ModelInfo", 30, path, "Freq", 16).empty());
    EXPECT_TRUE(SectionNames(path).empty());
}

// Reads an optional sign, then decimal or 0x digits, and stops at the first character that does
// not belong to the number. "3.9" gives 3, and "007" is decimal 7, not octal.
TEST_F(ProfileTest, ReadIntTakesTheLeadingNumber) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},        {"  -7 ", -7},
        {"+5", 5},         {"0x1F", 31},
        {"0x1f", 31},      {"-0x10", -16},
        {"12abc", 12},     {"abc", 0},
        {"'42'", 42},      {"3.9", 3},
        {"007", 7},        {"0x", 0},
        {"-", 0},          {"2147483647", 2147483647},
        {"4294967297", 1},  // the Win32 reader works modulo 2^32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string path = File(std::string("[setup]\ncom=") + c.value + "\n");
        // The default 99 appears in none of the expected results: a value with text but no number,
        // such as "abc" or "-", gives 0 and not the default.
        EXPECT_EQ(ReadInt("setup", "com", 99, path), c.expected);
    }
    // However long the number, it wraps instead of overflowing.
    const struct {
        // The result is the low 32 bits taken as a signed number. 99999999999 - 23 * 4294967296 =
        // 1215752191. For 200 nines, 10^200 is a multiple of 2^32, so one less than it wraps to
        // -1.
        std::string value;
        int expected;
    } wide[] = {
        {"-2147483648", INT_MIN},    {"0xFFFFFFFF", -1},
        {"99999999999", 1215752191}, {"-99999999999", -1215752191},
        {std::string(200, '9'), -1}, {"0x" + std::string(100, 'F'), -1},
    };
    for (const auto& c : wide) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ReadInt("setup", "com", 99, File("[setup]\ncom=" + c.value + "\n")), c.expected);
    }
    // Unlike ReadString, which delivers an empty value as empty text, ReadInt takes the default
    // for a key without text.
    EXPECT_EQ(ReadInt("setup", "com", 99, File("[setup]\ncom=\n")), 99);
    EXPECT_EQ(ReadInt("setup", "com", 99, File("[setup]\nport=3\n")), 99);
}

// Keys are numbered from 0, with an optional prefix, and the list ends at the first number that is
// absent or has an empty value. In [Gap] the entry "2=c" is therefore out of reach behind the
// empty "1=".
TEST_F(ProfileTest, ReadListStopsAtFirstKeyWithoutText) {
    std::string path = File(
        "[ChannelFlag]\n0=Off\n1=On\n[Gap]\n0=a\n1=\n2=c\n[Missing1]\n0=a\n2=c\n"
        "[ModelInfo]\n");
    EXPECT_EQ(ReadList("ChannelFlag", 30, path), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(ReadList("Gap", 30, path), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ReadList("Missing1", 30, path), (std::vector<std::string>{"a"}));
    // The last argument limits the number of entries, and 0 gives an empty list.
    EXPECT_EQ(ReadList("channelflag", 30, path, {}, 1), (std::vector<std::string>{"Off"}));
    EXPECT_TRUE(ReadList("ChannelFlag", 30, path, {}, 0).empty());
    EXPECT_TRUE(ReadList("ModelInfo", 30, path).empty());
    // The second argument is the capacity of each entry: 3 leaves room for two bytes, so "Off" is
    // cut to "Of" while "On" just fits.
    EXPECT_EQ(ReadList("ChannelFlag", 3, path), (std::vector<std::string>{"Of", "On"}));

    std::string models = "[ModelInfo]\n";
    for (int i = 0; i <= 20; ++i) {
        models += "Freq" + std::to_string(i) + "=range " + std::to_string(i) + "\n";
    }
    std::vector<std::string> ranges = ReadList("ModelInfo", 30, File(models), "Freq", 16);
    // Has to stop the test on a wrong size, because back() on an empty vector is undefined.
    ASSERT_EQ(ranges.size(), 16u);
    EXPECT_EQ(ranges.back(), "range 15");
}

TEST_F(ProfileTest, SectionAndKeyNamesInFileOrder) {
    // Names that differ only in case count as one and keep their first spelling. [b] repeats [B],
    // so its key w is not listed, just as ReadString does not find keys there, and Z repeats z.
    // The line "top=1" stands before any header and belongs to no section.
    std::string path = File("top=1\n[B]\nz=1\ny=2\nZ=3\n[a]\nx=1\n[b]\nw=1\n");
    EXPECT_EQ(SectionNames(path), (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(KeyNames("b", path), (std::vector<std::string>{"z", "y"}));
    EXPECT_TRUE(KeyNames("c", path).empty());
}

// ---- WriteString ---------------------------------------------------------------------

TEST_F(ProfileTest, WriteReplacesOnlyTheValueOfTheFirstMatchingKey) {
    // The expected bytes are built from the fixture itself, so comparing whole files shows that
    // the comments, blank lines, line ends and GBK text around the change stay as they were.
    const std::string original = ReadBytes(Fixture("settings_gbk_crlf.ini"));
    ASSERT_FALSE(tavrik::IsValidUtf8(original));  // the fixture must stay a GBK file
    std::string path = File(original);
    std::string before = original;

    ASSERT_TRUE(WriteString("SETUP", "Com", "12", path));
    std::string expected = before;
    // The 9 bytes replaced are "com = 3" plus CR and LF. The key keeps the spelling of the file,
    // not the "Com" asked for, and the blanks around the equals sign go.
    expected.replace(expected.find("com = 3\r\n"), 9, "com=12\r\n");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadInt("setup", "com", 1, path), 12);
    // The GBK text in another section must still decode after the rewrite.
    EXPECT_EQ(ReadString("ModelInfo", "Freq0", "", 30, path), "136-174MHz 中文");
}

TEST_F(ProfileTest, WriteAddsKeyAfterTheLastKeyOfItsSection) {
    const std::string original = ReadBytes(Fixture("settings_gbk_crlf.ini"));
    std::string path = File(original);
    ASSERT_TRUE(WriteString("setup", "language", "chinese", path));
    std::string expected = original;
    // The length of "searchcom=1" with its CR and LF is 13, so the new line goes directly behind
    // the last key of the section.
    size_t at = expected.find("searchcom=1\r\n") + 13;
    expected.insert(at, "language=chinese\r\n");  // before the blank line and the comment
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadString("setup", "language", "", 260, path), "chinese");
}

TEST_F(ProfileTest, WriteAppendsMissingSection) {
    const std::string original = ReadBytes(Fixture("settings_gbk_crlf.ini"));
    std::string path = File(original);
    ASSERT_TRUE(WriteString("ports", "1", "/dev/ttyUSB0", path));
    // A new section is set off by one blank line, and its lines take the CRLF ends used in the
    // file.
    EXPECT_EQ(ReadBytes(path), original + "\r\n[ports]\r\n1=/dev/ttyUSB0\r\n");
    EXPECT_EQ(ReadString("ports", "1", "", 260, path), "/dev/ttyUSB0");
}

TEST_F(ProfileTest, WriteCreatesFileSectionAndKey) {
    std::string path = dir_ + "/new.ini";
    ASSERT_TRUE(WriteString("setup", "com", "2", path));
    // A file that did not exist gets plain LF line ends and no blank line before its first
    // section.
    EXPECT_EQ(ReadBytes(path), "[setup]\ncom=2\n");
    ASSERT_TRUE(WriteString("setup", "searchcom", "0", path));
    ASSERT_TRUE(WriteString("setup", "com", "5", path));
    // The second write of com changes its line in place, so it stays ahead of searchcom, which was
    // added in between.
    EXPECT_EQ(ReadBytes(path), "[setup]\ncom=5\nsearchcom=0\n");
}

// A new line takes the line end of the file, and a last line without one is closed before anything
// is added behind it. A replaced last line stays unclosed. A blank line goes before a new section
// only if the text does not already end in one.
TEST_F(ProfileTest, WriteEditCases) {
    const struct {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"no line end at the end", "[s]\nk=1", "s", "j", "2", "[s]\nk=1\nj=2\n"},
        {"no line end, replaced", "[s]\nk=1", "s", "k", "2", "[s]\nk=2"},
        {"key spelling kept", "[S]\n  Key = old  \n", "s", "KEY", "new", "[S]\nKey=new\n"},
        {"first of equal keys", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        {"first of equal sections", "[s]\nk=1\n[t]\n[s]\nk=2\n", "s", "k", "3",
         "[s]\nk=3\n[t]\n[s]\nk=2\n"},
        {"comment with the key name untouched", "[s]\n;k=1\nk=2\n", "s", "k", "3",
         "[s]\n;k=1\nk=3\n"},
        {"empty section", "[s]\n[t]\n", "s", "k", "1", "[s]\nk=1\n[t]\n"},
        {"section after trailing blank line", "[a]\nx=1\n\n", "b", "k", "1",
         "[a]\nx=1\n\n[b]\nk=1\n"},
        {"UTF-8 file keeps UTF-8", "[s]\nk=中\n", "s", "j", "文", "[s]\nk=中\nj=文\n"},
        {"BOM kept", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "2", "\xEF\xBB\xBF[s]\nk=2\n"},
        {"empty value written", "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
        // A value written after a last line that ends in a lone CR must stay readable.
        {"lone CR lines", "[s]\rk=1\r", "s", "j", "2", "[s]\rk=1\rj=2\r"},
        {"lone CR at the end of a CRLF file", "[s]\r\nk=1\r", "s", "j", "2", "[s]\r\nk=1\rj=2\r\n"},
        {"lone CR line replaced", "[s]\rk=1\rj=2\r", "s", "k", "3", "[s]\rk=3\rj=2\r"},
        {"new section after lone CR lines", "[s]\rk=1\r", "t", "j", "2", "[s]\rk=1\r\r[t]\rj=2\r"},
        {"blanks around existing names", "[s]\nk=1\n", " s ", "\tk ", "2", "[s]\nk=2\n"},
        {"blanks around new names", "[s]\nk=1\n", " t ", " j\t", "2", "[s]\nk=1\n\n[t]\nj=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = File(c.before);
        ASSERT_TRUE(WriteString(c.section, c.key, c.value, path));
        EXPECT_EQ(ReadBytes(path), c.after);
        // Reads each value back by the names as the caller gave them. The default "absent" tells a
        // lost key from a value that was written empty.
        EXPECT_EQ(ReadString(c.section, c.key, "absent", 260, path), c.value);
    }
}

TEST_F(ProfileTest, WriteIntoGbkFileWritesGbk) {
    std::string path = File(ReadBytes(Fixture("settings_gbk_crlf.ini")));
    ASSERT_TRUE(WriteString("Tail", "note", "中文", path));
    std::string bytes = ReadBytes(path);
    // Checks the bytes on disk, because the reader also accepts UTF-8 and would hide a line
    // written in the wrong encoding.
    EXPECT_NE(bytes.find("note=\xD6\xD0\xCE\xC4\r\n"), std::string::npos);
    EXPECT_EQ(ReadString("Tail", "note", "", 260, path), "中文");
    // A character GBK lacks cannot be stored in that file.
    EXPECT_FALSE(WriteString("Tail", "note", "\xF0\x9F\x98\x80", path));
    // The refused write must leave the earlier note in place, not a replacement character or a
    // shortened file.
    EXPECT_EQ(ReadBytes(path), bytes);
}

// What a Windows editor saves as "Unicode": UTF-16 behind its byte order mark.
std::string Utf16(std::string_view utf8, bool bigEndian) {
    std::string body;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(tavrik::Utf8ToUtf16(utf8, bigEndian, &body));
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + body;
}

TEST_F(ProfileTest, Utf16FilesAreReadAndWrittenBackInUtf16) {
    const std::string before =
        "; mine\r\n[setup]\r\ncom=3\r\nlanguage=中文\r\n[ModelInfo]\r\ndata0=36104171\r\n";
    const std::string after =
        "; mine\r\n[setup]\r\ncom=12\r\nlanguage=中文\r\nname=\xF0\x9F\x93\xBB\r\n"
        "[ModelInfo]\r\ndata0=36104171\r\n";
    // Both byte orders run through the same steps, because a write has to keep the order the file
    // came with and not just the encoding.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string path = File(Utf16(before, bigEndian));
        EXPECT_EQ(ReadString("setup", "language", "", 260, path), "中文");
        EXPECT_EQ(ReadInt("setup", "com", 0, path), 3);
        EXPECT_EQ(ReadList("ModelInfo", 32, path, "data"), std::vector<std::string>{"36104171"});
        // A write keeps the form: no 8-bit text appended to a UTF-16 file.
        ASSERT_TRUE(Write("setup", "com", "12", path).ok());
        // This character lies beyond U+FFFF and takes two UTF-16 units, so it shows that surrogate
        // pairs survive both writing and reading.
        ASSERT_TRUE(Write("setup", "name", "\xF0\x9F\x93\xBB", path).ok());
        // Compares the whole file including its byte order mark. The new key has to stand at the
        // end of [setup], ahead of [ModelInfo].
        EXPECT_EQ(ReadBytes(path), Utf16(after, bigEndian));
        EXPECT_EQ(ReadString("setup", "name", "", 260, path), "\xF0\x9F\x93\xBB");
    }
}

TEST_F(ProfileTest, DamagedUtf16FileIsNeverRewritten) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The explicit length 2 is needed because the first byte is zero and would otherwise end the
    // string at once. In little-endian order the two bytes form 0xD800, the first half of a pair
    // whose second half does not follow.
    const Case cases[] = {
        {"odd byte at the end", Utf16("[setup]\ncom=3\n", false) + "x"},
        {"lone surrogate", Utf16("[setup]\ncom=3\n", false) + std::string("\x00\xD8", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File(c.bytes);
        EXPECT_EQ(ReadInt("setup", "com", 0, path), 3);  // what can be read still is
        // Reading tolerates the damage, but writing does not: the value com=4 is harmless in
        // itself, so the refusal can come only from the state of the file.
        const Status written = Write("setup", "com", "4", path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().key, "IDS_ERR_INI_UTF16");
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(ProfileTest, WriteRefusesTextsThatWouldAddLines) {
    const std::string original = "[setup]\ncom=1\n";
    std::string path = File(original);
    // Written as it stands, this value would end its own line and start a [ModelInfo] section with
    // a data0 entry. A lone CR in the next case would do the same, since the reader takes it as a
    // line end.
    EXPECT_FALSE(WriteString("setup", "com", "1\n[ModelInfo]\ndata0=x", path));
    EXPECT_FALSE(WriteString("setup", "com", "1\rx", path));
    // Such a line would read back as key "a" with the value "b=1", so the text could not be found
    // again under the name it was written with.
    EXPECT_FALSE(WriteString("setup", "a=b", "1", path));
    // The bracket would close the header early, and the section would read back under another
    // name.
    EXPECT_FALSE(WriteString("se]tup", "com", "1", path));
    EXPECT_FALSE(WriteString("setup", "", "1", path));
    EXPECT_FALSE(WriteString("", "com", "1", path));
    // A line that starts with a semicolon is a comment to the reader, so the value would be lost
    // as soon as it was written.
    EXPECT_FALSE(WriteString("setup", ";com", "1", path));
    // One comparison at the end covers all the calls above, because a single accepted write would
    // have changed the file.
    EXPECT_EQ(ReadBytes(path), original);
}

// A settings path naming a FIFO or a device must neither freeze the program (no writer will
// come) nor be replaced by a regular file.
TEST_F(ProfileTest, FifoOrDeviceReadsAsMissingAndIsNeverReplaced) {
    const std::string fifo = dir_ + "/pipe.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The two paths would hang a plain reader in different ways: opening a FIFO for reading waits
    // for a writer, while /dev/zero opens at once but has no end.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadString("setup", "com", "D", 260, path), "D");
        EXPECT_EQ(ReadInt("setup", "com", 7, path), 7);
    }
    // Only the FIFO is written to, since it lies in the test's own folder.
    const Status written = Write("setup", "com", "1", fifo);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, tavrik::ErrorCode::NotRegularFile);
    // The word struct is needed because a function of the same name hides the type.
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    // Checks the type of the file on disk, since a regular file put in its place would also exist
    // under this name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Callers show the message key to the user, so each kind of refusal has to carry its own key and
// not just a failed status. The key " " counts as empty because blanks around names are dropped.
TEST_F(ProfileTest, WriteSaysWhyItRefused) {
    const std::string path = File("[setup]\ncom=1\n");
    const struct {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        const char* messageKey;
    } cases[] = {
        {"line break", "setup", "com", "1\n[x]", "IDS_ERR_INI_LINE"},
        {"empty key", "setup", " ", "1", "IDS_ERR_INI_LINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Status written = Write(c.section, c.key, c.value, path);
        // The error may be looked at only after a failure, so a write that succeeds has to end the
        // test here.
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, tavrik::ErrorCode::Invalid);
        EXPECT_EQ(written.error().key, c.messageKey);
    }
    const Status missing = Write("setup", "com", "1", dir_ + "/no/such/setting.ini");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().key, "IDS_ERR_FILE_WRITE");
    // The path comes first among the details, so that the message can name the file. at() throws
    // on an empty list instead of reading past it.
    EXPECT_EQ(missing.error().details.at(0), dir_ + "/no/such/setting.ini");
}

TEST_F(ProfileTest, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    std::string path = File("[setup]\ncom=1\n");
    // Mode 0640 differs from the 0600 that mkstemp gives and from the 0644 that is usual for new
    // files, so a rewrite that lost the old mode would show.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteString("setup", "com", "4", path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++entries;
    }
    // The single entry is the settings file itself; a temporary file left behind would make it
    // two.
    EXPECT_EQ(entries, 1u);
}

// Renaming a new file over the link would turn the link into a regular file and leave the target
// with its old text. Both halves are checked: the link is still a link, and the target has the new
// value.
TEST_F(ProfileTest, WriteThroughSymbolicLinkKeepsTheLink) {
    std::string target = File("[setup]\ncom=1\n", "real.ini");
    std::string link = dir_ + "/link.ini";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteString("setup", "com", "6", link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[setup]\ncom=6\n");
}

TEST_F(ProfileTest, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(WriteString("setup", "com", "1", dir_ + "/no/such/folder/setting.ini"));
    // Checks the topmost absent folder, so a write that had created only part of the path would be
    // noticed.
    EXPECT_FALSE(fs::exists(dir_ + "/no"));
}

// What an ordinary user meets: a settings file the user may not write is refused and left
// as it was, while one in a folder the user may not write is still updated (in place, as
// a file of a shared installed copy may be). As root the checks run as nobody.
TEST_F(ProfileTest, WriteFailureIsReportedAndLeavesFileAlone) {
    const std::string path = File("[setup]\ncom=1\n");
    const std::string locked = dir_ + "/locked";
    fs::create_directory(locked);
    const std::string inside = locked + "/setting.ini";
    WriteBytes(inside, "[setup]\ncom=1\nlanguage=english\n");
    // Root is not held back by permission bits, so as root the files are handed to the user the
    // checks will run as. The folder from mkdtemp is open to its owner only, so it has to be
    // handed over as well for the others to be reached.
    if (geteuid() == 0) {
        for (const std::string& p : {dir_, path, locked, inside}) {
            ASSERT_EQ(chown(p.c_str(), tavrik::testing::kNobody, tavrik::testing::kNobody), 0) << p;
        }
    }
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Without write permission on the folder no file can be created or renamed in it, which leaves
    // rewriting the existing file in place as the only way to update it.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // A bit for each check that went wrong; the child of AsNobody reports by its status.
    const auto checks = [&] {
        // Where a rewrite in place keeps the old content while it runs, as a program's
        // start sets it.
        tavrik::file_io::SetRescueFolder(dir_ + "/rescue");
        // The bits add up, so the status tells which check failed: 1 for the protected file, 2 for
        // the one in the locked folder, 3 for both.
        int wrong = 0;
        if (WriteString("setup", "com", "2", path)) {
            wrong |= 1;  // a protected file was written
        }
        if (!WriteString("setup", "com", "2", inside)) {
            wrong |= 2;  // a writable file in a locked folder was not
        }
        return wrong;
    };
    const int asNobody = tavrik::testing::AsNobody(checks);
    // A result of -1 does not stand for a failed check: the checks then run in this process. Any
    // other value is the sum of the bits, and 0 means that both went as expected.
    EXPECT_EQ(asNobody == -1 ? checks() : asNobody, 0);
    EXPECT_EQ(ReadBytes(path), "[setup]\ncom=1\n");
    EXPECT_EQ(ReadBytes(inside), "[setup]\ncom=2\nlanguage=english\n");
    // Gives write permission back so that TearDown can remove the file inside the folder.
    chmod(locked.c_str(), 0755);
}

// The transfer worker writes the found port while the user interface may write the
// language: neither update may be lost.
TEST_F(ProfileTest, ConcurrentWritesLoseNoUpdate) {
    std::string path = File("[setup]\n");
    // The two prefixes keep the names of the threads apart, so neither thread overwrites a key of
    // the other and each absent name is a lost update.
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < 40; ++i) {
            // Each call reads the file, changes one line and writes it all back. If two calls
            // overlapped, the later one would put back a text without the key the other had just
            // added.
            EXPECT_TRUE(WriteString("setup", prefix + std::to_string(i), "v", path));
        }
    };
    std::thread a(writer, "a"), b(writer, "b");
    // Both threads have to end before the keys are read, and the writer refers to path, which
    // lives in this function.
    a.join();
    b.join();
    std::vector<std::string> keys = KeyNames("setup", path);
    // 2 threads times 40 keys give 80 names.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 80u);
}

// Only the step from 9 to 10 changes the length of the file, and the writes follow each other
// quickly. A reader that kept old content and judged it by size or a coarse time stamp would
// return an old number.
TEST_F(ProfileTest, ReadSeesEveryWriteAtOnce) {
    std::string path = File("[setup]\ncom=1\n");
    for (int i = 2; i < 30; ++i) {
        ASSERT_TRUE(WriteString("setup", "com", std::to_string(i), path));
        ASSERT_EQ(ReadInt("setup", "com", 0, path), i);
    }
}

// Within a snapshot each file reads as it was at its first read there; what the snapshot
// must never hide is a write of the program's own, nor anything after it ends.
TEST_F(ProfileTest, SnapshotReadsEachFileOnceUntilItEnds) {
    struct Case {
        const char* what;
        // This flag chooses who changes the file: the profile functions, whose writes a snapshot
        // has to show at once, or a direct write that a snapshot has to hide until it ends.
        bool writeThroughProfile;  // else the file is replaced behind the reader's back
        bool readAfterSnapshot;
        std::string expected;
    };
    // Only the first case expects the old value "1": a foreign change is hidden while the snapshot
    // lives. The second makes the same change but reads once more after the block, where the file
    // is looked at afresh.
    const Case cases[] = {
        {"change on disk inside the snapshot", false, false, "1"},
        {"change on disk after the snapshot", false, true, "2"},
        {"own write inside the snapshot", true, false, "2"},
        {"own write after the snapshot", true, true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("[setup]\ncom=1\n");
        std::string seen;
        {
            // The snapshot works through its lifetime, so the enclosing braces decide when it
            // ends.
            const ReadSnapshot snapshot;
            // This read fixes what the snapshot holds for the file. Without it, the first read
            // would come after the change and see the new value in each case.
            ASSERT_EQ(ReadString("setup", "com", "", 8, path), "1");
            if (c.writeThroughProfile) {
                ASSERT_TRUE(WriteString("setup", "com", "2", path));
            } else {
                WriteBytes(path, "[setup]\ncom=2\n");
            }
            // Assigned and not declared here, because the value is compared after the block has
            // ended the snapshot.
            seen = ReadString("setup", "com", "", 8, path);
        }
        if (c.readAfterSnapshot) {
            seen = ReadString("setup", "com", "", 8, path);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(ProfileTest, SnapshotKeepsAMissingFileMissingAndNestsInTheOuterOne) {
    const std::string path = dir_ + "/later.ini";
    {
        const ReadSnapshot outer;
        // The absence of a file is remembered just like its content, so the file created next
        // stays unseen.
        EXPECT_EQ(ReadString("setup", "com", "none", 8, path), "none");
        WriteBytes(path, "[setup]\ncom=3\n");
        {
            // An inner snapshot shares what the outer one has already read and does not start
            // afresh; otherwise it would find the new file and return "3".
            const ReadSnapshot inner;
            EXPECT_EQ(ReadString("setup", "com", "none", 8, path), "none");
        }
        // The inner one ending does not end the outer one.
        EXPECT_EQ(ReadString("setup", "com", "none", 8, path), "none");
    }
    // Only now, with the outer snapshot gone, is the file looked for again.
    EXPECT_EQ(ReadString("setup", "com", "none", 8, path), "3");
}

TEST_F(ProfileTest, SnapshotBindsOnlyItsOwnThread) {
    const std::string path = File("[setup]\ncom=1\n");
    const ReadSnapshot snapshot;
    ASSERT_EQ(ReadString("setup", "com", "", 8, path), "1");
    WriteBytes(path, "[setup]\ncom=22\n");
    std::string other;
    // The temporary thread is joined within the same statement, so other is completely written
    // before it is compared, and the references it captured are still valid.
    std::thread([&] { other = ReadString("setup", "com", "", 8, path); }).join();
    EXPECT_EQ(other, "22");
    // The read in the other thread must not refresh what this thread's snapshot holds, so the old
    // value still stands here.
    EXPECT_EQ(ReadString("setup", "com", "", 8, path), "1");
}

}  // namespace
