#pragma once

#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "screens/InterstitialTableViewController.h"
#include "store/Verb.h"
#include "store/VerbStore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class View;
}

// What the favourites and the history share: one section of the user's verbs, an empty-list
// view with its message, the row count that shows it, the guarded load and the removal by swipe.
class SavedVerbsTableViewController : public InterstitialTableViewController {
public:
    ~SavedVerbsTableViewController() override;

    std::shared_ptr<kit::DatabaseQueue> queue;
    std::vector<VerbPtr> verbs;
    bool isReloading = false;
    std::shared_ptr<kit::View> backgroundView;

    // The view shown while the list is empty: the message of `messageKey`, bold 18 points, in a
    // label 300 points wide centred in the table's background.
    void setupBackgroundView(const std::string& messageKey);

    int numberOfRows(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;
    bool shouldPerformSegue(const std::string& identifier, const std::any& sender) override;
    void prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) override;

protected:
    // The guarded load of the list that `read` reads: a load asked for while one runs returns
    // at once.
    void load(const std::function<VerbStore::Verbs(kit::DatabaseQueue&)>& read);
    // The destructive swipe action of a row that removes its verb: when tapped, the verb leaves
    // `verbs`, `beforeReport` runs, the action reports success (the table then deletes the row),
    // then `store` runs and answers whether the removal was stored. When it was not, the verb
    // goes back to its place and its row shows again; else the table reloads once the last row
    // is gone (for the empty-list view). Building it changes nothing.
    std::shared_ptr<kit::SwipeActionsConfiguration>
    removalAction(const kit::IndexPath& indexPath, const std::string& titleKey,
                  std::function<void(const VerbPtr&)> beforeReport,
                  std::function<bool(const VerbPtr&)> store);
    // Runs a removal; logs `failureLine` when it fails. False when nothing was removed (a
    // failure, or no database).
    bool remove(const std::function<VerbStore::Outcome(kit::DatabaseQueue&)>& removal,
                const std::string& failureLine);
    // The table, loading the view first (a load may come before the list was ever shown).
    kit::TableView& listTable();
    void observe(const std::string& name, kit::NotificationCenter::Handler handler);

private:
    std::vector<kit::NotificationCenter::Token> observers_;
};
