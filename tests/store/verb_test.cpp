/*
 * Checks that a verb record, the table of translation languages and the SQL statements agree on
 * which field and column serve each language. The translation tests set a stored setting and a
 * device language, then ask the same kind of record for its translation. Both inputs are
 * process-wide state, so the fixture clears them after each test. The last test goes through a
 * real database: it writes one verb, reads it back by the list and by the search, and compares the
 * two records and the statement texts with one row of expectations per language.
 */
#include "kit/data/DatabaseQueue.h"
#include "kit/data/ResultSet.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "store/TranslationLanguage.h"
#include "store/Verb.h"
#include "store/VerbQueries.h"
#include "store/VerbReader.h"
#include "support/FixtureDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// A test that changes the translation setting or the preferred languages must use this fixture, or
// its values would leak into later tests of the same process. TearDown also runs after a failed
// assertion.
struct VerbTranslationTest : ::testing::Test {
    void TearDown() override {
        kit::UserDefaults::standard().removeObjectForKey("translation_language");
        kit::Locale::setPreferredLanguagesForTesting(std::nullopt);
    }
};

// Turkish is left empty on purpose, so a choice of that field shows as "". Spanish and Portuguese
// would both be "ir"; the suffix tells them apart, so a mix-up of the two fields fails.
VerbPtr sampleVerb() {
    auto verb = std::make_shared<Verb>();
    verb->english = "go";
    verb->french = "aller";
    verb->german = "gehen";
    verb->spanish = "ir";
    verb->dutch = "gaan";
    verb->italian = "andare";
    verb->portuguese = "ir (pt)";
    return verb;
}
} // namespace

TEST(Verb, StartsEmpty) {
    Verb verb;
    EXPECT_EQ(verb.id, -1);
    for (const std::string* s :
         {&verb.english, &verb.german, &verb.simplified_german, &verb.french, &verb.simplified_french,
          &verb.spanish, &verb.simplified_spanish, &verb.dutch, &verb.simplified_dutch, &verb.italian,
          &verb.simplified_italian, &verb.portuguese, &verb.simplified_portuguese, &verb.turkish,
          &verb.simplified_turkish})
        EXPECT_TRUE(s->empty());
    EXPECT_FALSE(verb.isFavourite);
    EXPECT_FALSE(verb.loaded);
    ASSERT_EQ(Verb::tenseArrayNames().size(), 18u);
    for (const auto& name : Verb::tenseArrayNames()) {
        // An assertion, because the next line dereferences the pointer.
        ASSERT_NE(verb.tenseArray(name), nullptr) << name;
        EXPECT_TRUE(verb.tenseArray(name)->empty());
    }
    EXPECT_EQ(verb.tenseArray("IndicatifPresent"), nullptr); // names match exactly
    // Compares addresses: the lookup gives the record's own member, not a copy, so what is written
    // through the pointer lands in the verb.
    EXPECT_EQ(verb.tenseArray("indicatifPresent"), &verb.indicatifPresent);
}

TEST_F(VerbTranslationTest, ChoosesBySettingThenDeviceLanguageThenEnglish) {
    // An absent setting and an empty one are separate cases: nullopt removes the key, while "" is
    // stored, and both leave the choice to the device. The device list is in order of preference,
    // so {"nl", "de"} gives Dutch.
    struct Case {
        std::optional<std::string> setting;
        std::vector<std::string> device;
        std::string expected;
    };
    auto verb = sampleVerb();
    // The setting must be an exact code, while a device language counts by its prefix: with
    // "de-DE" stored and "pt-BR" on the device, the setting is passed over and the result is "ir
    // (pt)". Turkish differs by source: as a setting it gives its empty field, as a device
    // language it gives English.
    for (const Case& c : std::vector<Case>{
             {"de", {"fr-FR"}, "gehen"},
             {"fr", {"de-DE"}, "aller"},
             {"es", {}, "ir"},
             {"pt", {}, "ir (pt)"},
             {"it", {}, "andare"},
             {"nl", {}, "gaan"},
             {"en", {"de-DE"}, "go"},
             {"tr", {"de-DE"}, ""}, // no query fills the Turkish column
             {std::nullopt, {"de-AT"}, "gehen"},
             {std::nullopt, {"en-GB"}, "go"},
             {std::nullopt, {"tr-TR"}, "go"},
             {std::nullopt, {"nl", "de"}, "gaan"},
             {std::nullopt, {}, "go"},
             {"", {"it-IT"}, "andare"},
             {"DE", {"es-ES"}, "ir"}, // not an exact code: the device decides
             {"de-DE", {"pt-BR"}, "ir (pt)"},
         }) {
        // Both inputs are written on every pass, the absent setting by removing its key, so no row
        // inherits the state of the row before it.
        auto& defaults = kit::UserDefaults::standard();
        if (c.setting)
            defaults.setString("translation_language", *c.setting);
        else
            defaults.removeObjectForKey("translation_language");
        kit::Locale::setPreferredLanguagesForTesting(c.device);
        EXPECT_EQ(verb->translation(), c.expected) << c.setting.value_or("(absent)");
    }
}

TEST_F(VerbTranslationTest, IsReadAtEveryCallNotCached) {
    auto verb = sampleVerb();
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"en-US"});
    EXPECT_EQ(verb->translation(), "go");
    // The same object is asked twice with only the setting changed, so a value remembered from the
    // first call would still give "go".
    kit::UserDefaults::standard().setString("translation_language", "it");
    EXPECT_EQ(verb->translation(), "andare");
}

