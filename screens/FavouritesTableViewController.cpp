/*
 * Lists the stored favourites and lets a swipe take one out. Loading goes through the base class's
 * load, at start and when a toggle notification comes from elsewhere. A removal posts that same
 * notification with this screen as sender, which is how verbFavouriteToggled tells it from outside
 * changes and skips the reload.
 */
#include "screens/FavouritesTableViewController.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/services/Analytics.h"
#include "store/ListSettings.h"

void FavouritesTableViewController::viewDidLoad() {
    SavedVerbsTableViewController::viewDidLoad();
    observe("VerbFavouriteToggled", [this](const kit::Notification& n) { verbFavouriteToggled(n); });
    setupBackgroundView("favourites.empty");
    loadFavourites();
}

void FavouritesTableViewController::viewDidAppear(bool animated) {
    SavedVerbsTableViewController::viewDidAppear(animated);
    kit::Analytics::logEvent("favourites_list");
    isVisible = true;
}

void FavouritesTableViewController::viewDidDisappear(bool animated) {
    SavedVerbsTableViewController::viewDidDisappear(animated);
    isVisible = false;
}

// The pointer form of any_cast gives null for a sender of another type instead of throwing, so
// those notifications fall through to the reload.
void FavouritesTableViewController::verbFavouriteToggled(const kit::Notification& notification) {
    // Its own removals (from any favourites screen) are already on screen.
    if (std::any_cast<FavouritesTableViewController*>(&notification.object))
        return;
    loadFavourites();
}

void FavouritesTableViewController::loadFavourites() {
    load([](kit::DatabaseQueue& database) {
        // Sort column and language are read inside the query function, so each load uses the
        // settings as they are when it runs.
        return VerbStore::favourites(database, ListSettings::sortByFrench(), ListSettings::language());
    });
}

std::shared_ptr<kit::SwipeActionsConfiguration>
FavouritesTableViewController::trailingSwipeActionsConfiguration(kit::TableView&,
                                                                 const kit::IndexPath& indexPath) {
    return removalAction(
        indexPath, "action.favourite.remove",
        [](const VerbPtr& verb) { verb->isFavourite = !verb->isFavourite; },
        [this](const VerbPtr& verb) {
            const bool removed = remove(
                [&verb](kit::DatabaseQueue& database) {
                    return VerbStore::removeFavourite(database, verb->id);
                },
                "An error occurred when removing the favourite: %@ (%d)");
            // Not stored: still a favourite, on this screen and for those that hear of it.
            if (!removed)
                verb->isFavourite = !verb->isFavourite;
            // Posted whether or not the removal was stored, and only after the flag has been put
            // back on failure, so observers read its final value.
            kit::NotificationCenter::defaultCenter().postFrom("VerbFavouriteToggled", this,
                                                              kit::UserInfo{{"verb", verb}});
            return removed;
        });
}
