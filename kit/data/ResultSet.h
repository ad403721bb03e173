#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace kit {

class DatabaseHandle;
namespace detail {
struct StatementOwner;
}

// The rows of one query, stepped one by one; columns are read by name. A NULL reads
// as 0, 0.0, "" or false. Closed by `close`, when destroyed, or when its handle closes.
class ResultSet {
public:
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Steps to the next row; false at the end (or after an error, see `hadError`).
    bool next();
    bool hadError() const { return error_; }

    // A column that is not in the statement reads as NULL. Reading the same columns in the
    // same order in every row costs one comparison of names per read.
    std::int32_t intForColumn(std::string_view name) const;
    double doubleForColumn(std::string_view name) const;
    std::string stringForColumn(std::string_view name) const;
    bool columnIsNull(std::string_view name) const;

    // For many rows read alike: the position of a column, found once by name (-1 when the
    // statement has none), then read by position in each row. A position out of range reads
    // as NULL.
    int columnIndexForName(std::string_view name) const;
    std::int32_t intForColumnIndex(int index) const;
    bool boolForColumnIndex(int index) const { return intForColumnIndex(index) != 0; }
    // The text as SQLite holds it for this row, valid until the next step or the close: copied
    // once by whoever keeps it, with no string in between. "" for NULL.
    std::string_view textForColumnIndex(int index) const;

    void close();

private:
    friend class DatabaseHandle;
    ResultSet(sqlite3_stmt* statement, std::weak_ptr<detail::StatementOwner> owner);
    int columnIndex(std::string_view name) const;

    bool live() const { return statement_ && !owner_.expired(); }
    bool inRange(int index) const;

    // Leased from the handle's statements and given back by `close`.
    sqlite3_stmt* statement_;
    // Expires when the handle closes, which takes back every statement it leased: the
    // statement may then serve another query and is never touched here again.
    std::weak_ptr<detail::StatementOwner> owner_;
    struct Column {
        std::string name;
        int index;
    };
    // In the statement's order; a handful, searched in turn (see columnIndex).
    std::vector<Column> columns_;
    std::size_t columnCount_ = 0;
    // The columns the current row has been asked for so far, in the order asked, as positions
    // in columns_; the same order is expected for the next row.
    mutable std::vector<std::size_t> asked_;
    mutable std::size_t askedInRow_ = 0;
    bool error_ = false;
};

} // namespace kit
