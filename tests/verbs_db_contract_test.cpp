// The packaged verbs.db against what the app asks of it: its statements run unchanged,
// and the data has the shape the screens rely on. Works on a copy of the built file.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The complete set of tense and mood names that conjugation rows may use. Rows are checked against
// it for unknown names, and "aller" for missing ones, so a type added to the data has to be added
// here too.
const std::set<std::string> kTypes = {"conditionnelPasse1reForme",
                                      "conditionnelPasse2eForme",
                                      "conditionnelPresent",
                                      "imperatif",
                                      "indicatifFuturAnterieur",
                                      "indicatifFuturSimple",
                                      "indicatifImparfait",
                                      "indicatifPasseAnterieur",
                                      "indicatifPasseCompose",
                                      "indicatifPasseSimple",
                                      "indicatifPlusQueParfait",
                                      "indicatifPresent",
                                      "infinitif",
                                      "participe",
                                      "subjonctifImparfait",
                                      "subjonctifPasse",
                                      "subjonctifPlusqueParfait",
                                      "subjonctifPresent"};

// Holds a private copy of the database for one test, so the inserts of one test are not seen by
// another. Members are destroyed in reverse order, which releases the queue before the folder and
// its file are removed.
struct VerbsDbTest : ::testing::Test {
    test::TemporaryFolder folder;
    std::shared_ptr<kit::DatabaseQueue> queue;

    void SetUp() override {
        auto packaged = kit::Bundle::main().pathForResource("verbs", "db");
        // Without the file the test is skipped, not failed: GTEST_SKIP returns from SetUp and the
        // test body does not run, so the null `queue` is not used.
        if (!packaged)
            GTEST_SKIP() << "verbs.db is not built";
        std::filesystem::copy_file(*packaged, folder.file("verbs.db"));
        queue = kit::DatabaseQueue::create(folder.file("verbs.db"));
        ASSERT_TRUE(queue);
    }

    // Takes the SQL as text with its arguments in the order of the question marks. Only the
    // columns named in `columns` are copied, by name, so aliases such as "pid" work and other
    // selected columns are ignored.
    std::vector<std::map<std::string, std::string>>
    rows(const std::string& sql, const kit::SqlArguments& args, const std::vector<std::string>& columns) {
        std::vector<std::map<std::string, std::string>> result;
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto rs = db.executeQuery(sql, args);
            while (rs->next()) {
                auto& row = result.emplace_back();
                for (const auto& c : columns)
                    row[c] = rs->stringForColumn(c);
            }
            // The result set is closed while the block still holds the database; `result` contains
            // plain copies and outlives it.
            rs->close();
        });
        return result;
    }

    // -1 stands for "not found". Passed on by forms(), it serves as a verb id like any other and
    // is looked up in the conjugation table.
    std::int64_t idOf(const std::string& french) {
        auto found = rows("SELECT _id FROM verb WHERE french = ?", {french}, {"_id"});
        return found.empty() ? -1 : std::stoll(found.front().at("_id"));
    }

    // Gives the displayed forms of all types together, sorted by their number within the type, so
    // rows of different types are mixed: the first forms of each type come before the second ones.
    std::vector<std::map<std::string, std::string>> forms(const std::string& french) {
        return rows(
            "SELECT _id, pronoun, verb, type, conj_order as pid FROM conjugation WHERE verbid = ? AND "
            "display=1 ORDER BY conj_order",
            {idOf(french)}, {"pronoun", "verb", "type", "pid"});
    }
};

// Builds the search with five placeholders, which all take the same pattern: two for the French
// columns, two for the translation columns and one for the conjugated form. Column names cannot be
// bound as parameters, so `language` and `simplified` are pasted into the text and must be names
// of columns in `verb`. The join gives a row per conjugated form, and GROUP BY brings these back
// to one per verb. The outer joins keep verbs that have no forms or are no favourites.
std::string searchWithForms(const std::string& language, const std::string& simplified) {
    return "SELECT verb._id, english, lower(french) as french, simplified_french, german, simplified_german, "
           "spanish, simplified_spanish, dutch, simplified_dutch, italian, simplified_italian, portuguese, "
           "simplified_portuguese, substr(simplified_french, 0, 1) as index_letter, favourite._id as "
           "favourite_available FROM verb\nLEFT OUTER JOIN conjugation ON verb._id = conjugation.verbid\n"
           "LEFT OUTER JOIN favourite ON verb._id = favourite.verbid\nWHERE french LIKE ? OR "
           "simplified_french "
           "LIKE ? OR " +
           language + " LIKE ? OR " + simplified + " LIKE ? OR conjugation.verb like ?\nGROUP BY verb._id\n" +
           "ORDER BY simplified_french";
}

} // namespace

