// The packaged verbs.db against what the app asks of it: its statements run unchanged,
// and the data has the shape the screens rely on. Works on a copy of the built file.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "store/VerbQueries.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The values the `type` column may hold, used both ways: no row may have another type, and "aller"
// must have all of them. The comparison is exact, so the differing capitals in
// "indicatifPlusQueParfait" and "subjonctifPlusqueParfait" matter.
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

// GoogleTest builds a new fixture for each test, so each gets its own copy of the database and
// writes do not carry over. `folder` is declared before `queue` so that the queue is released
// first and the folder is deleted after it.
struct VerbsDbTest : ::testing::Test {
    test::TemporaryFolder folder;
    std::shared_ptr<kit::DatabaseQueue> queue;

    void SetUp() override {
        // The build makes the file: without it there is nothing the app could run on.
        auto packaged = kit::Bundle::main().pathForResource("verbs", "db");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `queue`
        // without checking it.
        ASSERT_TRUE(packaged) << "verbs.db is missing from " << kit::Bundle::main().resourcePath();
        std::filesystem::copy_file(*packaged, folder.file("verbs.db"));
        queue = kit::DatabaseQueue::create(folder.file("verbs.db"));
        ASSERT_TRUE(queue);
    }

    // Runs the statement inside one queue block and copies the named columns out as text, so
    // nothing of the result set is used after the block. The tests tell a verb that is no
    // favourite by an empty "favourite_available".
    std::vector<std::map<std::string, std::string>> rows(const VerbQueries::Statement& statement,
                                                         const std::vector<std::string>& columns) {
        std::vector<std::map<std::string, std::string>> result;
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto rs = db.executeQuery(statement.sql, statement.arguments);
            while (rs->next()) {
                auto& row = result.emplace_back();
                for (const auto& c : columns)
                    row[c] = rs->stringForColumn(c);
            }
            rs->close();
        });
        return result;
    }

    // A count query gives exactly one row; at() would throw if it did not, and GoogleTest reports
    // that as a failure.
    std::size_t verbCount() {
        return std::stoul(rows({"SELECT count(*) AS n FROM verb", {}}, {"n"}).at(0).at("n"));
    }

    // Gives -1 for a verb that is not there. The match is on the exact text, accents included, so
    // "être" has to be written with its circumflex.
    std::int64_t idOf(const std::string& french) {
        auto found = rows({"SELECT _id FROM verb WHERE french = ?", {french}}, {"_id"});
        return found.empty() ? -1 : std::stoll(found.front().at("_id"));
    }

    // Reads the forms with the app's own statement, so the tests see the rows the app would get
    // from it.
    std::vector<std::map<std::string, std::string>> forms(const std::string& french) {
        return rows(VerbQueries::verbForms(idOf(french)), {"pronoun", "verb", "type", "pid"});
    }
};

} // namespace

TEST_F(VerbsDbTest, SearchFindsInfinitivesTranslationsAndFormsOncePerVerb) {
    // Each case reaches its verb by a different way into the data: a conjugated form, an
    // infinitive without its pronoun, or a translation in the given language.
    struct Case {
        std::string text;
        bool fromStart;
        std::string language, expected;
    } cases[] = {
        {"suis allé", false, "en", "aller"},      // a compound form
        {"levons-nous", false, "en", "se lever"}, // a pronominal imperative
        {"asseoir", true, "en", "s'asseoir"},     // reflexive pronoun after the verb
        {"gehen", false, "de", "aller"},          // a translation
        {"kiezen", false, "nl", "choisir"},       // simplified column filled
    };
    for (const auto& c : cases) {
        auto found = rows(VerbQueries::search({c.text, true, true, c.fromStart, true, c.language}),
                          {"_id", "french", "favourite_available"});
        // A multiset keeps repeats. A verb that matches through several of its forms and came back
        // once for each would count more than 1 here, which a plain set would hide.
        std::multiset<std::string> names;
        for (const auto& row : found)
            names.insert(row.at("french"));
        EXPECT_EQ(names.count(c.expected), 1u) << c.text;
    }
}

