#pragma once

#include "kit/data/ResultSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace kit {

// A `?` argument: integer, double, text or null.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlArguments = std::vector<SqlValue>;

// Thrown when a statement fails to prepare, bind or run.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

namespace detail {
class StatementCache;
struct StatementOwner;
} // namespace detail

// One connection, lent by DatabaseQueue::withDatabase; used by one thread at a time.
//
// `close` ends the handle's use: its open result sets are finished (they read no further
// rows), a transaction left open is rolled back, every statement fails until `reopen`, and
// after `reopen` the handle is as a newly opened one: no result set, no error, and the file
// that the path names now.
//
// Underneath, the SQLite connection and its prepared statements stay alive across such a
// close: opening a connection reads and parses the schema, and preparing a join plans it,
// which costs more than the small queries a screen runs between two closes. What a real
// close would reset is reset by hand, and what cannot be reset cheaply ends the connection
// for real at the close:
// - a statement that changed the connection's own state (a PRAGMA with a value or an
//   argument, ATTACH or DETACH, a temporary table, index, view or trigger, a virtual table),
//   which SQLite's authoriser reports while the statement is prepared;
// - a path that no longer names the file the connection has open (the file was replaced
//   or deleted), seen at `reopen`.
class DatabaseHandle {
public:
    static std::unique_ptr<DatabaseHandle> open(const std::string& path);
    ~DatabaseHandle();
    DatabaseHandle(const DatabaseHandle&) = delete;
    DatabaseHandle& operator=(const DatabaseHandle&) = delete;

    // Each throws DatabaseError on failure; the last error stays readable.
    std::unique_ptr<ResultSet> executeQuery(const std::string& sql, const SqlArguments& arguments = {});
    void executeUpdate(const std::string& sql, const SqlArguments& arguments = {});

    std::string lastErrorMessage() const;
    int lastErrorCode() const;

    bool isOpen() const { return open_; }
    void close();

private:
    // True when the handle is open afterwards; false when the file could not be opened again.
    bool reopen();
    // Called with SQLite's message whenever a statement finds the file damaged ("database disk
    // image is malformed" or "file is not a database"), whether it fails to prepare, to run
    // or while its rows are stepped, so that the owner can have the file repaired.
    void setDamageObserver(std::function<void(const std::string& message)> observer);
    friend class DatabaseQueue;

    // The identity of a file on its device; equal identities name the same file.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identityOf(const std::string& path);
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    DatabaseHandle(std::string path, sqlite3* db, std::optional<FileIdentity> file);
    void attach(sqlite3* db);
    void endConnection();
    struct sqlite3_stmt* prepare(const std::string& sql, const SqlArguments& arguments);
    [[noreturn]] void fail(const std::string& message, int code);
    [[noreturn]] void fail();
    void noteFailure(int code, const std::string& message) const;
    std::shared_ptr<detail::StatementOwner> makeOwner();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::optional<FileIdentity> file_;
    std::unique_ptr<detail::StatementCache> statements_;
    // Held weakly by the result sets of this open period; a close replaces it, so a result
    // set from before never touches a statement leased to someone since.
    std::shared_ptr<detail::StatementOwner> owner_;
    bool open_ = false;
    // Set by the authoriser: the connection now differs from a newly opened one.
    bool connectionStateChanged_ = false;
    // The error of the last failed statement, kept because resetting other statements
    // resets the connection's own error state.
    std::optional<std::pair<std::string, int>> lastError_;
    std::function<void(const std::string&)> damageObserver_;
};

} // namespace kit
