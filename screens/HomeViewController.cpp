/*
 * Shows one of three list screens at a time inside a content view, under a tab bar and a search
 * field. Taps, notifications and setting changes all end in showTab, which swaps the single child;
 * the screens are made on first use and kept, so switching back finds the same object. The
 * database queue is handed on to each screen as it is made or opened, so it must be set before
 * viewDidLoad. A chosen search result waits in selectedSearchResult until the segue picks it up,
 * and closing the options reloads the lists.
 */
#include "screens/HomeViewController.h"

#include "kit/controllers/Application.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SceneLoader.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "kit/ui/KeyCommand.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/View.h"
#include "screens/FavouritesTableViewController.h"
#include "screens/HistoryTableViewController.h"
#include "screens/SearchResultsTableViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "screens/VerbListTableViewController.h"
#include "screens/VerbRows.h"
#include "settings/NavigationDrawerTableTableViewController.h"
#include "settings/OptionsTableViewController.h"
#include "settings/SupportEmailSender.h"
#include "store/SettingsKeys.h"

#include <algorithm>

namespace {
bool isPad() {
    return kit::Device::current().userInterfaceIdiom() == kit::Device::UserInterfaceIdiom::pad;
}
} // namespace

// The observers capture `this`, so they have to be gone from the notification centre before the
// object is.
HomeViewController::~HomeViewController() {
    for (auto token : observers_)
        kit::NotificationCenter::defaultCenter().removeObserver(token);
}

void HomeViewController::awakeFromNib() {
    kit::ViewController::awakeFromNib();
    if (isPad())
        preferredContentSize = {320, 600};
}

void HomeViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(
        "HistoryFeatureToggled", [this](const kit::Notification& n) { historyFeatureToggled(n); }));
    observers_.push_back(
        center.addObserver("TabOpenEvent", [this](const kit::Notification& n) { openTab(n); }));

    // The scene is a navigation controller around the results screen, and the search controller
    // gets the inner screen. The storyboard must hold exactly these types, since both cast results
    // are used at once.
    auto resultsNavigation = std::dynamic_pointer_cast<kit::NavigationController>(
        storyboard()->instantiateViewController("TableSearchResultsNavController"));
    searchResultsController = std::dynamic_pointer_cast<SearchResultsTableViewController>(
        resultsNavigation->viewControllers().front());
    // Results report a chosen verb back through this delegate, which leads to
    // searchResultSelected.
    searchResultsController->delegate = this;
    searchResultsController->queue = queue;

    searchController = std::make_shared<kit::SearchController>(searchResultsController);
    searchController->setSearchResultsUpdater(this);
    searchController->searchBar()->setDelegate(this);
    definesPresentationContext = true;
    searchController->obscuresBackgroundDuringPresentation = false;

    if (auto* navigation = navigationController())
        navigation->navigationBar().setPrefersLargeTitles(true);
    navigationItem().setLargeTitleDisplayMode(kit::NavigationItem::LargeTitleDisplayMode::automatic);
    navigationItem().setSearchController(searchController);
    if (auto* navigation = navigationController())
        navigation->navigationBar().setPrefersLargeTitles(false);
    navigationItem().setHidesSearchBarWhenScrolling(false);

    // The placeholder takes no height and is not seen, but its width still sets that of the search
    // bar in viewDidLayoutSubviews.
    searchPlaceholderViewHeightConstraint->setConstant(0);
    searchPlaceholderView->setHidden(true);

    searchController->searchBar()->setTintColor(kit::Color::white());
    // Only the light style gets a white text field; in other styles the appearance is left alone.
    if (traitCollection().userInterfaceStyle == kit::TraitCollection::UserInterfaceStyle::light)
        kit::SearchBar::textFieldAppearance(kit::TraitCollection::UserInterfaceStyle::light).backgroundColor =
            kit::Color::white();

    searchPlaceholderView->setAccessibilityIdentifier("Search2");
    searchController->searchBar()->setAccessibilityIdentifier("Search");

    setTitle(kit::localizedString("verb.list.full"));
    searchController->searchBar()->setPlaceholder(kit::localizedString("search.placeholder"));
    listTabBarItem->setTitle(kit::localizedString("tabs.list"));
    favouritesTabBarItem->setTitle(kit::localizedString("tabs.favourites"));
    historyTabBarItem->setTitle(kit::localizedString("tabs.history"));

    // The desktop's find key goes to the search field, wherever the focus is in the window.
    kit::KeyCommand(kit::KeyCommand::StandardKey::Find, [this] {
        searchController->searchBar()->becomeFirstResponder();
    }).addTo(*view());

    showListTab();
    configureTabs();
}

void HomeViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    updateCrashReportKeys();
    // With the banner's place hidden, a bottom constant of 0 keeps no gap for it.
    bannerViewPlaceholder->setHidden(true);
    contentViewBottomConstraint->setConstant(0);
}

void HomeViewController::viewDidLayoutSubviews() {
    kit::ViewController::viewDidLayoutSubviews();
    // A layout can come before viewDidLoad has made the search controller, and then there is
    // nothing to size.
    if (!searchController)
        return;
    // The navigation bar keeps the search bar in a row of its own: the frame is set within that
    // row, whose origin is the bar's (0, 0).
    auto* bar = searchController->searchBar();
    const kit::Rect placeholder = searchPlaceholderView->frame();
    // The frame is set only when the widths differ, so a layout pass that changes nothing does not
    // set it again. A placeholder of 320 by 0 gives a bar of 320 by 44, at the y it already had.
    if (bar->frame().width() != placeholder.width())
        bar->setFrame({0, bar->frame().y(), placeholder.width(), std::max(placeholder.height(), 44.0)});
}

// The slot is passed by reference, so the first call fills the member and later calls return the
// same screen. The queue is set here, before the caller can show the screen and make it load. The
// identifier must name a scene of type Screen, as the cast result is used at once.
template <typename Screen>
std::shared_ptr<Screen> HomeViewController::tabScreen(std::shared_ptr<Screen>& slot, const char* identifier) {
    if (!slot) {
        slot = std::dynamic_pointer_cast<Screen>(storyboard()->instantiateViewController(identifier));
        slot->queue = queue;
    }
    return slot;
}

std::shared_ptr<VerbListTableViewController> HomeViewController::verbListTableViewController() {
    return tabScreen(verbList_, "VerbListTableViewController");
}

std::shared_ptr<FavouritesTableViewController> HomeViewController::favouritesTableViewController() {
    return tabScreen(favourites_, "FavouritesTableViewController");
}

std::shared_ptr<HistoryTableViewController> HomeViewController::historyTableViewController() {
    return tabScreen(history_, "HistoryTableViewController");
}

// Relies on the items' tags in the storyboard being 0, 1 and 2 for list, favourites and history;
// another tag changes nothing.
void HomeViewController::didSelectItem(kit::TabBar&, kit::TabBarItem& item) {
    switch (item.tag()) {
    case 0:
        showListTab();
        break;
    case 1:
        showFavouritesTab();
        break;
    case 2:
        showHistoryTab();
        break;
    default:
        break;
    }
}

// Besides adding or removing the history item, this takes the user back to the list tab, whichever
// tab was showing.
void HomeViewController::historyFeatureToggled(const kit::Notification&) {
    configureTabs();
}

// A notification without a "SelectedTab" string is ignored, while a name other than "History" or
// "Favourites" opens the list.
void HomeViewController::openTab(const kit::Notification& notification) {
    auto* tab = notification.info<std::string>("SelectedTab");
    if (!tab)
        return;
    if (*tab == "History")
        showHistoryTab();
    else if (*tab == "Favourites")
        showFavouritesTab();
    else
        showListTab();
}