TEST_F(VerbsDbTest, SearchFindsInfinitivesTranslationsAndFormsOncePerVerb) {
    // The pattern carries its own wildcards: with % on both sides the text may stand anywhere,
    // with one at the end it must come first. "asseoir%" therefore cannot match the French
    // "s'asseoir" itself and has to match through another column. English serves as its own
    // simplified column.
    struct Case {
        std::string text, language, simplified, expected;
    } cases[] = {
        {"%suis allé%", "english", "english", "aller"},       // a compound form
        {"%levons-nous%", "english", "english", "se lever"},  // a pronominal imperative
        {"asseoir%", "english", "english", "s'asseoir"},      // reflexive pronoun after the verb
        {"%gehen%", "german", "simplified_german", "aller"},  // a translation
        {"%kiezen%", "dutch", "simplified_dutch", "choisir"}, // simplified column filled
    };
    for (const auto& c : cases) {
        // Written with parentheses this makes five copies of the pattern, one for each
        // placeholder; with braces it would be a list of the two values.
        auto found = rows(searchWithForms(c.language, c.simplified), kit::SqlArguments(5, c.text),
                          {"_id", "french", "favourite_available"});
        // Repeats are kept, so the check below fails both for a missing verb and for one listed
        // twice.
        std::multiset<std::string> names;
        for (const auto& row : found)
            names.insert(row.at("french"));
        EXPECT_EQ(names.count(c.expected), 1u) << c.text;
    }
}

TEST_F(VerbsDbTest, VerbListFilesPronominalEntriesUnderTheirVerb) {
    auto list =
        rows("SELECT distinct verb._id, english, portuguese, simplified_portuguese, german, "
             "simplified_german, french, simplified_french, dutch, simplified_dutch, spanish, "
             "simplified_spanish, italian, simplified_italian, substr(simplified_french, 1, 1) as "
             "index_letter, favourite._id as favourite_available\nFROM verb LEFT OUTER JOIN favourite ON "
             "verb._id = favourite.verbid\nORDER BY simplified_french",
             {}, {"french", "index_letter"});
    // Stops here if the list is far too short, before the lookups below, which throw for a verb
    // that is missing.
    ASSERT_GE(list.size(), 8000u);
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < list.size(); ++i)
        position[list[i].at("french")] = i;
    // The list is sorted by `simplified_french`, and the index letter is that column's first
    // character. "se lever" under "l" thus means that its sort text leaves out the pronoun, which
    // is what puts it right behind "lever"; "s'évanouir" under "e" shows that the accent is
    // dropped as well.
    EXPECT_EQ(position.at("se lever"), position.at("lever") + 1);
    EXPECT_EQ(list[position.at("se lever")].at("index_letter"), "l");
    EXPECT_EQ(list[position.at("s'évanouir")].at("index_letter"), "e");
    EXPECT_FALSE(position.count("évanouir")) << "always-pronominal verbs have no plain entry";
    EXPECT_FALSE(position.count("connaitre")) << "reform spellings give way to the classic ones";
}

