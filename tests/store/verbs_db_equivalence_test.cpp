// Statements rewritten for speed must answer as the statements they replace. The search
// through the conjugated forms reads the builder's tables of forms instead of trying LIKE on
// every form of every verb: for each typed text of the table below, in both modes and with
// each language's columns, it gives through the app's connection exactly the rows, columns and
// order that the join gives through a plain connection, over the built verbs.db, errors
// included. The verb list without its DISTINCT lists what the list with it lists.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "store/VerbQueries.h"
#include "support/PlainConnection.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using test::PlainConnection;

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Typed texts: letters one and two at a time as the user types them, whole forms, compound
// forms, case in and out of ASCII, quotes, wildcards, digits, other scripts, the borders of
// the texts the tables answer (three letters, a thousand bytes) and texts they leave to the
// forms themselves (wildcards, a line feed, a NUL, broken UTF-8, ten thousand characters, and
// one too long for LIKE).
std::vector<std::string> typedTexts() {
    std::vector<std::string> texts;
    for (char c = 'a'; c <= 'z'; ++c)
        texts.emplace_back(1, c);
    for (const char* text : {"",
                             "A",
                             "E",
                             "M",
                             "S",
                             "Z",
                             "\xC3\xA9",
                             "\xC3\xA8",
                             "\xC3\xAA",
                             "\xC3\xA2",
                             "\xC3\xAE",
                             "\xC3\xA7",
                             "\xC3\xBB",
                             "\xC3\xAB",
                             "\xC5\x93",
                             "\xC3\x89",
                             "\xC3\x88",
                             "\xC3\x80",
                             "\xC3\x87",
                             "ai",
                             "ma",
                             "ez",
                             "ns",
                             "qu",
                             "zz",
                             "xy",
                             "Ai",
                             "AI",
                             "aI",
                             "e\xC3\xBB",
                             "\xC3\xAEt",
                             "\xC3\xA7"
                             "a",
                             "\xC3\xA9 ",
                             " m",
                             "  ",
                             " ",
                             "man",
                             "MAN",
                             "Man",
                             "mang",
                             "mangeons",
                             "MANGEONS",
                             "Mangeons",
                             "suis",
                             "Suis",
                             "SUIS",
                             "eussions",
                             "eussi",
                             "l\xC3\xA8ve",
                             "L\xC3\xA8ve",
                             "L\xC3\x88VE",
                             "l\xC3\x88ve",
                             "l\xC3\xA8v",
                             "L\xC3\x88V",
                             "suis lev\xC3\xA9",
                             "suis lev\xC3\xA9(e)",
                             "suis ",
                             " suis",
                             "ai mang\xC3\xA9",
                             "AI MANG\xC3\x89",
                             "lev\xC3\xA9(e)",
                             "(e)",
                             "se levant",
                             "l\xC3\xA8ve-toi",
                             "s'\xC3\xAAtre",
                             "s\xE2\x80\x99\xC3\xAAtre",
                             "s'",
                             "'",
                             "\xE2\x80\x99",
                             "j'ai",
                             "aujourd'hui",
                             "all\xC3\xA9",
                             "e\xCC\x81",
                             "\xC2\xA0",
                             "a\tb",
                             "%",
                             "%%",
                             "_",
                             "__",
                             "a%e",
                             "m_ng",
                             "%ons",
                             "_a",
                             "man_",
                             "100%",
                             "\\",
                             "\\%",
                             "[a]",
                             "*",
                             "?",
                             "1",
                             "42",
                             "0",
                             "\xE6\x97\xA5\xE6\x9C\xAC",
                             "\xD1\x80\xD1\x83",
                             "\xCE\xB5\xCE\xBB",
                             "\xD8\xA7",
                             "\xF0\x9F\x98\x80",
                             "\n",
                             "ma\nn",
                             "\xC3",
                             "\xFF",
                             "a\xC3"}) {
        texts.emplace_back(text);
    }
    texts.emplace_back(std::string("ma\0n", 4));
    texts.emplace_back(std::string("\0", 1));
    texts.push_back(repeated("a", 1000));
    texts.push_back(repeated("a", 1001));
    texts.push_back("mangeons" + repeated("s", 992));
    texts.push_back(repeated("a", 10000));
    texts.push_back(repeated("\xC3\xA9", 10000));
    texts.push_back(repeated("mange", 2000));
    texts.push_back(repeated("a", 50000)); // LIKE refuses it: both fail alike
    return texts;
}

struct Case {
    VerbQueries::Search search;
    std::string label;
};

std::string describe(const VerbQueries::Search& s) {
    std::string shown;
    for (char c : s.text.substr(0, 24))
        shown += c == '\n' ? std::string("\\n") : c == '\0' ? std::string("\\0") : std::string(1, c);
    return "\"" + shown + "\" (" + std::to_string(s.text.size()) + " bytes), " + s.language +
           (s.translation ? " translation" : "") + (s.fromStart ? " from start" : " anywhere") +
           (s.sortByFrench ? "" : " sorted by language");
}

