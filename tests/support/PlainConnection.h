#pragma once

#include "store/VerbQueries.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kit {
class DatabaseQueue;
}

namespace test {

// A connection to a database file through the sqlite3 C API with SQLite's default settings,
// read only: the reference the app's tuned connection and rewritten statements are held to.
class PlainConnection {
public:
    using Row = std::vector<std::optional<std::string>>;

    // Rows, each column as text (NULL kept apart), or the error text: where one way fails,
    // the other must fail alike.
    struct Outcome {
        std::vector<Row> rows;
        std::string error;
        bool operator==(const Outcome&) const = default;
    };

    explicit PlainConnection(const std::string& path);
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    // The statement's columns by name, for reading the app's result set the same way.
    std::vector<std::string> columns(const std::string& sql);
    // The statement with its text arguments bound, every row read.
    Outcome run(const VerbQueries::Statement& query);

    // The same through the app's queue and result set, reading `columns` by name; the lent
    // handle is closed afterwards when `closeAfter`, as the list screens leave it.
    static Outcome runOnQueue(kit::DatabaseQueue& queue, const VerbQueries::Statement& query,
                              const std::vector<std::string>& columns, bool closeAfter);

private:
    sqlite3* db_ = nullptr;
};

} // namespace test
