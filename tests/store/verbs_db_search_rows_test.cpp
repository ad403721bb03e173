// The app's connection tunes SQLite (a larger page cache, reading through a memory map) and
// keeps its prepared statements from one search to the next. None of that may change what a
// search finds: every search statement of the app, over the built verbs.db, gives exactly
// the rows, in the same order, that a plain SQLite connection with default settings gives.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "store/VerbQueries.h"
#include "support/PlainConnection.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::PlainConnection;
using Outcome = PlainConnection::Outcome;

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(VerbsDbSearchRows, TheAppsConnectionFindsWhatAPlainConnectionFinds) {
    auto packaged = kit::Bundle::main().pathForResource("verbs", "db");
    ASSERT_TRUE(packaged) << "verbs.db is missing from " << kit::Bundle::main().resourcePath();
    test::TemporaryFolder folder;
    std::string path = folder.file("verbs.db");
    std::filesystem::copy_file(*packaged, path);
    auto queue = kit::DatabaseQueue::create(path);
    ASSERT_TRUE(queue);
    PlainConnection plain(path);

    const std::vector<std::string> texts = {
        "man",
        "%",
        "_",
        "%%",
        "s'a",
        "s\xE2\x80\x99"
        "a",           // the typographic apostrophe, taken as "'"
        "aujourd'hui", // a quote inside the word
        "\xC3\xA9",    // é
        "\xC3\x89",    // É, which LIKE does not fold to é
        "MAN",
        "Gehen",
        "",
        "\"; DROP TABLE verb; --",
        repeated("a", 10000),
        repeated("\xC3\xA9", 10000),
    };
    struct Settings {
        bool sortByFrench, translation, fromStart, forms;
        std::string language;
    };
    // The forms join reads the whole forms index, through the map where the plain connection
    // reads with system calls; once is enough for it, as the patterns only change the LIKE.
    const std::vector<Settings> settings = {
        {true, false, true, false, "en"}, {true, false, false, false, "en"},
        {true, true, true, false, "de"},  {false, true, false, false, "de"},
        {true, true, false, false, "fr"}, {false, true, true, false, "pt"},
        {true, true, false, true, "en"},
    };
    bool close = false;
    for (const auto& s : settings) {
        for (const auto& text : texts) {
            auto query =
                VerbQueries::search({text, s.sortByFrench, s.translation, s.fromStart, s.forms, s.language});
            std::string label = "\"" + text.substr(0, 20) + "\" (" + std::to_string(text.size()) +
                                " bytes), " + s.language + (s.translation ? " translation" : "") +
                                (s.fromStart ? " from start" : " anywhere") + (s.forms ? " forms" : "") +
                                (s.sortByFrench ? "" : " sorted by language");
            Outcome expected = plain.run(query);
            // Alternately kept open and closed between searches, as the screens leave it.
            Outcome actual =
                PlainConnection::runOnQueue(*queue, query, plain.columns(query.sql), close = !close);
            EXPECT_EQ(actual.error, expected.error) << label;
            EXPECT_EQ(actual.rows.size(), expected.rows.size()) << label;
            EXPECT_TRUE(actual.rows == expected.rows) << label;
        }
    }
}