// Looks at the first child only, which is enough because showTab removes the old child before it
// adds the next. The order matters: the child is told it is leaving, then its view goes, then the
// parent link. The tab slots still hold the screen afterwards.
void HomeViewController::removeCurrentChild() {
    if (children().empty())
        return;
    auto child = children().front();
    child->willMoveToParent(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
}

void HomeViewController::showTab(kit::TabBarItem* item, const std::shared_ptr<kit::ViewController>& screen) {
    // Selected from code as well, because a tab can be opened by a notification and not just by a
    // tap.
    tabBar->setSelectedItem(item);
    removeCurrentChild();
    auto screenView = screen->viewShared();
    contentView->addSubview(screenView);
    addChild(screen);
    // The frame fills the content view as it is now; the flexible mask then keeps it filled when
    // the content view changes size.
    screenView->setFrame(contentView->bounds());
    screenView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    screen->didMoveToParent(this);
}

void HomeViewController::showListTab() {
    showTab(listTabBarItem, verbListTableViewController());
}

void HomeViewController::showFavouritesTab() {
    showTab(favouritesTabBarItem, favouritesTableViewController());
}

void HomeViewController::showHistoryTab() {
    showTab(historyTabBarItem.get(), historyTableViewController());
}

void HomeViewController::configureTabs() {
    // History is on unless a value is stored that reads as false: no value, or one that is not a
    // boolean, keeps the tab.
    auto useHistory = kit::UserDefaults::standard().objectForKey(SettingsKeys::UseHistory);
    const bool historyOff = useHistory && useHistory->asBool() == std::optional<bool>(false);
    auto& items = tabBar->items();
    // The list and favourites items are known here by plain pointer, while setItems takes shared
    // ones, so the owners are looked up among the bar's present items. This has to happen before
    // setItems replaces them.
    auto find = [&](kit::TabBarItem* item) {
        for (auto& held : items)
            if (held.get() == item)
                return held;
        return std::shared_ptr<kit::TabBarItem>();
    };
    std::vector<std::shared_ptr<kit::TabBarItem>> shown{find(listTabBarItem), find(favouritesTabBarItem)};
    // This controller holds the history item itself, so the item outlives its absence from the bar
    // and can be put back later.
    if (!historyOff)
        shown.push_back(historyTabBarItem);
    tabBar->setItems(shown);
    // The selected tab may just have been taken away, so the selection starts again from the list,
    // which is shown in both cases.
    showListTab();
}

// Settings that were never stored are reported by their defaults: a missing SearchFrom counts as
// "S", and ShowTranslated and SortByLang count as true.
void HomeViewController::updateCrashReportKeys() {
    auto& defaults = kit::UserDefaults::standard();
    auto& reporter = kit::CrashReporter::shared();
    reporter.setCustomValue(defaults.boolForKey(SettingsKeys::IncludeEnglish), "IncludeEnglish");
    reporter.setCustomValue(defaults.stringForKey(SettingsKeys::SearchFrom).value_or("S") == "S",
                            "SearchFromStart");
    reporter.setCustomValue(defaults.boolValue(SettingsKeys::ShowTranslated, true), "ShowTranslated");
    reporter.setCustomValue(defaults.boolValue(SettingsKeys::SortByLang, true), "SortByLang");
    reporter.setCustomValue(defaults.stringForKey(SettingsKeys::translation_language).value_or(""),
                            "TranslationLanguage");
    auto languages = kit::Locale::preferredLanguages();
    // Without a preferred language the "Locale" key is not set, since front() needs a list that is
    // not empty.
    if (!languages.empty())
        reporter.setCustomValue(languages.front(), "Locale");
}

void HomeViewController::updateSearchResults(kit::SearchController&) {
    auto* bar = searchController ? searchController->searchBar() : nullptr;
    searchResultsController->searchVerbs(bar ? bar->text() : "");
}

void HomeViewController::searchResultSelected(const VerbPtr& verb) {
    // Stored before the segue is performed, because prepareForSegue reads it from the member and
    // not from the sender.
    selectedSearchResult = verb;
    performSegue("showSearchResult", std::any(this));
    if (isPad())
        searchController->searchBar()->resignFirstResponder();
}

void HomeViewController::prepareForSegue(kit::StoryboardSegue& segue, const std::any&) {
    if (segue.identifier() == "showSearchResult") {
        // A null result means there is no detail screen to fill, and the segue goes on without a
        // verb.
        if (auto* detail = VerbRows::prepareDetail(segue, *this, queue))
            detail->selectedVerb = selectedSearchResult;
    } else if (segue.identifier() == "Navigation") {
        prepareDrawer(segue);
    } else if (segue.identifier() == "Options") {
        prepareOptions(segue);
    }
    // Cleared after every segue, so a verb chosen once cannot turn up in a later one.
    selectedSearchResult = nullptr;
}

void HomeViewController::prepareDrawer(kit::StoryboardSegue& segue) {
    auto menu = std::dynamic_pointer_cast<kit::SideMenuNavigationController>(segue.destination());
    // Each step down to the drawer may give null, and a destination of another kind is left as it
    // is.
    auto* drawer =
        menu ? dynamic_cast<NavigationDrawerTableTableViewController*>(menu->topViewController()) : nullptr;
    if (!drawer)
        return;
    // The drawer slides in while this screen slides out under a veil of half its light.
    auto style = kit::SideMenuPresentationStyle::viewSlideOutMenuIn();
    style.presentingEndAlpha = 0.5f;
    kit::SideMenuSettings settings;
    settings.presentationStyle = style;
    settings.statusBarEndAlpha = 0;
    // The registered menu is held weakly and may be gone, so it is locked first. The destination
    // gets the same settings directly, whether or not it is that menu.
    if (auto held = kit::SideMenuManager::defaultManager().leftMenuNavigationController.lock())
        held->setSettings(settings);
    menu->setSettings(settings);
    // The delegate is made from shared_from_this, so this controller must be owned by a shared
    // pointer.
    drawer->delegate = std::dynamic_pointer_cast<HomeViewControllerDelegate>(shared_from_this());
}

void HomeViewController::prepareOptions(kit::StoryboardSegue& segue) {
    auto* navigation = dynamic_cast<kit::NavigationController*>(segue.destination().get());
    auto* options =
        navigation ? dynamic_cast<OptionsTableViewController*>(navigation->topViewController()) : nullptr;
    if (!options)
        return;
    // As delegate, this screen gets optionsDidClose, which dismisses the options and applies what
    // changed.
    options->delegate = this;
    options->queue = queue;
}

void HomeViewController::showOptions() {
    performSegue("Options", std::any(this));
}

void HomeViewController::showMoreApps() {
    performSegue("MoreApps", std::any(this));
}

void HomeViewController::contactSupport() {
    // Held in a member so that the sender lives on after this call; a further request replaces it.
    supportEmailSender = std::make_shared<SupportEmailSender>(shared_from_this());
    supportEmailSender->send();
}

void HomeViewController::openPrivacyPolicy() {
    // The address comes from the localized strings, so it can differ by language; text that does
    // not parse as a URL opens nothing.
    if (auto url = kit::URL::fromString(kit::localizedString("privacy.url")))
        kit::Application::shared().openURL(*url);
}

void HomeViewController::optionsDidClose(bool fieldsChanged) {
    // The completion holds this screen weakly, so waiting for the dismissal does not keep it
    // alive. If it is gone by then, or no field changed, nothing is reloaded. The static cast is
    // sound because the pointer was made from this very object.
    std::weak_ptr<kit::ViewController> weak = shared_from_this();
    dismiss(true, [weak, fieldsChanged] {
        auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
        if (!self || !fieldsChanged)
            return;
        // These two accessors make a screen that does not exist yet, so neither call meets an
        // empty slot.
        self->verbListTableViewController()->loadVerbs();
        self->historyTableViewController()->loadHistory();
        // The favourites show translations and follow the sort column too; a tab never shown
        // loads them when it is first shown.
        if (self->favourites_)
            self->favourites_->loadFavourites();
        kit::NotificationCenter::defaultCenter().post("RefreshConjugations");
        // The crash report keys mirror the settings, so they are written again once those have
        // changed.
        self->updateCrashReportKeys();
    });
}
