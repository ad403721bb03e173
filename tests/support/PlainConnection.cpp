/*
 * Runs a statement two ways, directly through the sqlite3 C API and through the app's
 * DatabaseQueue, and puts each result into an Outcome so that a test can compare the two with ==.
 * The queue side reads by column name, so the names come from columns() first, in the statement's
 * own order, or the rows would not line up. Failures of SQLite on either side end up as error text
 * beside the rows read so far.
 */
#include "support/PlainConnection.h"

#include "kit/data/DatabaseQueue.h"

#include <sqlite3.h>

namespace test {

PlainConnection::PlainConnection(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
}

PlainConnection::~PlainConnection() {
    sqlite3_close(db_);
}

std::vector<std::string> PlainConnection::columns(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    std::vector<std::string> names;
    // A statement that failed to prepare is null and has no columns, so the answer is then an
    // empty list.
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        names.emplace_back(sqlite3_column_name(statement, c));
    sqlite3_finalize(statement);
    return names;
}

PlainConnection::Outcome PlainConnection::run(const VerbQueries::Statement& query) {
    Outcome outcome;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, query.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        outcome.error = sqlite3_errmsg(db_);
        return outcome;
    }
    for (std::size_t i = 0; i < query.arguments.size(); ++i) {
        // Arguments must be text: std::get throws for another type. SQLite numbers parameters from
        // 1, so argument 0 goes to parameter 1.
        const auto& text = std::get<std::string>(query.arguments[i]);
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row& row = outcome.rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // The text is fetched before its byte count, because fetching may convert the value
            // and the count must be that of the converted text. A null pointer means SQL NULL,
            // which keeps NULL apart from an empty string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            row.push_back(text ? std::optional<std::string>(std::string(
                                     text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))))
                               : std::nullopt);
        }
    }
    // The loop also stops on an error, whose message is read before the statement is finalized.
    if (rc != SQLITE_DONE)
        outcome.error = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return outcome;
}

PlainConnection::Outcome PlainConnection::runOnQueue(kit::DatabaseQueue& queue,
                                                     const VerbQueries::Statement& query,
                                                     const std::vector<std::string>& columns,
                                                     bool closeAfter) {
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
        // Reached after a caught error as well; by now the result set has gone out of scope with
        // the try block.
        if (closeAfter)
            db.close();
    });
    return outcome;
}

} // namespace test
