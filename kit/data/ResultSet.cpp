/*
 * Walks a prepared SQLite statement row by row and reads its columns by name or position. The
 * constructor notes the column names, next moves to a row, and the readers take values from that
 * row. Stepping and reading first check that the owner is alive, since a closed handle may have
 * leased the statement to another query.
 */
#include "kit/data/ResultSet.h"

#include "kit/data/detail/StatementCache.h"

#include <sqlite3.h>

namespace kit {

ResultSet::ResultSet(sqlite3_stmt* statement, std::weak_ptr<detail::StatementOwner> owner)
    : statement_(statement), owner_(std::move(owner)) {
    int count = sqlite3_column_count(statement_);
    // Counts repeated names too: two columns both named id leave one entry in columns_, yet
    // positions 0 and 1 both stay readable.
    columnCount_ = static_cast<std::size_t>(count);
    columns_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = sqlite3_column_name(statement_, i);
        // The first column of a name wins, as a lookup by name would expect.
        bool seen = false;
        for (const auto& column : columns_)
            seen = seen || column.name == name;
        if (!seen)
            columns_.push_back({std::move(name), i});
    }
}

ResultSet::~ResultSet() {
    close();
}

// With the owner gone the handle has already taken the statement back, so only the pointer is
// dropped. A second close passes null, which giveBack ignores.
void ResultSet::close() {
    if (auto owner = owner_.lock())
        owner->statements->giveBack(statement_);
    statement_ = nullptr;
}

bool ResultSet::next() {
    if (!live())
        return false;
    askedInRow_ = 0;
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    error_ = rc != SQLITE_DONE;
    if (error_)
        if (auto owner = owner_.lock(); owner && owner->stepFailed)
            owner->stepFailed(rc, sqlite3_errmsg(sqlite3_db_handle(statement_)));
    return false;
}

int ResultSet::columnIndex(std::string_view name) const {
    if (!live())
        return -1;
    // Rows are read column after column in the same order each time: the column asked for
    // at this point of the row before is tried first.
    const std::size_t turn = askedInRow_++;
    // With columns id and title read as title, then id, the first row records 1, 0 in asked_ and
    // later rows match at once.
    if (turn < asked_.size() && columns_[asked_[turn]].name == name)
        return columns_[asked_[turn]].index;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) {
            // A missing name uses up a turn unrecorded, so later turns can lie past the end of
            // asked_ and are searched each time.
            if (turn < asked_.size())
                asked_[turn] = i;
            else if (turn == asked_.size())
                asked_.push_back(i);
            return columns_[i].index;
        }
    return -1;
}

int ResultSet::columnIndexForName(std::string_view name) const {
    for (const auto& column : columns_)
        if (column.name == name)
            return column.index;
    return -1;
}

bool ResultSet::inRange(int index) const {
    return live() && index >= 0 && std::size_t(index) < columnCount_;
}

std::int32_t ResultSet::intForColumnIndex(int index) const {
    return inRange(index) ? sqlite3_column_int(statement_, index) : 0;
}

std::string_view ResultSet::textForColumnIndex(int index) const {
    if (!inRange(index))
        return {};
    // The text call comes first because it may convert the value; the byte count is then that of
    // the converted text.
    const unsigned char* text = sqlite3_column_text(statement_, index);
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::int32_t ResultSet::intForColumn(std::string_view name) const {
    int i = columnIndex(name);
    return i < 0 ? 0 : sqlite3_column_int(statement_, i);
}

double ResultSet::doubleForColumn(std::string_view name) const {
    int i = columnIndex(name);
    return i < 0 ? 0 : sqlite3_column_double(statement_, i);
}

std::string ResultSet::stringForColumn(std::string_view name) const {
    return std::string(textForColumnIndex(columnIndex(name)));
}

bool ResultSet::columnIsNull(std::string_view name) const {
    int i = columnIndex(name);
    return i < 0 || sqlite3_column_type(statement_, i) == SQLITE_NULL;
}

} // namespace kit
