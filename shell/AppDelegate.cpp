#include "shell/AppDelegate.h"

#include "kit/controllers/Application.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "kit/services/ServicesApp.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControlAppearance.h"
#include "kit/ui/TabBar.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "store/SettingsKeys.h"

#include <iostream>

namespace {
std::optional<bool> numberAsBool(const kit::Value* value) {
    if (!value)
        return std::nullopt;
    if (auto b = value->asBool())
        return *b;
    if (auto d = value->asReal())
        return *d != 0;
    return std::nullopt;
}
kit::SplitViewController* rootSplit(const std::shared_ptr<kit::Window>& window) {
    return window ? dynamic_cast<kit::SplitViewController*>(window->rootViewController()) : nullptr;
}

kit::NavigationController* column(kit::SplitViewController* split, bool primary) {
    if (!split || split->viewControllers().empty())
        return nullptr;
    auto& columns = split->viewControllers();
    return dynamic_cast<kit::NavigationController*>(primary ? columns.front().get() : columns.back().get());
}

const std::string kSearchShortcut = "com.quorvan.shortcut.search";
const std::string kFavouriteShortcut = "com.quorvan.shortcut.favourite";
const std::string kHistoryShortcut = "com.quorvan.shortcut.history";
const std::string kListShortcut = "com.quorvan.shortcut.list";
} // namespace

bool AppDelegate::didFinishLaunchingWithOptions(kit::Application&,
                                                const std::optional<kit::LaunchOptions>& options) {
    configureServices();
    setupRemoteConfig();
    setupDatabase();
    setupAppearance();
    wireSplitView();
    handOverQueue();
    writeDefaultSettings();
    migrateLegacySettings();
    if (options) {
        auto entry = options->find(kit::LaunchOptionsKey::shortcutItem);
        if (entry != options->end())
            if (auto* item = std::any_cast<kit::ShortcutItem>(&entry->second)) {
                handleShortcut(*item);
                return false;
            }
    }
    return true;
}

void AppDelegate::setupAppearance() {
    auto primary = kit::Color::named("FrenchPrimary");
    kit::NavigationBar::appearance().tintColor = kit::Color::white();
    kit::TabBar::appearance().tintColor = primary;
    kit::NavigationBarAppearance bar;
    bar.backgroundColor = primary;
    bar.titleForegroundColor = kit::Color::white();
    kit::NavigationBar::appearance().standardAppearance = bar;
    kit::NavigationBar::appearance().scrollEdgeAppearance = bar;
    kit::SegmentedControlAppearance::appearance().tintColor = kit::Color::darkGray();
}

void AppDelegate::wireSplitView() {
    auto* split = rootSplit(window);
    auto* detail = column(split, false);
    if (!detail || !detail->topViewController())
        return;
    detail->topViewController()->navigationItem().setLeftBarButtonItem(split->displayModeButtonItem());
    split->setDelegate(this);
}

void AppDelegate::handOverQueue() {
    auto* home = column(rootSplit(window), true);
    if (auto* screen = home ? dynamic_cast<HomeViewController*>(home->topViewController()) : nullptr)
        screen->queue = queue;
}

void AppDelegate::performActionForShortcutItem(kit::Application&, const kit::ShortcutItem& item,
                                               std::function<void(bool)> completionHandler) {
    handleShortcut(item);
    if (completionHandler)
        completionHandler(true);
}

bool AppDelegate::homeScreenIsSetUp() const {
    auto* home = column(rootSplit(window), true);
    return home && !home->viewControllers().empty() && home->viewControllers().front()->isViewSetUp();
}

void AppDelegate::handleShortcut(const kit::ShortcutItem& item) {
    // At a cold launch the home screen has not set itself up yet (no "TabOpenEvent" observer,
    // no search controller) and the split view has not been laid out: the action is applied
    // once, on the main queue, right after the window has been shown.
    if (!homeScreenIsSetUp() && !shortcutDeferred_) {
        shortcutDeferred_ = true;
        std::weak_ptr<int> alive = lifetime_;
        kit::MainQueue::async([this, alive, item] {
            if (alive.lock())
                handleShortcut(item);
        });
        return;
    }
    shortcutDeferred_ = false;
    auto& center = kit::NotificationCenter::defaultCenter();
    if (item.type == kSearchShortcut) {
        if (!window || !window->rootViewController())
            return;
        auto* split = rootSplit(window);
        if (!split || !split->isCollapsed() || split->viewControllers().empty())
            return;
        auto* nav = column(split, true);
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
    } else if (item.type == kFavouriteShortcut) {
        center.post("TabOpenEvent", {}, kit::UserInfo{{"SelectedTab", std::string("Favourites")}});
    } else if (item.type == kHistoryShortcut) {
        center.post("TabOpenEvent", {}, kit::UserInfo{{"SelectedTab", std::string("History")}});
    } else if (item.type == kListShortcut) {
        center.post("TabOpenEvent", {}, kit::UserInfo{{"SelectedTab", std::string("List")}});
    }
}

