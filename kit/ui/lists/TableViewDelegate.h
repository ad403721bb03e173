#pragma once

#include "kit/foundation/IndexPath.h"

#include <memory>
#include <optional>

namespace kit {

class SwipeActionsConfiguration;
class TableView;
class TableViewCell;

// What a table view tells about user actions and asks about row layout; every method is optional.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(TableView&, const IndexPath&) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    // The cell no longer shows the row: it scrolled away, or the row was reloaded or deleted.
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void accessoryButtonTapped(TableView&, const IndexPath&) {}
    // Null: the row offers no swipe actions. Asked each time a swipe starts.
    virtual std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfiguration(TableView&,
                                                                                         const IndexPath&) {
        return nullptr;
    }
    // Unset: the table's rowHeight (and estimate) apply.
    virtual std::optional<double> heightForRow(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> estimatedHeightForRow(TableView&, const IndexPath&) { return std::nullopt; }
};

} // namespace kit
