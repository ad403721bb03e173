#include "kit/data/detail/StatementCache.h"

#include <sqlite3.h>

namespace kit::detail {

StatementCache::~StatementCache() {
    for (auto& [text, entry] : byText_)
        sqlite3_finalize(entry.statement);
    for (sqlite3_stmt* statement : extras_)
        sqlite3_finalize(statement);
}

sqlite3_stmt* StatementCache::lease(const std::string& sql, int& rc) {
    rc = SQLITE_OK;
    auto found = byText_.find(sql);
    bool keep = found == byText_.end();
    if (!keep && !found->second.leased) {
        found->second.leased = true;
        found->second.lastUse = ++clock_;
        return found->second.statement;
    }
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement lives long, so it does not take
    // the connection's small lookaside memory meant for short-lived ones.
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                            keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (rc != SQLITE_OK || !statement)
        return nullptr;
    if (!keep) {
        extras_.insert(statement);
        return statement;
    }
    if (byText_.size() >= capacity_)
        evictOne();
    auto [slot, inserted] = byText_.emplace(sql, Entry{statement, true, ++clock_});
    byStatement_.emplace(statement, &*slot);
    return statement;
}

void StatementCache::giveBack(sqlite3_stmt* statement) {
    if (!statement)
        return;
    if (extras_.erase(statement)) {
        sqlite3_finalize(statement);
        return;
    }
    auto found = byStatement_.find(statement);
    if (found == byStatement_.end())
        return;
    // Resetting releases the read lock a half-read query holds; the bindings go too, so a
    // long bound text is not kept alive.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    found->second->second.leased = false;
}

void StatementCache::giveBackAll() {
    while (!extras_.empty())
        giveBack(*extras_.begin());
    for (auto& [text, entry] : byText_)
        if (entry.leased)
            giveBack(entry.statement);
}

void StatementCache::evictOne() {
    Texts::iterator oldest = byText_.end();
    for (auto it = byText_.begin(); it != byText_.end(); ++it)
        if (!it->second.leased && (oldest == byText_.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    // All of them leased: the new one is kept as well, beyond the capacity, until some go.
    if (oldest == byText_.end())
        return;
    byStatement_.erase(oldest->second.statement);
    sqlite3_finalize(oldest->second.statement);
    byText_.erase(oldest);
}

} // namespace kit::detail
