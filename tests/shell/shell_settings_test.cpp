/*
 * Checks how first-run settings are written and how an older plist in the documents folder is
 * merged into the user defaults. Tests prepare the store and the old file, run the two settings
 * steps of AppDelegate, and then compare the stored values and look at whether the file is gone.
 * The store is shared through one reference, so a test that runs several cases must reset it
 * between them. The last test launches nothing and checks only how stored switches are read.
 */
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "shell/AppDelegate.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kit::Value;

namespace {
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Keeps a reference to the standard store, not a copy, so changes made by the delegate are visible
// through defaults at once.
struct SettingsTest : ::testing::Test {
    test::AppFixture app;
    kit::UserDefaults& defaults = kit::UserDefaults::standard();

    // Clears earlier reports, so a check for an empty report list speaks for the current test
    // alone.
    void SetUp() override { kit::CrashReporter::shared().resetForTesting(); }

    std::string legacyPath() { return app.documentsPath() + "/tallowbrook.plist"; }
    void writeLegacy(const kit::Dictionary& entries, kit::PropertyListFormat format) {
        std::filesystem::create_directories(app.documentsPath());
        // ASSERT_TRUE needs a void function and on failure leaves only this helper; the calling
        // test carries on.
        ASSERT_TRUE(kit::PropertyList::writeFile(legacyPath(), Value(entries), format));
    }
    // The order matters: first-run values go in first, and migration then overwrites them with the
    // old ones. Each call uses a new delegate, so only the store and the files carry anything from
    // one launch to the next.
    void launchSettings() {
        AppDelegate delegate;
        delegate.writeDefaultSettings();
        delegate.migrateLegacySettings();
    }
};
} // namespace

TEST_F(SettingsTest, FirstRunWritesFourValuesAndLeavesTheRestToTheirDefaults) {
    launchSettings();
    EXPECT_EQ(defaults.objectForKey("IncludeEnglish"), Value(true));
    EXPECT_EQ(defaults.objectForKey("SearchFrom"), Value("S"));
    EXPECT_EQ(defaults.objectForKey("SortByLang"), Value(true));
    EXPECT_EQ(defaults.objectForKey("ShowTranslated"), Value(false));
    // nullopt tells a key that was not written from one stored as false. Readers of such keys get
    // the fallback they pass in, as the two boolValue checks below show.
    for (const char* key :
         {"IncludeConjugations", "UseHistory", "translation_language", "audio_speed", "SearchConjugations"})
        EXPECT_EQ(defaults.objectForKey(key), std::nullopt) << key;
    EXPECT_FALSE(defaults.boolValue("IncludeConjugations", false));
    EXPECT_TRUE(defaults.boolValue("UseHistory", true));
}

TEST_F(SettingsTest, LaterRunsChangeNothingOnceTheStoreIsInitialised) {
    launchSettings();
    defaults.setBool("IncludeEnglish", false);
    defaults.setBool("SortByLang", false);
    launchSettings();
    EXPECT_EQ(defaults.objectForKey("IncludeEnglish"), Value(false));
    EXPECT_EQ(defaults.objectForKey("SortByLang"), Value(false));

    // A number under the key also marks an initialised store.
    defaults.set("IncludeEnglish", Value(0));
    // The missing key acts as a probe: if the first-run step ran again, "S" would be back.
    defaults.removeObjectForKey("SearchFrom");
    launchSettings();
    EXPECT_EQ(defaults.objectForKey("SearchFrom"), std::nullopt);
}

