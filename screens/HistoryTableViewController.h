#pragma once

#include "screens/SavedVerbsTableViewController.h"

// The history tab: the verbs the user opened, the most recent first; a swipe removes one.
// Reloads whenever a verb is viewed, a favourite changes or the history is cleared.
class HistoryTableViewController : public SavedVerbsTableViewController {
public:
    void viewDidLoad() override;

    void verbViewed(const kit::Notification& notification);
    void verbFavouriteToggled(const kit::Notification& notification);
    void refreshHistory(const kit::Notification& notification);
    void loadHistory();

    std::shared_ptr<kit::SwipeActionsConfiguration>
    trailingSwipeActionsConfiguration(kit::TableView& table, const kit::IndexPath& indexPath) override;
};