bool AppDelegate::collapseSecondary(kit::SplitViewController&, kit::ViewController& secondary,
                                    kit::ViewController&) {
    auto* nav = dynamic_cast<kit::NavigationController*>(&secondary);
    auto* detail = nav ? dynamic_cast<VerbDetailTableViewController*>(nav->topViewController()) : nullptr;
    return detail && !detail->selectedVerb;
}

void AppDelegate::configureServices() {
    kit::ServicesApp::configure();
}

void AppDelegate::setupRemoteConfig() {
    remoteConfig = &kit::RemoteConfig::remoteConfig();
    remoteConfig->setConfigSettings(kit::RemoteConfigSettings{});
    remoteConfig->setDefaultsFromPlistFileName("RemoteConfigDefaults");
    remoteConfig->fetchWithExpirationDuration(
        3600, [this](kit::RemoteConfigFetchStatus status, std::optional<kit::Error>) {
            if (status != kit::RemoteConfigFetchStatus::Success)
                return;
            remoteConfig->activateWithCompletion([](bool changed, std::optional<kit::Error>) {
                if (!changed)
                    std::cout << "Unable to activate properties" << std::endl;
            });
            auto& shared = kit::RemoteConfig::remoteConfig();
            std::string nativeAds = shared.configValueForKey("is_native_ads").stringValue.value_or("");
            std::string interstitialAds =
                shared.configValueForKey("is_interstitial_ads").stringValue.value_or("");
            kit::Analytics::setUserProperty(nativeAds, "is_native_ads");
            kit::Analytics::setUserProperty(interstitialAds, "is_interstitial_ads");
        });
}

void AppDelegate::setupDatabase() {
    try {
        installDatabase();
        kit::URL url = databaseURL();
        queue = kit::DatabaseQueue::create(url.absoluteString());
    } catch (const std::exception& error) {
        std::cout << "Unable to initialise database " << error.what() << std::endl;
    }
}

void AppDelegate::writeDefaultSettings() {
    auto& defaults = kit::UserDefaults::standard();
    if (defaults.stringForKey(SettingsKeys::IncludeEnglish))
        return;
    defaults.setBool(SettingsKeys::IncludeEnglish, true);
    defaults.setString(SettingsKeys::SearchFrom, "S");
    defaults.setBool(SettingsKeys::SortByLang, true);
    defaults.setBool(SettingsKeys::ShowTranslated, false);
}

void AppDelegate::migrateLegacySettings() {
    auto& files = kit::FileManager::defaultManager();
    auto paths = files.searchPathsForDirectory(kit::SearchPathDirectory::Document);
    if (paths.empty() || paths.front().empty())
        return;
    kit::URL legacy = kit::URL::fileURLWithPath(paths.front()).appendingPathComponent("tallowbrook.plist");
    if (!files.fileExistsAtPath(legacy.path()))
        return;

    auto root = kit::PropertyList::readFile(legacy.path());
    if (root && root->asDictionary()) {
        auto& defaults = kit::UserDefaults::standard();
        if (auto value = numberAsBool(root->find("IncludeEnglish")))
            defaults.setBool(SettingsKeys::IncludeEnglish, *value);
        if (auto* value = root->find("SearchFrom"); value && value->asString())
            defaults.setString(SettingsKeys::SearchFrom, *value->asString());
        // The old app's switch for searching conjugated forms is the one the search reads now.
        if (auto value = numberAsBool(root->find("SearchConjugations")))
            defaults.setBool(SettingsKeys::IncludeConjugations, *value);
        if (auto value = numberAsBool(root->find("SortByLang")))
            defaults.setBool(SettingsKeys::SortByLang, *value);
    }

    try {
        files.removeItemAtPath(legacy.path());
    } catch (const kit::Error& error) {
        kit::CrashReporter::shared().log("Unable to delete file. Will try again later. %@", {error.what()});
    }
}

