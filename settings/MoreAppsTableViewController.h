#pragma once

#include "kit/controllers/TableViewController.h"
#include "settings/ProductList.h"

#include <optional>
#include <vector>

// The maker's other apps, each with its icon and name; a row opens the app's store page.
class MoreAppsTableViewController : public kit::TableViewController {
public:
    // The catalogue without the running app, set when the view loads.
    std::optional<std::vector<ProductList::Entry>> otherApps;

    void close();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfRows(kit::TableView&, int) override;
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;
};
