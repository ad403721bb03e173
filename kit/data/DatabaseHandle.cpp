#include "kit/data/DatabaseHandle.h"

#include <sqlite3.h>

namespace kit {

namespace {
// Connection settings for a read-mostly database that is opened once per launch.
void configureConnection(sqlite3* db) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA cache_size = -16000", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

sqlite3* openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    // Never create a missing file: a missing database means no queue.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // Opening is lazy in SQLite; reading the schema proves the file is a database.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    configureConnection(db);
    return db;
}
} // namespace

std::unique_ptr<DatabaseHandle> DatabaseHandle::open(const std::string& path) {
    sqlite3* db = openConnection(path);
    if (!db)
        return nullptr;
    return std::unique_ptr<DatabaseHandle>(new DatabaseHandle(path, db));
}

DatabaseHandle::DatabaseHandle(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

DatabaseHandle::~DatabaseHandle() {
    close();
}

void DatabaseHandle::close() {
    if (db_) {
        // Statements still open (result sets not closed by their users) are finalised here.
        while (sqlite3_stmt* statement = sqlite3_next_stmt(db_, nullptr))
            sqlite3_finalize(statement);
        sqlite3_close(db_);
        db_ = nullptr;
        connectionToken_ = std::make_shared<int>(0);
    }
}

bool DatabaseHandle::reopen() {
    if (db_)
        return true;
    db_ = openConnection(path_);
    return db_ != nullptr;
}

void DatabaseHandle::fail(const std::string& message, int code) {
    lastError_ = {message, code};
    throw DatabaseError(message, code);
}

void DatabaseHandle::fail() {
    fail(sqlite3_errmsg(db_), sqlite3_errcode(db_));
}

sqlite3_stmt* DatabaseHandle::prepare(const std::string& sql, const SqlArguments& arguments) {
    lastError_.reset();
    if (!db_)
        fail("The database is closed", SQLITE_MISUSE);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        fail();
    if (int expected = sqlite3_bind_parameter_count(statement);
        static_cast<int>(arguments.size()) != expected) {
        sqlite3_finalize(statement);
        fail("The statement expects " + std::to_string(expected) + " arguments, not " +
                 std::to_string(arguments.size()),
             SQLITE_RANGE);
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const SqlValue& value = arguments[i];
        if (std::holds_alternative<std::nullptr_t>(value))
            rc = sqlite3_bind_null(statement, index);
        else if (auto* n = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(statement, index, *n);
        else if (auto* d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(statement, index, *d);
        else {
            const auto& text = std::get<std::string>(value);
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(statement);
            fail(message, rc);
        }
    }
    return statement;
}

std::unique_ptr<ResultSet> DatabaseHandle::executeQuery(const std::string& sql,
                                                        const SqlArguments& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    return std::unique_ptr<ResultSet>(new ResultSet(statement, connectionToken_));
}

void DatabaseHandle::executeUpdate(const std::string& sql, const SqlArguments& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The error is read before finalising, which would reset it.
        std::string message = sqlite3_errmsg(db_);
        int code = sqlite3_errcode(db_);
        sqlite3_finalize(statement);
        fail(message, code);
    }
    sqlite3_finalize(statement);
}

std::string DatabaseHandle::lastErrorMessage() const {
    if (lastError_)
        return lastError_->first;
    if (!db_)
        return "The database is closed";
    return sqlite3_errmsg(db_);
}

int DatabaseHandle::lastErrorCode() const {
    if (lastError_)
        return lastError_->second;
    if (!db_)
        return SQLITE_MISUSE;
    return sqlite3_errcode(db_);
}

std::int64_t DatabaseHandle::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int DatabaseHandle::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

} // namespace kit
