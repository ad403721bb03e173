#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace kit::detail {

// The prepared statements of one connection, kept by their SQL text. An app runs the same
// few statements over and over (each list load, each keystroke of a search), and SQLite's
// parse and plan of a join costs as much as running it on a small table; a kept statement
// is only reset and bound again. SQLite re-prepares a kept statement by itself when the
// schema changes under it.
//
// A statement is leased to one user at a time: asking for a text whose statement is still
// leased (two result sets of one query open together) gives a statement of its own, which
// is finalised when given back.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement with no bindings, ready to bind and step. Null with SQLite's result code in
    // `rc` when the text does not prepare, and null with SQLITE_OK for a text that holds no
    // statement (empty, or only a comment); neither is kept.
    sqlite3_stmt* lease(const std::string& sql, int& rc);
    // Reset (dropping its bindings and read locks) and kept for the next lease, or finalised
    // when it was not kept. Nothing for a null statement.
    void giveBack(sqlite3_stmt* statement);
    // Every leased statement given back at once, for a handle that closes under open result
    // sets.
    void giveBackAll();

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool leased = false;
        std::uint64_t lastUse = 0;
    };
    void evictOne();

    // Beyond this many texts the least recently used idle statement goes; the app has a few
    // dozen texts in all (the search has one per combination of its settings).
    static constexpr std::size_t capacity_ = 64;

    sqlite3* db_;
    using Texts = std::unordered_map<std::string, Entry>;
    Texts byText_;
    // The kept entries again, by statement (an unordered_map's elements never move).
    std::unordered_map<sqlite3_stmt*, Texts::value_type*> byStatement_;
    // Statements prepared for a second user of a leased text, finalised when given back.
    std::unordered_set<sqlite3_stmt*> extras_;
    std::uint64_t clock_ = 0;
};

// What a result set needs to give its statement back. A handle makes one for each period
// between opening and closing; the result sets hold it weakly.
struct StatementOwner {
    StatementCache* statements;
    // Told of a failed step of a result set, so that a damaged file is reported as for any
    // other statement.
    std::function<void(int code, const char* message)> stepFailed;
};

} // namespace kit::detail
