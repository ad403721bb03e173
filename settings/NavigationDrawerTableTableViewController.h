#pragma once

#include "kit/controllers/TableViewController.h"
#include "settings/HomeViewControllerDelegate.h"

#include <memory>

namespace kit {
class GradientLayer;
}

// The side drawer: the app's image and title over a colour gradient, and four rows (settings,
// more apps, contact support, privacy policy). A chosen row closes the drawer; once it has
// closed, the delegate acts on the choice.
class NavigationDrawerTableTableViewController : public kit::TableViewController {
public:
    // Held strongly until the drawer goes, so that a choice reaches it after the closing.
    std::shared_ptr<HomeViewControllerDelegate> delegate;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    int numberOfRows(kit::TableView&, int) override { return 4; }
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& indexPath) override;
    void didSelectRow(kit::TableView& table, const kit::IndexPath& indexPath) override;

private:
    std::shared_ptr<kit::GradientLayer> gradient_;
};