TEST_F(VerbsDbTest, VerbListFilesPronominalEntriesUnderTheirVerb) {
    auto list = rows(VerbQueries::verbList(true, ""), {"french", "index_letter"});
    ASSERT_GE(list.size(), 8000u);
    // Maps each infinitive to its place in the list, so that neighbours can be compared by index.
    // If a spelling came twice, the later place would stay.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < list.size(); ++i)
        position[list[i].at("french")] = i;
    // The pronominal verb must come directly after the plain one: with "lever" at 100, "se lever"
    // has to be at 101. The index letters show the same rule, as the pronoun is passed over and
    // the accent dropped: "s'évanouir" goes under "e".
    EXPECT_EQ(position.at("se lever"), position.at("lever") + 1);
    EXPECT_EQ(list[position.at("se lever")].at("index_letter"), "l");
    EXPECT_EQ(list[position.at("s'évanouir")].at("index_letter"), "e");
    EXPECT_FALSE(position.count("évanouir")) << "always-pronominal verbs have no plain entry";
    EXPECT_FALSE(position.count("connaitre")) << "reform spellings give way to the classic ones";
}

TEST_F(VerbsDbTest, EveryFormRowBelongsToAListNumberedFromOne) {
    // GROUP BY reduces the table to one row per distinct type, so the loop checks each value once.
    auto stray = rows({"SELECT type FROM conjugation GROUP BY type", {}}, {"type"});
    for (const auto& row : stray)
        EXPECT_TRUE(kTypes.count(row.at("type"))) << row.at("type");
    // Selects the lists that break the numbering. Orders 1, 2, 4 have a maximum of 4 but a count
    // of 3, and 1, 2, 2 a maximum of 2 against 3, so both are reported. The lowest `display` in a
    // list must be 1 as well.
    auto badOrder = rows({"SELECT verbid, type FROM conjugation GROUP BY verbid, type "
                          "HAVING min(conj_order) <> 1 OR max(conj_order) <> count(*) OR min(display) <> 1",
                          {}},
                         {"verbid", "type"});
    EXPECT_TRUE(badOrder.empty());

    std::set<std::string> types;
    for (const auto& row : forms("aller"))
        types.insert(row.at("type"));
    EXPECT_EQ(types, kTypes);
    // Defective verbs have no row where French has no form.
    for (const auto& row : forms("falloir")) {
        // "falloir" is impersonal, so it has no imperative and its only subject is "il", with
        // "qu'il" as the form after "que". An empty pronoun is accepted for forms that take no
        // subject.
        EXPECT_NE(row.at("type"), "imperatif");
        EXPECT_TRUE(row.at("pronoun").empty() || row.at("pronoun") == "il" || row.at("pronoun") == "qu'il")
            << row.at("pronoun");
    }
}

// One query gathers the verbs that break any of the rules, so an empty result means that all hold.
// Comparisons with NULL are not true in SQL, so a missing translation breaks none of them by
// itself. The joined columns need coalesce, because a single NULL would turn the whole
// concatenation into NULL and hide the others. SQLite's lower() changes only ASCII letters by
// default, so accented ones are looked for separately with GLOB.
TEST_F(VerbsDbTest, TranslationsAreCleanAndSimplifiedForMatching) {
    // Lower case and folded, NFC with ligatures spelled out, no infinitive marker.
    auto bad =
        rows({"SELECT french FROM verb WHERE simplified_german <> lower(simplified_german) "
              "OR simplified_german GLOB '*[äöüß]*' OR simplified_portuguese GLOB '*[ãçéê]*' "
              "OR dutch GLOB '*ĳ*' OR english LIKE 'to %' OR english GLOB '*,*,*,*' "
              "OR (coalesce(english, '') || coalesce(german, '') || coalesce(spanish, '') || "
              "coalesce(dutch, '') || coalesce(italian, '') || coalesce(portuguese, '')) GLOB '*[().;]*' "
              "OR instr(german, char(173)) OR instr(italian, char(8206)) "
              "OR (german IS NULL) <> (simplified_german IS NULL)",
              {}},
             {"french"});
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(bad.empty()) << bad.front().at("french");
    auto aller = rows({"SELECT english, german, simplified_german FROM verb WHERE french = 'aller'", {}},
                      {"english", "german", "simplified_german"});
    ASSERT_EQ(aller.size(), 1u);
    // rfind with position 0 looks only at the start: "go" gives 0, while "to go" gives npos and
    // fails.
    EXPECT_EQ(aller[0].at("english").rfind("go", 0), 0u) << aller[0].at("english");
}

