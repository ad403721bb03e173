#pragma once

#include "kit/controllers/SearchController.h"
#include "kit/controllers/SearchResultsUpdating.h"
#include "kit/controllers/ViewController.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/TabBarDelegate.h"
#include "screens/SearchResultsTableViewControllerDelegate.h"
#include "settings/HomeViewControllerDelegate.h"
#include "settings/OptionsTableViewControllerDelegate.h"
#include "store/Verb.h"

#include <memory>

namespace kit {
class LayoutConstraint;
class TabBar;
class TabBarItem;
class View;
} // namespace kit

class FavouritesTableViewController;
class HistoryTableViewController;
class SearchResultsTableViewController;
class SupportEmailSender;
class VerbListTableViewController;

// The screen the user starts on: one of three lists (verbs, favourites, history) chosen with
// the tab bar, under the search bar whose results lie over them.
class HomeViewController : public kit::ViewController,
                           public kit::TabBarDelegate,
                           public kit::SearchResultsUpdating,
                           public kit::SearchBarDelegate,
                           public SearchResultsTableViewControllerDelegate,
                           public OptionsTableViewControllerDelegate,
                           public HomeViewControllerDelegate {
public:
    ~HomeViewController() override;

    kit::View* searchPlaceholderView = nullptr;
    kit::LayoutConstraint* searchPlaceholderViewHeightConstraint = nullptr;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::shared_ptr<kit::SearchController> searchController;
    std::shared_ptr<SearchResultsTableViewController> searchResultsController;
    kit::View* bannerViewPlaceholder = nullptr;
    kit::LayoutConstraint* contentViewBottomConstraint = nullptr;
    kit::TabBar* tabBar = nullptr;
    kit::TabBarItem* listTabBarItem = nullptr;
    kit::TabBarItem* favouritesTabBarItem = nullptr;
    // Strong: it leaves the tab bar while the history is off.
    std::shared_ptr<kit::TabBarItem> historyTabBarItem;
    kit::View* contentView = nullptr;
    // The chosen search result, from its choice until the segue to it has been prepared.
    VerbPtr selectedSearchResult;
    // The sender of the latest support e-mail, kept while its composer is shown.
    std::shared_ptr<SupportEmailSender> supportEmailSender;

    // The tabs' screens, made from the storyboard on first use with the queue held then.
    std::shared_ptr<VerbListTableViewController> verbListTableViewController();
    std::shared_ptr<FavouritesTableViewController> favouritesTableViewController();
    std::shared_ptr<HistoryTableViewController> historyTableViewController();

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void didSelectItem(kit::TabBar& tabBar, kit::TabBarItem& item) override;
    void historyFeatureToggled(const kit::Notification& notification);
    void openTab(const kit::Notification& notification);
    void removeCurrentChild();
    void showListTab();
    void showFavouritesTab();
    void showHistoryTab();
    // The tab bar's items by the setting UseHistory, then the list tab.
    void configureTabs();
    void updateCrashReportKeys();

    // The search.
    void updateSearchResults(kit::SearchController& searchController) override;
    void searchResultSelected(const VerbPtr& verb) override;
    void prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) override;

    // The side drawer's requests, and the settings screen's closing.
    void showOptions() override;
    void showMoreApps() override;
    void contactSupport() override;
    void openPrivacyPolicy() override;
    void optionsDidClose(bool fieldsChanged) override;

private:
    // The segue preparation's branches for the side drawer and the settings screen.
    void prepareDrawer(kit::StoryboardSegue& segue);
    void prepareOptions(kit::StoryboardSegue& segue);
    void showTab(kit::TabBarItem* item, const std::shared_ptr<kit::ViewController>& screen);
    template <typename Screen>
    std::shared_ptr<Screen> tabScreen(std::shared_ptr<Screen>& slot, const char* identifier);

    std::shared_ptr<VerbListTableViewController> verbList_;
    std::shared_ptr<FavouritesTableViewController> favourites_;
    std::shared_ptr<HistoryTableViewController> history_;
    std::vector<kit::NotificationCenter::Token> observers_;
};
