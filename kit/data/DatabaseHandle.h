#pragma once

#include "kit/data/ResultSet.h"

#include <cstdint>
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

// One open connection, lent by DatabaseQueue::withDatabase.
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
    std::int64_t lastInsertRowId() const;
    int changes() const;

    bool isOpen() const { return db_ != nullptr; }
    void close();
    bool reopen();

private:
    explicit DatabaseHandle(std::string path, sqlite3* db);
    struct sqlite3_stmt* prepare(const std::string& sql, const SqlArguments& arguments);
    [[noreturn]] void fail(const std::string& message, int code);
    [[noreturn]] void fail();

    std::string path_;
    sqlite3* db_;
    std::shared_ptr<int> connectionToken_ = std::make_shared<int>(0);
    // The error of the last failed statement, kept because finalising other statements
    // resets the connection's own error state.
    std::optional<std::pair<std::string, int>> lastError_;
};

} // namespace kit
