// The app's connection tunes SQLite (a larger page cache, reading through a memory map) and
// keeps its prepared statements from one search to the next. None of that may change what a
// search finds: every search statement of the app, over the built verbs.db, gives exactly
// the rows, in the same order, that a plain SQLite connection with default settings gives.
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "store/VerbQueries.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::optional<std::string>>;

// Rows or the error text: both connections must fail alike where one fails.
struct Outcome {
    std::vector<Row> rows;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

std::vector<std::string> columnNames(sqlite3_stmt* statement) {
    std::vector<std::string> names;
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        names.emplace_back(sqlite3_column_name(statement, c));
    return names;
}

class PlainConnection {
public:
    explicit PlainConnection(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~PlainConnection() { sqlite3_close(db_); }

    // The statement's columns by name, for reading the app's result set the same way.
    std::vector<std::string> columns(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        auto names = columnNames(statement);
        sqlite3_finalize(statement);
        return names;
    }

    Outcome run(const VerbQueries::Statement& query) {
        Outcome outcome;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, query.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            outcome.error = sqlite3_errmsg(db_);
            return outcome;
        }
        for (std::size_t i = 0; i < query.arguments.size(); ++i) {
            const auto& text = std::get<std::string>(query.arguments[i]);
            sqlite3_bind_text(statement, static_cast<int>(i) + 1, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            Row& row = outcome.rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.push_back(text ? std::optional<std::string>(std::string(
                                         text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))))
                                   : std::nullopt);
            }
        }
        if (rc != SQLITE_DONE)
            outcome.error = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return outcome;
    }

private:
    sqlite3* db_ = nullptr;
};

Outcome runOnQueue(kit::DatabaseQueue& queue, const VerbQueries::Statement& query,
                   const std::vector<std::string>& columns, bool closeAfter) {
    Outcome outcome;
    queue.withDatabase([&](kit::DatabaseHandle& db) {
        try {
            auto rs = db.executeQuery(query.sql, query.arguments);
            while (rs->next()) {
                Row& row = outcome.rows.emplace_back();
                for (const auto& column : columns)
                    row.push_back(rs->columnIsNull(column)
                                      ? std::nullopt
                                      : std::optional<std::string>(rs->stringForColumn(column)));
            }
            if (rs->hadError())
                outcome.error = db.lastErrorMessage();
            rs->close();
        } catch (const kit::DatabaseError& error) {
            outcome.error = error.what();
        }
        if (closeAfter)
            db.close();
    });
    return outcome;
}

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
            Outcome actual = runOnQueue(*queue, query, plain.columns(query.sql), close = !close);
            EXPECT_EQ(actual.error, expected.error) << label;
            EXPECT_EQ(actual.rows.size(), expected.rows.size()) << label;
            EXPECT_TRUE(actual.rows == expected.rows) << label;
        }
    }
}
