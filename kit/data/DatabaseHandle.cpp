#include "kit/data/DatabaseHandle.h"

#include "kit/data/detail/StatementCache.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

namespace kit {

namespace {
// Connection settings for a read-mostly database of some tens of megabytes that is opened
// once per launch and searched end to end.
void configureConnection(sqlite3* db) {
    sqlite3_busy_timeout(db, 2000);
    // 32 MiB, so that the largest index a full search walks stays cached from one search to
    // the next (SQLite's default of 2 MiB holds a tenth of it); pages are only taken as
    // they are read, so a small file costs no more than before.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // Reading through a mapping of the file spares a system call and a copy per page. The
    // pages stay the system's own file cache, shared and never dirty: SQLite still writes
    // with write(). The mapping assumes that nobody truncates the file under a running
    // reader: a database is replaced by renaming a new file over it.
    sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

// SQLite counts every allocation it makes, under a lock of the whole library, for statistics
// that nothing here reads; sorting thousands of rows makes tens of thousands of them. The
// setting only takes before SQLite's first use in the process, which is normally this one.
void configureLibrary() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

sqlite3* openConnection(const std::string& path) {
    configureLibrary();
    sqlite3* db = nullptr;
    // Never create a missing file: a missing database means no queue. A handle serves one
    // closure at a time, so SQLite need not lock the connection at each of its calls (two
    // per column read).
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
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

std::optional<DatabaseHandle::FileIdentity> DatabaseHandle::identityOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::unique_ptr<DatabaseHandle> DatabaseHandle::open(const std::string& path) {
    // The identity is taken before the open: should the file be replaced in between, the
    // next reopen sees a difference and opens again, which is only slower.
    auto file = identityOf(path);
    sqlite3* db = openConnection(path);
    if (!db)
        return nullptr;
    return std::unique_ptr<DatabaseHandle>(new DatabaseHandle(path, db, file));
}

DatabaseHandle::DatabaseHandle(std::string path, sqlite3* db, std::optional<FileIdentity> file)
    : path_(std::move(path)), file_(file) {
    attach(db);
}

DatabaseHandle::~DatabaseHandle() {
    close();
    endConnection();
}

void DatabaseHandle::attach(sqlite3* db) {
    db_ = db;
    statements_ = std::make_unique<detail::StatementCache>(db);
    connectionStateChanged_ = false;
    // Set after the handle's own settings, which a new connection always has.
    sqlite3_set_authorizer(db_, &DatabaseHandle::authorize, this);
    owner_ = makeOwner();
    open_ = true;
    lastError_.reset();
}

int DatabaseHandle::authorize(void* self, int action, const char* first, const char* second,
                              const char* database, const char* trigger) {
    (void)first;
    (void)database;
    (void)trigger;
    bool changesConnection = false;
    switch (action) {
    case SQLITE_PRAGMA:
        // Without a value or an argument a pragma only reads.
        changesConnection = second != nullptr;
        break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
        changesConnection = true;
        break;
    default:
        break;
    }
    if (changesConnection)
        static_cast<DatabaseHandle*>(self)->connectionStateChanged_ = true;
    // The handle only watches; it never refuses a statement.
    return SQLITE_OK;
}

void DatabaseHandle::endConnection() {
    if (!db_)
        return;
    owner_.reset();
    // Finalises every statement, those of result sets still open included.
    statements_.reset();
    sqlite3_close(db_);
    db_ = nullptr;
}

void DatabaseHandle::close() {
    if (!open_)
        return;
    open_ = false;
    lastError_.reset();
    // Result sets of this period read no further, as with a closed connection.
    owner_.reset();
    statements_->giveBackAll();
    // Closing a connection rolls back what it did not commit.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (connectionStateChanged_)
        endConnection();
}

bool DatabaseHandle::reopen() {
    if (open_)
        return true;
    if (db_) {
        auto file = identityOf(path_);
        if (file && file == file_) {
            owner_ = makeOwner();
            open_ = true;
            // sqlite3_exec starts by clearing the connection's error; with no text it runs
            // nothing else.
            sqlite3_exec(db_, "", nullptr, nullptr, nullptr);
            return true;
        }
        endConnection();
    }
    file_ = identityOf(path_);
    sqlite3* db = openConnection(path_);
    if (!db)
        return false;
    attach(db);
    return true;
}

std::shared_ptr<detail::StatementOwner> DatabaseHandle::makeOwner() {
    return std::make_shared<detail::StatementOwner>(detail::StatementOwner{
        statements_.get(), [this](int code, const char* message) { noteFailure(code, message); }});
}

void DatabaseHandle::setDamageObserver(std::function<void(const std::string& message)> observer) {
    damageObserver_ = std::move(observer);
}

void DatabaseHandle::noteFailure(int code, const std::string& message) const {
    int primary = code & 0xff;
    if (damageObserver_ && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
        damageObserver_(message);
}

void DatabaseHandle::fail(const std::string& message, int code) {
    lastError_ = {message, code};
    noteFailure(code, message);
    throw DatabaseError(message, code);
}

void DatabaseHandle::fail() {
    fail(sqlite3_errmsg(db_), sqlite3_errcode(db_));
}

sqlite3_stmt* DatabaseHandle::prepare(const std::string& sql, const SqlArguments& arguments) {
    lastError_.reset();
    if (!open_)
        fail("The database is closed", SQLITE_MISUSE);
    int rc = SQLITE_OK;
    sqlite3_stmt* statement = statements_->lease(sql, rc);
    if (rc != SQLITE_OK)
        fail();
    if (int expected = sqlite3_bind_parameter_count(statement);
        static_cast<int>(arguments.size()) != expected) {
        statements_->giveBack(statement);
        fail("The statement expects " + std::to_string(expected) + " arguments, not " +
                 std::to_string(arguments.size()),
             SQLITE_RANGE);
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        rc = SQLITE_OK;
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
            statements_->giveBack(statement);
            fail(message, rc);
        }
    }
    return statement;
}

std::unique_ptr<ResultSet> DatabaseHandle::executeQuery(const std::string& sql,
                                                        const SqlArguments& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    return std::unique_ptr<ResultSet>(new ResultSet(statement, owner_));
}

void DatabaseHandle::executeUpdate(const std::string& sql, const SqlArguments& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The error is read before the statement is reset, which would replace it.
        std::string message = sqlite3_errmsg(db_);
        int code = sqlite3_errcode(db_);
        statements_->giveBack(statement);
        fail(message, code);
    }
    statements_->giveBack(statement);
}

std::string DatabaseHandle::lastErrorMessage() const {
    if (lastError_)
        return lastError_->first;
    if (!open_)
        return "The database is closed";
    return sqlite3_errmsg(db_);
}

int DatabaseHandle::lastErrorCode() const {
    if (lastError_)
        return lastError_->second;
    if (!open_)
        return SQLITE_MISUSE;
    return sqlite3_errcode(db_);
}

} // namespace kit
