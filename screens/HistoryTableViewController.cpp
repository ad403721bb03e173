/*
 * Shows the verb history and reads it again in full on three notifications. The handlers ignore
 * what the notification carries and all lead to loadHistory, so a new trigger needs only another
 * observer. A swipe removes a single entry through the base class's removalAction and remove.
 */
#include "screens/HistoryTableViewController.h"

void HistoryTableViewController::viewDidLoad() {
    SavedVerbsTableViewController::viewDidLoad();
    observe("VerbFavouriteToggled", [this](const kit::Notification& n) { verbFavouriteToggled(n); });
    observe("VerbViewed", [this](const kit::Notification& n) { verbViewed(n); });
    observe("RefreshHistory", [this](const kit::Notification& n) { refreshHistory(n); });
    setupBackgroundView("history.empty");
    loadHistory();
}

void HistoryTableViewController::verbViewed(const kit::Notification&) {
    loadHistory();
}

void HistoryTableViewController::verbFavouriteToggled(const kit::Notification&) {
    loadHistory();
}

void HistoryTableViewController::refreshHistory(const kit::Notification&) {
    loadHistory();
}

void HistoryTableViewController::loadHistory() {
    load([](kit::DatabaseQueue& database) { return VerbStore::history(database); });
}

std::shared_ptr<kit::SwipeActionsConfiguration>
HistoryTableViewController::trailingSwipeActionsConfiguration(kit::TableView&,
                                                              const kit::IndexPath& indexPath) {
    // The verb's favourite flag is not touched, and no other screen shows the history.
    return removalAction(indexPath, "action.remove", nullptr, [this](const VerbPtr& verb) {
        // The query function borrows `verb` by reference, so it has to run before remove returns.
        // The result is passed on as the outcome of the action, and nothing is posted.
        return remove(
            [&verb](kit::DatabaseQueue& database) {
                return VerbStore::removeFromHistory(database, verb->id);
            },
            "An error occurred when removing the item from history: %@ (%d)");
    });
}
