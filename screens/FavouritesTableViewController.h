#pragma once

#include "screens/SavedVerbsTableViewController.h"

// The favourites tab: the verbs the user marked, in the order of the sort column; a swipe
// removes one. Reloads when another screen changes a favourite.
class FavouritesTableViewController : public SavedVerbsTableViewController {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void verbFavouriteToggled(const kit::Notification& notification);
    void loadFavourites();

    std::shared_ptr<kit::SwipeActionsConfiguration>
    trailingSwipeActionsConfiguration(kit::TableView& table, const kit::IndexPath& indexPath) override;
};
