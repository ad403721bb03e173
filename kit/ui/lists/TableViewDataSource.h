#pragma once

#include "kit/foundation/IndexPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class TableView;
class TableViewCell;

// What a table view asks about its content. Only the row count and the cells must be given.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeader(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooter(TableView&, int) { return std::nullopt; }
    // Whether the row offers its swipe actions.
    virtual bool canEditRow(TableView&, const IndexPath&) { return true; }
    // Titles of the index down the right edge; none means no index.
    virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
    // The section that a tap on index title `index` jumps to.
    virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) { return index; }
};

} // namespace kit
