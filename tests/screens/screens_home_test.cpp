// The home screen: its tabs and their screens, the tab events, the search bar's layout and the
// crash reporter's keys.
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "support/HomeScreen.h"

#include <gtest/gtest.h>

namespace {

using test::HomeScreen;

// Tags in the order of the bar. The history tab is the one tagged 2, as it is the one missing when
// the history setting is off.
std::vector<int> tabTags(HomeViewController& home) {
    std::vector<int> tags;
    for (auto& item : home.tabBar->items())
        tags.push_back(item->tag());
    return tags;
}

// Null unless exactly one child is in place. A tab change that left the previous screen behind
// would give two children, and the comparisons below would fail instead of picking one of them.
kit::ViewController* shownTab(HomeViewController& home) {
    return home.children().size() == 1 ? home.children().front().get() : nullptr;
}

// Checks the state straight after the launch, before any tab is tapped. The visible list must hold
// the same queue as the home screen and fill the content view.
TEST(HomeScreen, SetUpGivesTheQueueOnAndShowsTheListTab) {
    HomeScreen screen;
    auto& home = *screen.home();
    EXPECT_EQ(home.title(), kit::localizedString("verb.list.full"));
    EXPECT_EQ(home.searchController->searchBar()->placeholder(), kit::localizedString("search.placeholder"));
    EXPECT_EQ(home.searchController->searchBar()->accessibilityIdentifier(), "Search");
    EXPECT_EQ(home.searchPlaceholderView->accessibilityIdentifier(), "Search2");
    // The two placeholders start hidden, and the constraints that go with them start at zero, so
    // neither takes room from the tab's screen.
    EXPECT_TRUE(home.searchPlaceholderView->isHidden());
    EXPECT_EQ(home.searchPlaceholderViewHeightConstraint->constant(), 0);
    EXPECT_TRUE(home.bannerViewPlaceholder->isHidden());
    EXPECT_EQ(home.contentViewBottomConstraint->constant(), 0);
    EXPECT_EQ(home.navigationItem().searchController(), home.searchController.get());
    EXPECT_EQ(home.searchController->searchResultsController(), home.searchResultsController.get());
    EXPECT_EQ(home.searchResultsController->delegate, &home);
    EXPECT_EQ(home.searchResultsController->queue, home.queue);
    EXPECT_EQ(home.preferredContentSize, (kit::Size{320, 600})) << "a tablet";

    auto list = home.verbListTableViewController();
    EXPECT_EQ(shownTab(home), list.get());
    EXPECT_EQ(list->queue, home.queue);
    EXPECT_EQ(list->view()->frame(), home.contentView->bounds());
    EXPECT_EQ(list->view()->autoresizingMask(), 18u);
    // A field of the list screen, not a call, unlike isVisible() on the other controllers.
    EXPECT_TRUE(list->isVisible);
    EXPECT_EQ(home.tabBar->selectedItem(), home.listTabBarItem);
    EXPECT_EQ(tabTags(home), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(home.historyTabBarItem->title(), kit::localizedString("tabs.history"));

    // The last argument asks for the phone layout. There the home screen states no preferred size,
    // while the wide layout gave 320 by 600.
    HomeScreen phone(test::defaultFixtureVerbs(), "", true);
    EXPECT_EQ(phone.home()->preferredContentSize, (kit::Size{0, 0}));
}

// A tab's screen gets its queue once, on being made, and is reused afterwards. Changing the home
// screen's queue later does not reach screens that already exist.
TEST(HomeScreen, TabsShowOneScreenEachMadeOnFirstUseWithTheQueueOfThatMoment) {
    HomeScreen screen;
    auto& home = *screen.home();
    auto* bar = home.tabBar;
    auto queue = home.queue;
    // The queue is taken away before the favourites are first asked for, so the moment of the
    // hand-over shows: a screen made now holds null.
    home.queue = nullptr;
    bar->tap(*home.favouritesTabBarItem);
    auto favourites = home.favouritesTableViewController();
    EXPECT_EQ(shownTab(home), favourites.get());
    EXPECT_EQ(favourites->queue, nullptr) << "the queue the home screen held when it was made";
    home.queue = queue;
    // With the queue put back, a second tap returns the same screen, still holding null. Had the
    // tap made a new screen or handed the queue over again, one of the next two checks would fail.
    bar->tap(*home.favouritesTabBarItem);
    EXPECT_EQ(home.favouritesTableViewController(), favourites) << "the same screen is put back";
    EXPECT_EQ(favourites->queue, nullptr);
    EXPECT_EQ(favourites->view()->frame(), home.contentView->bounds());
    EXPECT_FALSE(home.verbListTableViewController()->isVisible);

    bar->tap(*home.historyTabBarItem);
    EXPECT_EQ(shownTab(home), home.historyTableViewController().get());
    // This item is not in the bar, so it cannot be tapped and is given to the handler directly.
    // The history, chosen just before, must stay.
    kit::TabBarItem stray("Stray", nullptr, 7);
    home.didSelectItem(*bar, stray);
    EXPECT_EQ(shownTab(home), home.historyTableViewController().get()) << "an unknown tag does nothing";
}

TEST(HomeScreen, TheHistorySettingDecidesTheTabsAndATabEventOpensOne) {
    HomeScreen screen;
    auto& home = *screen.home();
    auto& defaults = kit::UserDefaults::standard();
    auto& center = kit::NotificationCenter::defaultCenter();
    // Each stored value with the tags expected after it. False takes the history tab out, true
    // brings it back, and the text "no" counts as on because it is not a Bool.
    for (auto [value, tabs] : std::vector<std::pair<kit::Value, std::vector<int>>>{
             {kit::Value(false), {0, 1}}, {kit::Value(true), {0, 1, 2}}, {kit::Value("no"), {0, 1, 2}}}) {
        // Starting from another tab makes the return to the list visible. Without it, that check
        // would pass even if the notification changed nothing.
        home.showFavouritesTab();
        defaults.set("UseHistory", value);
        center.post("HistoryFeatureToggled");
        EXPECT_EQ(tabTags(home), tabs) << value;
        EXPECT_EQ(shownTab(home), home.verbListTableViewController().get());
        EXPECT_EQ(home.tabBar->selectedItem(), home.listTabBarItem);
    }

    defaults.setBool("UseHistory", false);
    center.post("HistoryFeatureToggled");
    // The information is passed on as an optional, so a post with none at all can be told from one
    // with an empty map.
    auto open = [&](std::optional<kit::UserInfo> info) { center.post("TabOpenEvent", {}, std::move(info)); };
    // The bar no longer has a history item, yet the event still brings up the history screen, and
    // the bar keeps its two items.
    open(kit::UserInfo{{"SelectedTab", std::string("History")}});
    EXPECT_EQ(shownTab(home), home.historyTableViewController().get()) << "also with the tab taken out";
    EXPECT_EQ(tabTags(home), (std::vector<int>{0, 1}));
    open(kit::UserInfo{{"SelectedTab", std::string("Favourites")}});
    EXPECT_EQ(shownTab(home), home.favouritesTableViewController().get());
    EXPECT_EQ(home.tabBar->selectedItem(), home.favouritesTabBarItem);
    // Nothing changes without a text under the key.
    open(std::nullopt);
    open(kit::UserInfo{});
    // A number under the right key is treated like a missing key: the favourites opened above stay
    // on show.
    open(kit::UserInfo{{"SelectedTab", 3}});
    EXPECT_EQ(shownTab(home), home.favouritesTableViewController().get());
    // Any of these texts leads to the list. "history" is among them because the names are matched
    // with their capitals. The favourites are shown again in each round, or the list would already
    // be there from the round before.
    for (const char* other : {"List", "", "history"}) {
        home.showFavouritesTab();
        open(kit::UserInfo{{"SelectedTab", std::string(other)}});
        EXPECT_EQ(shownTab(home), home.verbListTableViewController().get()) << other;
    }
}

// The method that fills the keys is called directly here, in place of showing the screen again. It
// reads the settings anew on each call, so each change below must turn up after the next one.
TEST(HomeScreen, CrashReportKeysAreReadEachTimeTheScreenIsAboutToShow) {
    HomeScreen screen;
    auto& home = *screen.home();
    auto& defaults = kit::UserDefaults::standard();
    auto& reporter = kit::CrashReporter::shared();
    // Fetches the values again at each use, so no check reads a copy taken before an update.
    auto keys = [&] { return reporter.customValues(); };
    // The first run's values, as the launch wrote them.
    EXPECT_EQ(keys().at("IncludeEnglish"), kit::Value(true));
    EXPECT_EQ(keys().at("SearchFromStart"), kit::Value(true));
    EXPECT_EQ(keys().at("ShowTranslated"), kit::Value(false));
    EXPECT_EQ(keys().at("SortByLang"), kit::Value(true));
    EXPECT_EQ(keys().at("TranslationLanguage"), kit::Value(""));

    // Each setting is put into a different state: another text, absent, of the wrong type, and a
    // plain new value. ShowTranslated was false at launch, so its later true can come just from
    // the missing entry.
    defaults.setString("SearchFrom", "W");
    defaults.removeObjectForKey("ShowTranslated");
    defaults.setString("SortByLang", "yes");
    defaults.setString("translation_language", "nl");
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"fr-CA", "en"});
    home.updateCrashReportKeys();
    EXPECT_EQ(keys().at("SearchFromStart"), kit::Value(false));
    EXPECT_EQ(keys().at("ShowTranslated"), kit::Value(true)) << "absent reads as on";
    EXPECT_EQ(keys().at("SortByLang"), kit::Value(true)) << "not a Bool reads as on";
    EXPECT_EQ(keys().at("TranslationLanguage"), kit::Value("nl"));
    EXPECT_EQ(keys().at("Locale"), kit::Value("fr-CA"));
    // An empty list means a system without a preferred language, and the key then keeps "fr-CA".
    // Passing nullopt at the end is different: it removes the override, which would otherwise stay
    // for later tests.
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{});
    home.updateCrashReportKeys();
    EXPECT_EQ(keys().at("Locale"), kit::Value("fr-CA")) << "no language: the key is left as it was";
    kit::Locale::setPreferredLanguagesForTesting(std::nullopt);
}

TEST(HomeScreen, TheSearchBarTakesThePlaceholdersWidth) {
    HomeScreen screen;
    auto& home = *screen.home();
    auto* bar = home.searchController->searchBar();
    // Placeholder frames with the bar size each should give. The width is taken over as it is; a
    // placeholder without height gives a bar 44 high, and one 60 high gives 60. The second case
    // must stay last, as its width of 300 is what the check after the loop builds on.
    for (auto [placeholder, expected] : std::vector<std::pair<kit::Rect, kit::Size>>{
             {{0, 0, 375, 0}, {375, 44}}, {{0, 0, 300, 60}, {300, 60}}}) {
        home.searchPlaceholderView->setFrame(placeholder);
        home.viewDidLayoutSubviews();
        EXPECT_EQ(bar->frame().size, expected);
        EXPECT_EQ(bar->frame().x(), 0);
    }
    // Equal widths: the bar is left as it is.
    bar->setFrame({0, bar->frame().y(), 300, 50});
    home.viewDidLayoutSubviews();
    EXPECT_EQ(bar->frame().height(), 50);
}

} // namespace