std::vector<Case> cases() {
    std::vector<Case> all;
    auto add = [&all](const std::string& text, bool sortByFrench, bool translation, bool fromStart,
                      const std::string& language) {
        VerbQueries::Search search{text, sortByFrench, translation, fromStart, true, language};
        all.push_back({search, describe(search)});
    };
    // Every text, in both modes.
    for (const auto& text : typedTexts())
        for (bool fromStart : {true, false})
            add(text, true, true, fromStart, "de");
    // Each language's columns, tested and sorted by, in both modes, on texts that find many
    // verbs, a few, or none; without the translation the language only sorts.
    for (const char* language : {"de", "es", "nl", "pt", "it", "fr", "en", "tr"})
        for (bool fromStart : {true, false}) {
            for (const char* text : {"", "a", "man", "suis", "\xC3\x89", "%"})
                add(text, false, true, fromStart, language);
            for (const char* text : {"a", "suis"})
                add(text, false, false, fromStart, language);
        }
    return all;
}

// The join is slow (a quarter of a second a search); the expected outcomes are made on a few
// plain connections at once.
std::vector<PlainConnection::Outcome> byJoin(const std::string& path, const std::vector<Case>& all) {
    std::vector<PlainConnection::Outcome> outcomes(all.size());
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            PlainConnection plain(path);
            for (std::size_t i; (i = next++) < all.size();)
                outcomes[i] = plain.run(VerbQueries::searchByJoin(all[i].search));
        });
    for (auto& thread : threads)
        thread.join();
    return outcomes;
}

} // namespace

// A copy of the built file with favourites, one of them twice: the join lists a verb once
// whatever its favourite rows, the list once for each.
struct VerbsDbEquivalence : ::testing::Test {
    test::TemporaryFolder folder;
    std::string path = folder.file("verbs.db");
    std::shared_ptr<kit::DatabaseQueue> queue;

    void SetUp() override {
        auto packaged = kit::Bundle::main().pathForResource("verbs", "db");
        ASSERT_TRUE(packaged) << "verbs.db is missing from " << kit::Bundle::main().resourcePath();
        std::filesystem::copy_file(*packaged, path);
        queue = kit::DatabaseQueue::create(path);
        ASSERT_TRUE(queue);
        queue->withDatabase([](kit::DatabaseHandle& db) {
            db.executeUpdate("INSERT INTO favourite(verbid) SELECT _id FROM verb WHERE french IN "
                             "('manger', '\xC3\xAAtre', 'se lever', 'aller', 'avoir', 'zapper')");
            db.executeUpdate("INSERT INTO favourite(verbid) SELECT _id FROM verb WHERE french = 'manger'");
        });
    }
};

TEST_F(VerbsDbEquivalence, TheSearchThroughTheFormsFindsWhatTheJoinOfEveryFormFinds) {
    const auto all = cases();
    const auto expected = byJoin(path, all);
    PlainConnection plain(path);
    std::size_t found = 0;
    bool close = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto query = VerbQueries::search(all[i].search);
        ASSERT_EQ(query.sql.find("JOIN conjugation"), std::string::npos) << query.sql;
        auto actual = PlainConnection::runOnQueue(*queue, query, plain.columns(query.sql), close = !close);
        EXPECT_EQ(plain.columns(query.sql), plain.columns(VerbQueries::searchByJoin(all[i].search).sql));
        EXPECT_EQ(actual.error, expected[i].error) << all[i].label;
        EXPECT_EQ(actual.rows.size(), expected[i].rows.size()) << all[i].label;
        EXPECT_TRUE(actual.rows == expected[i].rows) << all[i].label;
        found += expected[i].rows.size();
    }
    // The table is not all misses: most texts find verbs, "suis" the verbs conjugated with it.
    EXPECT_GT(found, all.size() * 100);
}

TEST_F(VerbsDbEquivalence, TheVerbListListsWhatTheListWithDistinctLists) {
    PlainConnection plain(path);
    bool close = false;
    for (bool sortByFrench : {true, false})
        for (const char* language : {"de", "es", "nl", "pt", "it", "fr", "en", "tr"}) {
            auto query = VerbQueries::verbList(sortByFrench, language);
            auto reference = VerbQueries::verbListWithDistinct(sortByFrench, language);
            ASSERT_EQ(plain.columns(query.sql), plain.columns(reference.sql));
            auto expected = plain.run(reference);
            auto actual =
                PlainConnection::runOnQueue(*queue, query, plain.columns(query.sql), close = !close);
            std::string label = std::string(language) + (sortByFrench ? "" : " sorted by language");
            EXPECT_EQ(actual.error, expected.error) << label;
            ASSERT_EQ(actual.rows.size(), expected.rows.size()) << label;
            EXPECT_TRUE(actual.rows == expected.rows) << label;
        }
}
