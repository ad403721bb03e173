#pragma once

#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "screens/InterstitialTableViewController.h"
#include "store/Verb.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The list tab: every verb in sections by the first letter of the sort column, with an index
// down the right edge; a swipe adds or removes a favourite.
class VerbListTableViewController : public InterstitialTableViewController {
public:
    ~VerbListTableViewController() override;

    std::shared_ptr<kit::DatabaseQueue> queue;
    // Index letter to the verbs of that letter, in the order the query gave them.
    std::map<std::string, std::vector<VerbPtr>> verbs;
    // The letters in code-point order (NFC): "" first, A to Z, then accented capitals.
    std::vector<std::string> keys;

    virtual void loadVerbs();
    virtual void configureCell(kit::TableViewCell& cell, const kit::IndexPath& indexPath);
    void verbFavouriteToggled(const kit::Notification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int numberOfSections(kit::TableView& table) override;
    int numberOfRows(kit::TableView& table, int section) override;
    std::optional<std::string> titleForHeader(kit::TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitles(kit::TableView& table) override;
    int sectionForSectionIndexTitle(kit::TableView& table, const std::string& title, int index) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell,
                         const kit::IndexPath& indexPath) override;
    void didEndDisplayingCell(kit::TableView& table, kit::TableViewCell& cell,
                              const kit::IndexPath& indexPath) override;
    bool canEditRow(kit::TableView& table, const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::SwipeActionsConfiguration>
    trailingSwipeActionsConfiguration(kit::TableView& table, const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;
    bool shouldPerformSegue(const std::string& identifier, const std::any& sender) override;
    void prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) override;

    // The verb of a row, or null when its letter has no entry.
    VerbPtr verbAt(const kit::IndexPath& indexPath) const;

private:
    // The swipe's work: the flag, its row, the favourite row, the notification.
    void toggleFavourite(const VerbPtr& verb, const kit::IndexPath& indexPath);
    kit::NotificationCenter::Token observer_ = 0;
};