kit::URL AppDelegate::databaseURL() {
    return kit::FileManager::defaultManager()
        .urlForDirectory(kit::SearchPathDirectory::Document)
        .appendingPathComponent("verbs.db");
}

kit::URL AppDelegate::packagedDatabaseURL() {
    auto url = kit::Bundle::main().urlForResource("verbs", "db");
    return url ? *url : kit::URL::fileURLWithPath(kit::Bundle::main().resourcePath() + "/verbs.db");
}

void AppDelegate::installDatabase() {
    auto& defaults = kit::UserDefaults::standard();
    auto& files = kit::FileManager::defaultManager();
    std::string installed = defaults.stringForKey(SettingsKeys::installed_version).value_or("");
    std::string current;
    if (auto* version = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
        version && version->asString())
        current = *version->asString();

    bool upToDate = installed == current && files.fileExistsAtPath(databaseURL().path());
    if (!upToDate) {
        std::optional<MigrationData> carry = readMigrationData();
        kit::URL working = databaseURL();
        kit::URL packaged = packagedDatabaseURL();

        // The new copy is made and filled beside the old one, and only then takes its
        // place in one rename: a failure or a kill at any point leaves the old copy, with
        // the user's favourites and history, untouched.
        std::string staging = working.path() + stagingSuffix;
        if (files.fileExistsAtPath(staging))
            files.removeItemAtPath(staging);
        files.copyItemAtPath(packaged.path(), staging);
        reachedInstallPoint("staged");

        if (carry && !writeMigrationData(*carry, kit::URL::fileURLWithPath(staging))) {
            try {
                files.removeItemAtPath(staging);
            } catch (const kit::Error&) {
            }
            throw kit::Error("com.quorvan.frenchverbs", 1,
                             "The favourites and history could not be carried into the new verb database; "
                             "the previous copy is kept.");
        }
        reachedInstallPoint("carried");

        files.synchronizeFileAtPath(staging);
        files.moveItemAtPath(staging, working.path());
        reachedInstallPoint("replaced");
    }

    defaults.setString(SettingsKeys::installed_version, current);
    defaults.synchronize();
    reachedInstallPoint("recorded");
}

std::optional<MigrationData> AppDelegate::readMigrationData() {
    auto& files = kit::FileManager::defaultManager();
    if (!files.fileExistsAtPath(databaseURL().path()))
        return std::nullopt;
    MigrationData data;
    auto migrationQueue = kit::DatabaseQueue::create(databaseURL().absoluteString());
    if (!migrationQueue)
        return data;
    migrationQueue->withDatabase([&](kit::DatabaseHandle& db) {
        try {
            auto favourites = db.executeQuery("SELECT verbid FROM favourite WHERE verbid is not null", {});
            while (favourites->next())
                data.favourites.push_back(favourites->intForColumn("verbid"));
            auto history = db.executeQuery("SELECT verbid, timestamp FROM history", {});
            while (history->next())
                data.history.emplace_back(history->intForColumn("verbid"),
                                          history->intForColumn("timestamp"));
        } catch (const kit::DatabaseError&) {
            kit::CrashReporter::shared().log("An error occurred when reading migration settings: %@ (%d)",
                                             {db.lastErrorMessage(), std::int64_t{db.lastErrorCode()}});
        }
    });
    return data;
}

bool AppDelegate::writeMigrationData(const MigrationData& data, const kit::URL& target) {
    if (!kit::FileManager::defaultManager().fileExistsAtPath(target.path()))
        return false;
    auto migrationQueue = kit::DatabaseQueue::create(target.absoluteString());
    if (!migrationQueue)
        return false;
    bool complete = true;
    migrationQueue->withDatabase([&](kit::DatabaseHandle& db) {
        try {
            // The staging copy is nobody's until the install renames it, after one sync
            // of the whole file: waiting for the disk at every row buys nothing here.
            db.executeUpdate("PRAGMA synchronous = OFF");
            for (std::int64_t id : data.favourites)
                db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {id});
            for (const auto& [verbId, timestamp] : data.history)
                db.executeUpdate("INSERT INTO history(verbid, timestamp) VALUES(?, ?)", {verbId, timestamp});
        } catch (const kit::DatabaseError&) {
            complete = false;
            kit::CrashReporter::shared().log("An error occurred when inserting migration settings: %@ (%d)",
                                             {db.lastErrorMessage(), std::int64_t{db.lastErrorCode()}});
        }
    });
    return complete;
}
