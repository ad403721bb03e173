#include "shell/QuickActions.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/SearchBar.h"
#include "screens/HomeViewController.h"
#include "shell/WindowLayout.h"

#include <string>

namespace {
const std::string kSearchShortcut = "com.quorvan.shortcut.search";
const std::string kFavouriteShortcut = "com.quorvan.shortcut.favourite";
const std::string kHistoryShortcut = "com.quorvan.shortcut.history";
const std::string kListShortcut = "com.quorvan.shortcut.list";

void openTab(const std::string& tab) {
    kit::NotificationCenter::defaultCenter().post("TabOpenEvent", {}, kit::UserInfo{{"SelectedTab", tab}});
}
} // namespace

bool QuickActions::homeScreenIsSetUp() const {
    auto* home = WindowLayout::primary(window_);
    return home && !home->viewControllers().empty() && home->viewControllers().front()->isViewSetUp();
}

void QuickActions::handle(const kit::ShortcutItem& item) {
    // At a cold launch the home screen has not set itself up yet (no "TabOpenEvent" observer,
    // no search controller) and the split view has not been laid out: the action is applied
    // once, on the main queue, right after the window has been shown.
    if (!homeScreenIsSetUp() && !deferred_) {
        deferred_ = true;
        std::weak_ptr<int> alive = lifetime_;
        kit::MainQueue::async([this, alive, item] {
            if (alive.lock())
                handle(item);
        });
        return;
    }
    deferred_ = false;
    if (item.type == kSearchShortcut)
        focusSearch();
    else if (item.type == kFavouriteShortcut)
        openTab("Favourites");
    else if (item.type == kHistoryShortcut)
        openTab("History");
    else if (item.type == kListShortcut)
        openTab("List");
}

void QuickActions::focusSearch() {
    if (!window_ || !window_->rootViewController())
        return;
    // Also in the wide window, where the field is always in sight: on a desktop a Search action
    // that does nothing reads as broken, so it focuses the field as the find key does.
    auto* split = WindowLayout::split(window_);
    if (!split || split->viewControllers().empty())
        return;
    auto* nav = WindowLayout::primary(window_);
    if (!nav || !nav->topViewController())
        return;
    if (!dynamic_cast<HomeViewController*>(nav->topViewController()))
        nav->popToRootViewController(false);
    auto held = std::static_pointer_cast<kit::NavigationController>(nav->shared_from_this());
    kit::MainQueue::asyncAfter(searchFocusDelay, [held] {
        auto* home = dynamic_cast<HomeViewController*>(held->topViewController());
        if (home && home->searchController)
            home->searchController->searchBar()->becomeFirstResponder();
    });
}
