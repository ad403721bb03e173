#pragma once

#include "kit/controllers/TableViewController.h"
#include "kit/data/DatabaseQueue.h"
#include "screens/SearchResultsTableViewControllerDelegate.h"
#include "store/Verb.h"

#include <memory>
#include <string>
#include <vector>

// The verbs that match the search text, refilled at every change of the text by one statement
// with the text bound; a chosen row goes to the delegate.
class SearchResultsTableViewController : public kit::TableViewController {
public:
    // Not owned: the home screen, which outlives this screen.
    SearchResultsTableViewControllerDelegate* delegate = nullptr;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::vector<VerbPtr> verbs;

    virtual void searchVerbs(const std::string& text);
    virtual void configureResultCell(kit::TableViewCell& cell, const kit::IndexPath& indexPath);

    int numberOfSections(kit::TableView& table) override;
    int numberOfRows(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;
};
