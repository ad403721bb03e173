// The statement texts the screens run: their shape for each search setting, the sort
// column rule, and the typed text kept out of the SQL. Whether they run against the
// packaged file is verbs_db_contract_test.
#include "store/VerbQueries.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// Splits at each line feed. A blank line inside the text is kept as an empty string, while a final
// line feed adds no element, so a clause left out still holds its place and the tests can index
// clauses by number.
std::vector<std::string> lines(const std::string& sql) {
    std::vector<std::string> out;
    std::istringstream in(sql);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
} // namespace

TEST(VerbQueries, SearchHasSixLinesWithTheJoinAndGroupingOnlyForForms) {
    VerbQueries::Search german{"geh", true, true, false, false, "de-AT"};
    auto plain = VerbQueries::search(german);
    auto text = lines(plain.sql);
    // Stops the test here on a wrong count, since the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(text.size(), 6u) << plain.sql;
    // rfind with position 0 can match only at the start, so this is a prefix test; 0u means the
    // line begins with these columns.
    EXPECT_EQ(text[0].rfind("SELECT verb._id, english, lower(french) as french, ", 0), 0u);
    EXPECT_NE(text[0].find("substr(simplified_french, 0, 1) as index_letter"), std::string::npos);
    EXPECT_EQ(text[1], "");
    EXPECT_EQ(text[2], "LEFT OUTER JOIN favourite ON verb._id = favourite.verbid");
    EXPECT_EQ(text[3],
              "WHERE french LIKE ? OR simplified_french LIKE ? OR german LIKE ? OR simplified_german LIKE ?");
    EXPECT_EQ(text[4], "");
    EXPECT_EQ(text[5], "ORDER BY simplified_french");
    // One argument for each placeholder, in order: four LIKE tests give four copies of the
    // pattern. With fromStart false the text has a wildcard on both sides; below, with it true,
    // "geh" becomes "geh%".
    EXPECT_EQ(plain.arguments, kit::SqlArguments(4, std::string("%geh%")));

    german.forms = true;
    german.fromStart = true;
    auto withForms = VerbQueries::searchByJoin(german);
    text = lines(withForms.sql);
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[1], "LEFT OUTER JOIN conjugation ON verb._id = conjugation.verbid");
    // 27 is the length of the expected ending, leading space included. The forms' test must come
    // last, because its argument is the fifth one bound.
    EXPECT_EQ(text[3].substr(text[3].size() - 27), " OR conjugation.verb like ?");
    EXPECT_EQ(text[4], "GROUP BY verb._id");
    EXPECT_EQ(withForms.arguments, kit::SqlArguments(5, std::string("geh%")));
    // Without the forms the join's statement is the search's.
    german.forms = false;
    // With forms false, the join and grouping lines are blank again, so both functions must give
    // the same text.
    EXPECT_EQ(VerbQueries::searchByJoin(german).sql, VerbQueries::search(german).sql);

    // Without the translation, two arguments; a language with no columns of its own
    // tests `english` twice.
    EXPECT_EQ(VerbQueries::search({"x", true, false, true, false, "de"}).arguments.size(), 2u);
    auto turkish = VerbQueries::search({"x", false, true, true, false, "tr"});
    EXPECT_NE(turkish.sql.find("OR english LIKE ? OR english LIKE ?"), std::string::npos);
    EXPECT_NE(turkish.sql.find("substr(english, 0, 1)"), std::string::npos);
    EXPECT_EQ(lines(turkish.sql).back(), "ORDER BY english");
}

TEST(VerbQueries, TypedTextIsOnlyEverBound) {
    // The typographic apostrophe, three bytes in UTF-8, comes back in the arguments as a plain
    // one. Five arguments are expected: two for the French columns, two for the translation and
    // one for the forms.
    auto statement = VerbQueries::search({"l\xE2\x80\x99homme' OR 1=1; --", true, true, false, true, "fr"});
    EXPECT_EQ(statement.sql.find("homme"), std::string::npos);
    EXPECT_EQ(statement.sql.find("1=1"), std::string::npos);
    EXPECT_EQ(statement.arguments, kit::SqlArguments(5, std::string("%l'homme' OR 1=1; --%")));
    // French as the translation tests the French columns a second time.
    EXPECT_NE(statement.sql.find("OR french LIKE ? OR simplified_french LIKE ? OR verb._id IN ("),
              std::string::npos);
    // From the start the text goes to the forms' tables as typed, to be folded by SQLite.
    for (const char* typed : {"homme' OR 1=1; --", "ho", "ho%"}) {
        // With fromStart and forms both on, the typed text reaches more than the LIKE patterns.
        // The three samples are a long text with a quote, a two-letter text and one holding a
        // wildcard, and none may leave a trace in the SQL.
        auto fromStart = VerbQueries::search({typed, true, false, true, true, "fr"});
        EXPECT_EQ(fromStart.sql.find("homme"), std::string::npos);
        EXPECT_EQ(fromStart.sql.find("1=1"), std::string::npos);
        EXPECT_EQ(fromStart.sql.find("ho"), std::string::npos);
    }
}

TEST(VerbQueries, SortColumnByLanguagePrefix) {
    using For = VerbQueries::SortFor;
    // The use matters in these rows only for Portuguese: "pt-BR" for Lists gives the plain column,
    // "pt" for Search the simplified one. The prefix is case sensitive, so "DE" falls back to
    // english.
    struct Case {
        bool sortByFrench;
        std::string language;
        For use;
        std::string column;
    } cases[] = {
        {true, "de", For::Lists, "simplified_french"},
        {true, "pt", For::Search, "simplified_french"},
        {false, "de", For::Lists, "simplified_german"},
        {false, "de-CH", For::Search, "simplified_german"},
        {false, "es", For::Lists, "simplified_spanish"},
        {false, "nl", For::Lists, "simplified_dutch"},
        {false, "pt-BR", For::Lists, "portuguese"},
        {false, "pt", For::Search, "simplified_portuguese"},
        {false, "it", For::Lists, "simplified_italian"},
        {false, "fr", For::Lists, "simplified_french"},
        {false, "en", For::Lists, "english"},
        {false, "tr", For::Search, "english"},
        {false, "", For::Lists, "english"},
        {false, "DE", For::Lists, "english"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerbQueries::sortColumn(c.sortByFrench, c.language, c.use), c.column) << c.language;
        if (c.use == For::Lists) {
            // The last line of each list statement must name the same column that sortColumn
            // gives, so the two can't drift apart. The favourites spell out ASC, which is SQL's
            // default direction, so both lists run the same way.
            EXPECT_EQ(lines(VerbQueries::verbList(c.sortByFrench, c.language).sql).back(),
                      "ORDER BY " + c.column);
            EXPECT_EQ(lines(VerbQueries::favourites(c.sortByFrench, c.language).sql).back(),
                      "ORDER BY " + c.column + " ASC");
        }
    }
    // The index letter comes from the column the list is sorted by, which keeps rows with the same
    // letter together.
    EXPECT_NE(VerbQueries::verbList(false, "pt").sql.find("substr(portuguese, 1, 1) as index_letter"),
              std::string::npos);
}