TEST_F(SettingsTest, LegacyValuesReplaceFirstRunValuesAndTheFileIsDeleted) {
    for (auto format : {kit::PropertyListFormat::XML, kit::PropertyListFormat::Binary}) {
        // Without this reset the second pass would start from an initialised store, and values
        // left by the XML pass could satisfy the checks for the binary one.
        defaults.resetForTesting(defaults.filePath());
        writeLegacy({{"IncludeEnglish", Value(false)},
                     {"SearchFrom", Value("W")},
                     {"SortByLang", Value(0)},
                     {"SearchConjugations", Value(1)},
                     {"Unrelated", Value("x")}},
                    format);
        launchSettings();
        EXPECT_EQ(defaults.objectForKey("IncludeEnglish"), Value(false));
        EXPECT_EQ(defaults.objectForKey("SearchFrom"), Value("W"));
        // The file holds the number 0 here, so numbers are accepted for switches; likewise the 1
        // under SearchConjugations turns IncludeConjugations on.
        EXPECT_EQ(defaults.objectForKey("SortByLang"), Value(false));
        EXPECT_EQ(defaults.objectForKey("ShowTranslated"), Value(false));
        // The old search-forms switch reaches the one the search reads; nothing else is written for it.
        EXPECT_EQ(defaults.objectForKey("IncludeConjugations"), Value(true));
        EXPECT_EQ(defaults.objectForKey("SearchConjugations"), std::nullopt);
        // Migration copies only keys it knows, so other entries are lost with the file.
        EXPECT_EQ(defaults.objectForKey("Unrelated"), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(legacyPath()));
    }
}

TEST_F(SettingsTest, LegacyEntriesOfTheWrongTypeAreSkipped) {
    // Each entry has a type its setting does not take: strings for the two switches and a number
    // for the text. None is converted, so "false" does not turn SortByLang off, and the first-run
    // values stay. The file is deleted all the same.
    writeLegacy({{"IncludeEnglish", Value("no")}, {"SearchFrom", Value(1)}, {"SortByLang", Value("false")}},
                kit::PropertyListFormat::XML);
    launchSettings();
    EXPECT_EQ(defaults.objectForKey("IncludeEnglish"), Value(true));
    EXPECT_EQ(defaults.objectForKey("SearchFrom"), Value("S"));
    EXPECT_EQ(defaults.objectForKey("SortByLang"), Value(true));
    EXPECT_FALSE(std::filesystem::exists(legacyPath()));
}

TEST_F(SettingsTest, UnreadableLegacyFileIsDeletedWithNothingCopied) {
    // The deeply nested case holds a valid SearchFrom of "W" ahead of 50000 nested arrays. As "S"
    // is expected afterwards, a file that fails to parse must be dropped whole, including entries
    // that came before the bad part.
    struct Case {
        std::string name, content;
    } cases[] = {
        {"not a dictionary", "<plist><array><string>not a dictionary</string></array></plist>"},
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SearchFrom</key><str"},
        {"not a property list", std::string("bplist00\xff\x01garbage", 17)},
        {"empty", ""},
        {"nested too deeply", "<plist><dict><key>SearchFrom</key><string>W</string><key>deep</key>" +
                                  repeated("<array>", 50000) + repeated("</array>", 50000) +
                                  "</dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.resetForTesting(defaults.filePath());
        std::filesystem::create_directories(app.documentsPath());
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the launch reads it. Binary mode keeps the bytes unchanged.
        std::ofstream(legacyPath(), std::ios::binary) << c.content;
        launchSettings();
        EXPECT_EQ(defaults.objectForKey("SearchFrom"), Value("S"));
        EXPECT_FALSE(std::filesystem::exists(legacyPath()));
    }
}

TEST_F(SettingsTest, AFolderNamedLikeTheLegacyFileIsLeftAlone) {
    std::filesystem::create_directories(legacyPath());
    // A file inside makes a recursive delete show up, since notes.txt would vanish with the
    // folder.
    std::ofstream(legacyPath() + "/notes.txt") << "the user's";
    launchSettings();
    EXPECT_TRUE(std::filesystem::exists(legacyPath() + "/notes.txt"));
    EXPECT_EQ(defaults.objectForKey("SearchFrom"), Value("S"));
    // A folder at this path counts as no old file at all, so nothing is reported either.
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

TEST_F(SettingsTest, ReadersOfSwitchesTreatForeignValuesAsTheirDefault) {
    defaults.setString("SortByLang", "false");
    // The fallback is true on purpose: parsing the text "false" would give false, so a true result
    // proves the string was ignored.
    EXPECT_TRUE(defaults.boolValue("SortByLang", true));
    defaults.setBool("IncludeEnglish", true);
    // ShowTranslated absent: captions read it as off, the settings screen as on.
    EXPECT_FALSE(defaults.boolForKey("ShowTranslated"));
    EXPECT_TRUE(defaults.boolValue("ShowTranslated", true));
}
