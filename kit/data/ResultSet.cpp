#include "kit/data/ResultSet.h"

#include "kit/data/detail/StatementCache.h"

#include <sqlite3.h>

namespace kit {

ResultSet::ResultSet(sqlite3_stmt* statement, std::weak_ptr<detail::StatementOwner> owner)
    : statement_(statement), owner_(std::move(owner)) {
    int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        // The first column of a name wins, as a lookup by name would expect.
        columns_.emplace(sqlite3_column_name(statement_, i), i);
    }
}

ResultSet::~ResultSet() {
    close();
}

void ResultSet::close() {
    if (auto owner = owner_.lock())
        owner->statements->giveBack(statement_);
    statement_ = nullptr;
}

bool ResultSet::next() {
    if (!live())
        return false;
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    error_ = rc != SQLITE_DONE;
    return false;
}

int ResultSet::columnIndex(const std::string& name) const {
    if (!live())
        return -1;
    auto it = columns_.find(name);
    return it == columns_.end() ? -1 : it->second;
}

std::int32_t ResultSet::intForColumn(const std::string& name) const {
    int i = columnIndex(name);
    return i < 0 ? 0 : sqlite3_column_int(statement_, i);
}

std::int64_t ResultSet::longForColumn(const std::string& name) const {
    int i = columnIndex(name);
    return i < 0 ? 0 : sqlite3_column_int64(statement_, i);
}

double ResultSet::doubleForColumn(const std::string& name) const {
    int i = columnIndex(name);
    return i < 0 ? 0 : sqlite3_column_double(statement_, i);
}

std::string ResultSet::stringForColumn(const std::string& name) const {
    int i = columnIndex(name);
    if (i < 0)
        return "";
    const unsigned char* text = sqlite3_column_text(statement_, i);
    if (!text)
        return "";
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, i)));
}

bool ResultSet::boolForColumn(const std::string& name) const {
    return intForColumn(name) != 0;
}

bool ResultSet::columnIsNull(const std::string& name) const {
    int i = columnIndex(name);
    return i < 0 || sqlite3_column_type(statement_, i) == SQLITE_NULL;
}

} // namespace kit
