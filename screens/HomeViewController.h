#pragma once

#include "kit/controllers/SearchController.h"
#include "kit/controllers/SearchResultsUpdating.h"
#include "kit/controllers/ViewController.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/TabBarDelegate.h"

#include <memory>

namespace kit {
class LayoutConstraint;
class TabBar;
class TabBarItem;
class View;
} // namespace kit

// The screen the user starts on: the tabs of verb lists under the search bar. For now it
// holds what the launch and the quick actions reach: the queue, the search controller and
// the tab opening on "TabOpenEvent".
class HomeViewController : public kit::ViewController,
                           public kit::TabBarDelegate,
                           public kit::SearchResultsUpdating,
                           public kit::SearchBarDelegate {
public:
    ~HomeViewController() override;

    kit::View* searchPlaceholderView = nullptr;
    kit::LayoutConstraint* searchPlaceholderViewHeightConstraint = nullptr;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::shared_ptr<kit::SearchController> searchController;
    kit::TabBar* tabBar = nullptr;
    kit::TabBarItem* listTabBarItem = nullptr;
    kit::TabBarItem* favouritesTabBarItem = nullptr;
    std::shared_ptr<kit::TabBarItem> historyTabBarItem;
    kit::View* contentView = nullptr;

    void viewDidLoad() override;
    void didSelectItem(kit::TabBar& tabBar, kit::TabBarItem& item) override;
    void updateSearchResults(kit::SearchController& searchController) override;
    void openTab(const kit::Notification& notification);

private:
    kit::NotificationCenter::Token tabOpenObserver_ = 0;
};
