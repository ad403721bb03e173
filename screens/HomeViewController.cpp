#include "screens/HomeViewController.h"

#include "kit/controllers/NavigationController.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"

HomeViewController::~HomeViewController() {
    if (tabOpenObserver_)
        kit::NotificationCenter::defaultCenter().removeObserver(tabOpenObserver_);
}

void HomeViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    tabOpenObserver_ = kit::NotificationCenter::defaultCenter().addObserver(
        "TabOpenEvent", [this](const kit::Notification& notification) { openTab(notification); });

    auto resultsNav = storyboard()->instantiateViewController("TableSearchResultsNavController");
    auto* nav = dynamic_cast<kit::NavigationController*>(resultsNav.get());
    auto results = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : resultsNav;
    searchController = std::make_shared<kit::SearchController>(results);
    searchController->setSearchResultsUpdater(this);
    searchController->searchBar()->setDelegate(this);
    definesPresentationContext = true;
    searchController->obscuresBackgroundDuringPresentation = false;
    navigationItem().setSearchController(searchController);
    navigationItem().setHidesSearchBarWhenScrolling(false);

    if (searchPlaceholderViewHeightConstraint)
        searchPlaceholderViewHeightConstraint->setConstant(0);
    if (searchPlaceholderView)
        searchPlaceholderView->setHidden(true);
    searchController->searchBar()->setTintColor(kit::Color::white());
    searchController->searchBar()->setAccessibilityIdentifier("Search");
    searchController->searchBar()->setPlaceholder(kit::localizedString("search.placeholder"));
    setTitle(kit::localizedString("verb.list.full"));

    listTabBarItem->setTitle(kit::localizedString("tabs.list"));
    favouritesTabBarItem->setTitle(kit::localizedString("tabs.favourites"));
    historyTabBarItem->setTitle(kit::localizedString("tabs.history"));
    tabBar->setSelectedItem(listTabBarItem);
}

void HomeViewController::didSelectItem(kit::TabBar&, kit::TabBarItem&) {}

void HomeViewController::updateSearchResults(kit::SearchController&) {}

void HomeViewController::openTab(const kit::Notification& notification) {
    auto* tab = notification.info<std::string>("SelectedTab");
    if (!tab)
        return;
    if (*tab == "History")
        tabBar->setSelectedItem(historyTabBarItem.get());
    else if (*tab == "Favourites")
        tabBar->setSelectedItem(favouritesTabBarItem);
    else
        tabBar->setSelectedItem(listTabBarItem);
}
