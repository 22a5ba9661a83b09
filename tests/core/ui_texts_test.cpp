// SPDX-License-Identifier: GPL-3.0-or-later
// Texts added after the first language files: an older file that lacks a key shows the
// built-in English text, and the shipped files carry every key the program asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "../fixtures/temp_folder.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrik;

class FallbackTest : public ::testing::Test {
  protected:
    void SetUp() override { m_saved = LanguagePath(); }
    void TearDown() override { SetLanguagePath(m_saved); }
    tavrik::testing::TempFolder dir;

  private:
    std::string m_saved;
};

TEST_F(FallbackTest, MissingOrEmptyKeysGiveTheEnglishText) {
    SetLanguagePath(dir.Write(
        "old.lang", "[String]\nIDS_PRESENT=Da\\nNein\nIDS_EMPTY=\n[Other]\nIDS_ELSE=x\n"));
    struct Case {
        const char* key;
        const char* english;
        const char* expected;
    };
    const Case cases[] = {
        {"IDS_PRESENT", "Yes\nNo", "Da\nNein"},  // the file's text, unescaped, wins
        {"IDS_MISSING", "not present", "not present"},
        {"IDS_EMPTY", "in use", "in use"},  // empty counts as absent, as everywhere
        {"IDS_ELSE", "cannot be opened", "cannot be opened"},  // other sections do not count
        {"IDS_MISSING", "a\\nb", "a\\nb"},                     // the default is taken as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupText(c.key, c.english), c.expected) << c.key;
    }
    // The program's original keys keep their "Not Found".
    EXPECT_EQ(LookupText("IDS_MISSING"), "Not Found");
    SetLanguagePath(dir.File("gone.lang"));
    EXPECT_EQ(LookupText("IDS_PRESENT", "Yes"), "Yes");
    EXPECT_EQ(LookupText("IDS_PRESENT"), "Not Found");
}

TEST(FormatTextTest, ReplacesNumberedPlaceholdersOnce) {
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"COM%1 (%2)", {"3", "/dev/ttyUSB2"}, "COM3 (/dev/ttyUSB2)"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"join %1, then %1", {"dialout"}, "join dialout, then dialout"},
        {"%1", {"%2"}, "%2"},  // a replacement is not scanned again
        {"%3 stays, 100% too", {"x"}, "%3 stays, 100% too"},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatText(c.pattern, c.args), c.expected) << c.pattern;
    }
}

// Every complete "IDS_..." key written in the sources is in both shipped language files, so
// no user of a shipped file meets a built-in fallback or "Not Found".
TEST(ShippedTextsTest, EveryKeyInTheSourcesIsInBothLanguageFiles) {
    const fs::path root = fs::path(TAVRIK_SOURCE_DIR) / "src";
    const std::regex key("\"(IDS_[A-Za-z0-9_]*[A-Za-z0-9])\"");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), key), end; it != end; ++it) {
            keys.insert((*it)[1].str());
        }
    }
    // Prefixes of the numbered column headers, which live in sections of their own.
    keys.erase("IDS_ChText");
    keys.erase("IDS_RadiogramText");
    ASSERT_GT(keys.size(), 30u);
    for (const char* name : {"english.lang", "chinese.lang"}) {
        const std::string file = std::string(TAVRIK_SOURCE_DIR) + "/res/" + name;
        for (const std::string& k : keys) {
            std::string value;
            EXPECT_GT(profile::ReadString("String", k, "", &value, 1000, file), 0)
                << k << " missing in " << name;
        }
    }
}

}  // namespace
