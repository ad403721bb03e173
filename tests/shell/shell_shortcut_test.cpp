/*
 * Sends quick actions to a launched app and checks what the user would see: the navigation stack,
 * the focus of the search bar, the selected tab and the posted events. The helpers walk from the
 * window's split view to its first column and from there to the home screen, so the tests look at
 * live objects. Search takes focus after a delay, so its tests turn the main queue before they
 * check. The last test launches no app and puts the collapse rule's question straight to a
 * delegate.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "support/AppLaunch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using test::AppLaunch;

// Expects a split view at the root with a navigation controller as its first column. That column
// is there in the wide and the collapsed window alike, so the helper serves both.
kit::NavigationController* primary(AppLaunch& app) {
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    return dynamic_cast<kit::NavigationController*>(split->viewControllers().front().get());
}

// Takes the bottom of the stack, not the top, so the home screen is found even while a detail
// screen covers it.
HomeViewController* home(AppLaunch& app) {
    return dynamic_cast<HomeViewController*>(primary(app)->viewControllers().front().get());
}

bool searchFocused(AppLaunch& app) {
    return home(app)->searchController->searchBar()->isFirstResponder();
}

// Runs a quick action in the running app; answers what the completion handler got.
std::optional<bool> perform(AppLaunch& app, const std::string& type) {
    // Stays empty unless the handler runs before the call returns. An empty optional is not equal
    // to true, so comparing with true also proves that the answer came synchronously.
    std::optional<bool> result;
    app.delegate->performActionForShortcutItem(kit::Application::shared(), {type, ""},
                                               [&](bool handled) { result = handled; });
    return result;
}

TEST(QuickActions, SearchOnANarrowWindowPopsToHomeThenFocusesAfterTheDelay) {
    AppLaunch app(true);
    auto* nav = primary(app);
    // The push is not animated, and the stack is checked right after it: home plus detail makes 2.
    nav->pushViewController(
        home(app)->storyboard()->instantiateViewController("VerbDetailTableViewController"), false);
    ASSERT_EQ(nav->viewControllers().size(), 2u);

    EXPECT_EQ(perform(app, "com.quorvan.shortcut.search"), true);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "popped at once, without animation";
    EXPECT_TRUE(home(app)->isVisible());
    EXPECT_FALSE(searchFocused(app));
    // Half of the 0.1 s delay, so focus at this point would mean the delay was skipped.
    kit::MainQueue::runFor(0.05);
    EXPECT_FALSE(searchFocused(app)) << "not before 0.1 s";
    EXPECT_TRUE(test::runMainQueueUntil([&] { return searchFocused(app); }));
}

TEST(QuickActions, SearchWithTheHomeScreenOnTopOnlyFocuses) {
    AppLaunch app(true);
    // The stack already holds home alone, so there is nothing to pop and the count must stay 1.
    perform(app, "com.quorvan.shortcut.search");
    EXPECT_EQ(primary(app)->viewControllers().size(), 1u);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return searchFocused(app); }));
}

TEST(QuickActions, SearchInTheWideWindowFocusesTheFieldAndLeavesTheConjugationColumn) {
    AppLaunch app(false);
    auto* split = dynamic_cast<kit::SplitViewController*>(app.delegate->window->rootViewController());
    ASSERT_FALSE(split->isCollapsed());
    // Remembered from before the action, so the comparison by address below shows that the second
    // column was not replaced by another controller.
    auto* secondary = split->viewControllers().back().get();
    EXPECT_EQ(perform(app, "com.quorvan.shortcut.search"), true);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return searchFocused(app); }));
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(split->viewControllers().back().get(), secondary);
    EXPECT_EQ(primary(app)->viewControllers().size(), 1u);
}

TEST(QuickActions, TabActionsPostTabOpenEventAndTheHomeScreenOpensTheTab) {
    AppLaunch app(false);
    std::vector<std::string> posted;
    auto token =
        kit::NotificationCenter::defaultCenter().addObserver("TabOpenEvent", [&](const kit::Notification& n) {
            // A failed ASSERT leaves only this lambda, not the test. The type is then missing from
            // `posted`, and the comparison further down fails as well.
            ASSERT_FALSE(n.object.has_value());
            auto* tab = n.info<std::string>("SelectedTab");
            // An event without the entry is recorded as "?", so it shows up in the comparison
            // instead of vanishing.
            posted.push_back(tab ? *tab : "?");
        });
    auto* bar = home(app)->tabBar;
    // The queue is not turned between an action and its check, so the tab must have changed by the
    // time the call returns.
    perform(app, "com.quorvan.shortcut.favourite");
    EXPECT_EQ(bar->selectedItem(), home(app)->favouritesTabBarItem);
    perform(app, "com.quorvan.shortcut.history");
    EXPECT_EQ(bar->selectedItem(), home(app)->historyTabBarItem.get());
    perform(app, "com.quorvan.shortcut.list");
    EXPECT_EQ(bar->selectedItem(), home(app)->listTabBarItem);
    EXPECT_EQ(posted, (std::vector<std::string>{"Favourites", "History", "List"}));

    // An unknown type (or a near miss) does nothing, and the completion still gets true.
    posted.clear();
    // Differs from the real type only in its capital F, so types must match by exact case.
    EXPECT_EQ(perform(app, "com.quorvan.shortcut.Favourite"), true);
    EXPECT_EQ(perform(app, "com.example.other"), true);
    // Runs past the 0.1 s that a search waits, so a late effect would be noticed too.
    kit::MainQueue::runFor(0.15);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(bar->selectedItem(), home(app)->listTabBarItem);
    // The observer writes to locals of this test, so it must be gone before they are.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(QuickActions, ColdLaunchAppliesTheActionOnceTheHomeScreenExists) {
    AppLaunch favourites(false, AppLaunch::shortcut("com.quorvan.shortcut.favourite"));
    EXPECT_FALSE(favourites.answer);
    // The launch may return before the action is applied, hence the wait instead of an immediate
    // check.
    EXPECT_TRUE(test::runMainQueueUntil(
        [&] { return home(favourites)->tabBar->selectedItem() == home(favourites)->favouritesTabBarItem; }));

    AppLaunch search(true, AppLaunch::shortcut("com.quorvan.shortcut.search"));
    EXPECT_FALSE(search.answer);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return searchFocused(search); }));
}

TEST(CollapseRule, DropsOnlyAConjugationScreenWithoutAVerb) {
    AppDelegate delegate;
    kit::SplitViewController split;
    auto primaryScreen = std::make_shared<kit::NavigationController>(std::make_shared<HomeViewController>());
    auto ask = [&](kit::ViewController& secondary) {
        return delegate.collapseSecondary(split, secondary, *primaryScreen);
    };

    auto empty = std::make_shared<VerbDetailTableViewController>();
    kit::NavigationController emptyDetail(empty);
    EXPECT_TRUE(ask(emptyDetail));

    auto withVerb = std::make_shared<VerbDetailTableViewController>();
    // A Verb without any content is enough: the rule asks whether there is a verb, not what it
    // holds.
    withVerb->selectedVerb = std::make_shared<Verb>();
    kit::NavigationController verbDetail(withVerb);
    EXPECT_FALSE(ask(verbDetail));

    kit::NavigationController other(std::make_shared<kit::ViewController>());
    EXPECT_FALSE(ask(other));
    // A navigation controller with an empty stack has no top screen to look at, and the answer
    // must then be false.
    kit::NavigationController none;
    EXPECT_FALSE(ask(none));
    VerbDetailTableViewController bare;
    EXPECT_FALSE(ask(bare)) << "not inside a navigation controller";
}

} // namespace