TEST_F(VerbsDbTest, EveryFormRowBelongsToAListNumberedFromOne) {
    // One row per distinct type is enough to find names outside kTypes, without reading the whole
    // table.
    auto stray = rows("SELECT type FROM conjugation GROUP BY type", {}, {"type"});
    for (const auto& row : stray)
        EXPECT_TRUE(kTypes.count(row.at("type"))) << row.at("type");
    // Each list of a verb and type should run 1 to n. With orders 2, 3 the minimum is not 1; with
    // 1, 3 the maximum is 3 but the count 2. Either makes HAVING keep the group, so the result
    // lists only offenders.
    auto badOrder = rows("SELECT verbid, type FROM conjugation GROUP BY verbid, type "
                         "HAVING min(conj_order) <> 1 OR max(conj_order) <> count(*) OR min(display) <> 1",
                         {}, {"verbid", "type"});
    EXPECT_TRUE(badOrder.empty());

    // Collecting into a set removes the repeats, as a type has a row for each person, and lets the
    // comparison cover missing and surplus types at once.
    std::set<std::string> types;
    for (const auto& row : forms("aller"))
        types.insert(row.at("type"));
    EXPECT_EQ(types, kTypes);
    // Defective verbs have no row where French has no form.
    for (const auto& row : forms("falloir")) {
        // Only the third person singular exists for this verb, with or without "que" before it;
        // rows without a pronoun pass too.
        EXPECT_NE(row.at("type"), "imperatif");
        EXPECT_TRUE(row.at("pronoun").empty() || row.at("pronoun") == "il" || row.at("pronoun") == "qu'il")
            << row.at("pronoun");
    }
}

// The conditions are joined with OR, so a verb is returned if it breaks even one. GLOB is
// case-sensitive and takes brackets as a set of characters, so '*[äöüß]*' finds any one of these
// letters. The pattern '*,*,*,*' needs three commas, so "a, b, c" passes and "a, b, c, d" does
// not. The last condition wants German and its simplified form to be both present or both absent.
TEST_F(VerbsDbTest, TranslationsAreCleanAndSimplifiedForMatching) {
    // Lower case and folded, NFC with ligatures spelled out, no infinitive marker.
    auto bad =
        rows("SELECT french FROM verb WHERE simplified_german <> lower(simplified_german) "
             "OR simplified_german GLOB '*[äöüß]*' OR simplified_portuguese GLOB '*[ãçéê]*' "
             "OR dutch GLOB '*ĳ*' OR english LIKE 'to %' OR english GLOB '*,*,*,*' "
             "OR (coalesce(english, '') || coalesce(german, '') || coalesce(spanish, '') || "
             "coalesce(dutch, '') || coalesce(italian, '') || coalesce(portuguese, '')) GLOB '*[().;]*' "
             "OR instr(german, char(173)) OR instr(italian, char(8206)) "
             "OR (german IS NULL) <> (simplified_german IS NULL)",
             {}, {"french"});
    // front() is evaluated only on failure, when there is at least one row to name.
    EXPECT_TRUE(bad.empty()) << bad.front().at("french");
    auto aller = rows("SELECT english, german, simplified_german FROM verb WHERE french = 'aller'", {},
                      {"english", "german", "simplified_german"});
    ASSERT_EQ(aller.size(), 1u);
    // Tests that the text begins with "go"; the position 0 stops rfind from finding it further on.
    EXPECT_EQ(aller[0].at("english").rfind("go", 0), 0u) << aller[0].at("english");
}

TEST_F(VerbsDbTest, UserTablesTakeTheAppsWrites) {
    std::int64_t id = idOf("aller");
    // Adds a favourite and a history entry for the same verb, then runs the trimming statement
    // with a limit of 0.0. The entry's timestamp of 787654321.5 lies above that, so it has to
    // survive.
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {id});
        db.executeUpdate("INSERT INTO history(verbid, timestamp) VALUES(?, ?)", {id, 787654321.5});
        db.executeUpdate("DELETE FROM history WHERE timestamp <= ?", {0.0});
    });
    auto history =
        rows("SELECT distinct verb._id, english, italian, portuguese, german, spanish, french, dutch, "
             "favourite._id as favourite_available\nFROM history INNER JOIN verb ON history.verbid = "
             "verb._id LEFT OUTER JOIN favourite ON history.verbid = favourite.verbid\nORDER BY "
             "timestamp DESC",
             {}, {"french", "favourite_available"});
    // One row means that the new entry is the whole history, so the packaged file came with none.
    // It also means that "aller" was found, since an id of -1 would have no partner in the inner
    // join with `verb`.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].at("french"), "aller");
    // The favourite is attached by an outer join and would be NULL without a match, so a filled
    // value shows that the insert above was stored for this verb.
    EXPECT_FALSE(history[0].at("favourite_available").empty());
}