// The codes include one with a region, "pt-BR", and an empty one; the statements have to run for
// these too.
TEST_F(VerbsDbTest, EveryListStatementRunsInEveryLanguage) {
    for (const char* language : {"en", "fr", "de", "es", "pt-BR", "it", "nl", "tr", ""})
        for (bool sortByFrench : {true, false}) {
            // Adds the language and order to any failure message inside the loop, which would
            // otherwise not tell the combinations apart.
            SCOPED_TRACE(std::string(language) + (sortByFrench ? " by French" : ""));
            // The full count shows that no language or order drops or repeats verbs, for example
            // those that lack a translation.
            EXPECT_EQ(rows(VerbQueries::verbList(sortByFrench, language), {"_id", "index_letter"}).size(),
                      verbCount());
            // This checks only that the statement is accepted, since no favourite has been added
            // in this test.
            EXPECT_NO_THROW(rows(VerbQueries::favourites(sortByFrench, language), {"_id"}));
            auto found = rows(VerbQueries::search({"ai", sortByFrench, true, false, false, language}),
                              {"_id", "french", "favourite_available"});
            EXPECT_FALSE(found.empty());
        }
}

// A user's session as the screens run it: favourites toggled and removed, verbs viewed
// with the history kept to its length, a history row removed, the history cleared.
TEST_F(VerbsDbTest, UserTablesTakeTheAppsWrites) {
    std::int64_t aller = idOf("aller"), etre = idOf("être");
    auto run = [&](const VerbQueries::Statement& statement) {
        queue->withDatabase(
            [&](kit::DatabaseHandle& db) { db.executeUpdate(statement.sql, statement.arguments); });
    };
    // Repeats what happens when a verb is viewed. The verb's older row goes first, so a second
    // view moves it to the top instead of listing it twice. If the history is then too long, the
    // row at index historyLength, the first one past the limit, supplies the timestamp for the
    // trim.
    auto view = [&](std::int64_t id, double timestamp) {
        run(VerbQueries::deleteHistoryOfVerb(id));
        run(VerbQueries::insertHistory(id, timestamp));
        auto recent = rows(VerbQueries::historyByRecency(), {"_id", "timestamp"});
        if (recent.size() > VerbQueries::historyLength)
            run(VerbQueries::trimHistory(std::stod(recent[VerbQueries::historyLength].at("timestamp"))));
    };
    // "être" is added and taken away again, so that only "aller" is left as a favourite when the
    // history is read.
    run(VerbQueries::insertFavourite(aller));
    run(VerbQueries::insertFavourite(etre));
    run(VerbQueries::deleteFavourite(etre));
    // The two verbs checked below are left out, so filling the history cannot touch their rows.
    auto others = rows({"SELECT _id FROM verb WHERE _id NOT IN (?, ?) LIMIT 60", {aller, etre}}, {"_id"});
    for (std::size_t i = 0; i < others.size(); ++i)
        view(std::stoll(others[i].at("_id")), 787654000.25 + static_cast<double>(i));
    // The fillers end at 787654059.25 at the latest, so these two are the newest. They differ only
    // by a quarter of a second, so their order holds only if the fraction is stored.
    view(aller, 787654321.5);
    view(etre, 787654321.75);

    auto history = rows(VerbQueries::history(), {"french", "favourite_available"});
    // Up to 62 verbs have been viewed by now, so this length shows that the trimming took place
    // and removed no more than it had to.
    ASSERT_EQ(history.size(), std::size_t{VerbQueries::historyLength});
    EXPECT_EQ(history[0].at("french"), "être");
    EXPECT_EQ(history[1].at("french"), "aller");
    EXPECT_TRUE(history[0].at("favourite_available").empty());
    EXPECT_FALSE(history[1].at("favourite_available").empty());
    auto favourites = rows(VerbQueries::favourites(true, ""), {"french"});
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].at("french"), "aller");

    // These statements are separate from deleteFavourite and deleteHistoryOfVerb above, so they
    // are run on their own. With "être" gone, "aller" moves up to the first place in the history.
    run(VerbQueries::removeFavourite(aller));
    run(VerbQueries::removeHistoryEntry(etre));
    EXPECT_TRUE(rows(VerbQueries::favourites(false, "de"), {"french"}).empty());
    EXPECT_EQ(rows(VerbQueries::history(), {"french"})[0].at("french"), "aller");
    run(VerbQueries::clearHistory());
    EXPECT_TRUE(rows(VerbQueries::history(), {"french"}).empty());
}