// Each translation language as the settings, the records and the verb table know it: the code
// stored, the field `translation` returns and the one the verb list fills, the columns the search
// matches and the lists sort by, and its name. Turkish has its fields and its name but no columns:
// a query for it, as for a device in Turkish, takes English's. Portuguese's lists sort by the
// plain column.
TEST(TranslationLanguage, EachLanguageAsTheSettingsTheRecordsAndTheVerbTableKnowIt) {
    // One verb whose every column holds its own name.
    test::TemporaryFolder folder;
    const std::string path = folder.file("verbs.db");
    // The fixture row supplies only the French and English texts; the update below fills the other
    // columns.
    test::createFixtureDatabase(path, {{1, "french", "english"}});
    std::string update = "UPDATE verb SET ";
    for (const char* column :
         {"german", "simplified_german", "simplified_french", "spanish", "simplified_spanish", "dutch",
          "simplified_dutch", "italian", "simplified_italian", "portuguese", "simplified_portuguese"})
        update += std::string(column) + " = '" + column + "', ";
    // Each column adds a trailing comma, so the list needs one more assignment to be valid SQL.
    // Setting _id to 1 closes it without changing the verb. There is no WHERE clause, which is
    // fine with a single row.
    test::execSql(path, update + "_id = 1");
    VerbPtr listed, found;
    auto queue = kit::DatabaseQueue::create(path);
    ASSERT_TRUE(queue);
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        VerbReader::each(db, VerbQueries::verbList(true, "en"),
                         [&](const kit::ResultSet& row, const VerbReader::Columns& columns) {
                             listed = VerbReader::verbListRow(row, columns);
                         });
        // Searching from the start for "fr" matches the stored "french", so the one verb is found
        // without its forms or its translation being tested.
        VerbReader::each(db, VerbQueries::search({"fr", true, false, true, false, "en"}),
                         [&](const kit::ResultSet& row, const VerbReader::Columns& columns) {
                             found = VerbReader::listRow(row, columns);
                         });
    });
    // Either pointer stays null if its query gave no row, and both are dereferenced below.
    ASSERT_TRUE(listed && found);

    using Field = std::string Verb::*;
    // A null simplified field means the language has none to check, as for English. The matched
    // columns are kept apart from the sort column of the lists because Portuguese uses different
    // ones.
    struct Row {
        const char* code;
        Field field;
        const char* read; // what the lists read into it
        Field simplified;
        const char* readSimplified; // what the verb list reads into it
        const char* matched;
        const char* simplifiedMatched; // also the search's sort column
        const char* listSort;
        const char* name;
        bool offered;
    };
    const Row rows[] = {
        {"en", &Verb::english, "english", nullptr, nullptr, "english", "english", "english",
         "settings.translations.english", true},
        {"fr", &Verb::french, "french", &Verb::simplified_french, "simplified_french", "french",
         "simplified_french", "simplified_french", "settings.translations.french", true},
        {"de", &Verb::german, "german", &Verb::simplified_german, "simplified_german", "german",
         "simplified_german", "simplified_german", "settings.translations.german", true},
        {"es", &Verb::spanish, "spanish", &Verb::simplified_spanish, "simplified_spanish", "spanish",
         "simplified_spanish", "simplified_spanish", "settings.translations.spanish", true},
        {"pt", &Verb::portuguese, "portuguese", &Verb::simplified_portuguese, "simplified_portuguese",
         "portuguese", "simplified_portuguese", "portuguese", "settings.translations.portuguese", true},
        {"it", &Verb::italian, "italian", &Verb::simplified_italian, "simplified_italian", "italian",
         "simplified_italian", "simplified_italian", "settings.translations.italian", true},
        {"nl", &Verb::dutch, "dutch", &Verb::simplified_dutch, "simplified_dutch", "dutch",
         "simplified_dutch", "simplified_dutch", "settings.translations.dutch", true},
        {"tr", &Verb::turkish, "", &Verb::simplified_turkish, "", "english", "english", "english",
         "settings.translations.turkish", false},
    };
    for (const Row& expected : rows) {
        SCOPED_TRACE(expected.code);
        const auto* language = TranslationLanguage::withCode(expected.code);
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->translation, expected.field);
        EXPECT_STREQ(language->nameKey, expected.name);
        EXPECT_EQ(language->offered, expected.offered);

        EXPECT_EQ((*listed).*expected.field, expected.read);
        EXPECT_EQ((*found).*expected.field, expected.read);
        // A null pointer to member must not be applied to an object, so English skips this part.
        // The list's row fills the simplified field, while the search's row leaves it empty.
        if (expected.simplified) {
            EXPECT_EQ((*listed).*expected.simplified, expected.readSimplified);
            EXPECT_EQ((*found).*expected.simplified, "");
        }

        // The region is the same for every language, even where no such locale is usual, to show
        // that only the prefix counts: "de-BR" must give the same columns as "de".
        for (const std::string& tag : {std::string(expected.code), std::string(expected.code) + "-BR"}) {
            auto search = VerbQueries::search({"x", false, true, true, false, tag}).sql;
            // The line feeds at both ends pin the whole WHERE line, so an extra condition would
            // fail too. For Turkish it ends in "english LIKE ? OR english LIKE ?".
            EXPECT_NE(search.find(std::string("\nWHERE french LIKE ? OR simplified_french LIKE ? OR ") +
                                  expected.matched + " LIKE ? OR " + expected.simplifiedMatched +
                                  " LIKE ?\n"),
                      std::string::npos)
                << search;
            EXPECT_EQ(search.substr(search.rfind('\n') + 1),
                      std::string("ORDER BY ") + expected.simplifiedMatched);
            // Compares the characters, since the function returns a C string. For "pt" this
            // expects portuguese, though the search just above sorts by simplified_portuguese.
            EXPECT_STREQ(VerbQueries::sortColumn(false, tag, VerbQueries::SortFor::Lists), expected.listSort);
        }
    }
}
