/*
 * Runs the launch of the app as a fixed chain of small steps, and afterwards answers the
 * platform's calls about quick actions and the split view. The chain leaves its results in `queue`
 * and `remoteConfig`; the home screen gets its own share of the queue, so the database step has to
 * come before the hand-over. File work on the verb database goes to a DatabaseInstaller made anew
 * for each call, which finds its paths through the virtual URL methods here. Database exceptions
 * are caught and printed, so the launch goes on without a fresh copy, or without a queue.
 */
#include "shell/AppDelegate.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SceneLoader.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/services/ServicesApp.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SegmentedControlAppearance.h"
#include "kit/ui/TabBar.h"
#include "screens/HomeViewController.h"
#include "screens/VerbDetailTableViewController.h"
#include "shell/LegacySettings.h"
#include "shell/WindowLayout.h"
#include "store/SettingsKeys.h"

#include <iostream>

namespace {
// An error as the console shows it: a kit::Error with its domain and code, its reason
// quoted, so that it stands apart from the line's own words.
std::string describe(const std::exception& error) {
    // The cast gives null for an exception of another kind, which then shows only its what(). A
    // kit::Error with domain "d", code 1 and reason "full" reads: Error Domain=d Code=1 "full".
    if (auto* platform = dynamic_cast<const kit::Error*>(&error))
        return "Error Domain=" + platform->domain() + " Code=" + std::to_string(platform->code()) + " \"" +
               platform->localizedDescription() + "\"";
    return error.what();
}
} // namespace

bool AppDelegate::didFinishLaunchingWithOptions(kit::Application&,
                                                const std::optional<kit::LaunchOptions>& options) {
    configureServices();
    setupRemoteConfig();
    setupDatabase();
    setupAppearance();
    wireSplitView();
    // Has to follow both setupDatabase, which fills `queue`, and the making of the window's
    // screens: the pointer is copied once, and a queue opened later would not reach the home
    // screen.
    handOverQueue();
    writeDefaultSettings();
    migrateLegacySettings();
    // A quick action that started the app waits until here, when the home screen has its queue and
    // the settings are written.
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

void AppDelegate::configureServices() {
    kit::ServicesApp::configure();
}

void AppDelegate::setupRemoteConfig() {
    remoteConfig = &kit::RemoteConfig::remoteConfig();
    remoteConfig->setConfigSettings(kit::RemoteConfigSettings{});
    remoteConfig->setDefaultsFromPlistFileName("RemoteConfigDefaults");
    // The callback uses `this`, so the delegate has to live until the fetch ends. A fetch that
    // does not succeed activates nothing and reports no user properties.
    remoteConfig->fetchWithExpirationDuration(
        3600, [this](kit::RemoteConfigFetchStatus status, std::optional<kit::Error>) {
            if (status != kit::RemoteConfigFetchStatus::Success)
                return;
            remoteConfig->activateWithCompletion([](bool changed, std::optional<kit::Error>) {
                if (!changed)
                    std::cout << "Unable to activate properties" << std::endl;
            });
            auto& shared = kit::RemoteConfig::remoteConfig();
            // A key without a string value is reported as an empty property, not left out.
            std::string nativeAds = shared.configValueForKey("is_native_ads").stringValue.value_or("");
            std::string interstitialAds =
                shared.configValueForKey("is_interstitial_ads").stringValue.value_or("");
            kit::Analytics::setUserProperty(nativeAds, "is_native_ads");
            kit::Analytics::setUserProperty(interstitialAds, "is_interstitial_ads");
        });
}

void AppDelegate::setupDatabase() {
    // An install that fails leaves the previous working copy as it was: the app runs on
    // it and the next launch tries again; with no copy at all there is no queue.
    std::optional<std::string> failure;
    try {
        installDatabase();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    // A separate try, so that the old working copy is still opened after a failed install.
    try {
        kit::URL workingCopy = databaseURL();
        queue = kit::DatabaseQueue::create(workingCopy.absoluteString());
        // A damaged page that the launch's cheap check cannot see shows itself to the first
        // statement that reads it: the copy is then repaired at the next launch, with the
        // favourites and history it still has.
        if (queue)
            queue->setDamageObserver([workingCopy](const std::string& reason) {
                // Leaves a mark file beside the working copy, which the installer looks for at the
                // next launch. The path is captured by value, so the observer needs nothing from
                // the delegate; a mark already there keeps its first reason.
                DatabaseInstaller::markDamaged(workingCopy, reason);
            });
    } catch (const std::exception& error) {
        // The install's error came first and is kept; an error in opening is reported only when
        // the install went through.
        if (!failure)
            failure = describe(error);
    }
    if (failure)
        std::cerr << "Unable to initialise database " << *failure << std::endl;
}

void AppDelegate::setupAppearance() {
    auto primary = kit::Color::named("FrenchPrimary");
    kit::NavigationBar::appearance().tintColor = kit::Color::white();
    kit::TabBar::appearance().tintColor = primary;
    kit::NavigationBarAppearance bar;
    bar.backgroundColor = primary;
    bar.titleForegroundColor = kit::Color::white();
    kit::NavigationBar::appearance().standardAppearance = bar;
    // The same look for both states, so that the bar does not change when the list is scrolled to
    // its top.
    kit::NavigationBar::appearance().scrollEdgeAppearance = bar;
    kit::SegmentedControlAppearance::appearance().tintColor = kit::Color::darkGray();
}

void AppDelegate::wireSplitView() {
    auto* detail = WindowLayout::secondary(window);
    if (!detail || !detail->topViewController())
        return;
    auto* split = WindowLayout::split(window);
    detail->topViewController()->navigationItem().setLeftBarButtonItem(split->displayModeButtonItem());
    split->setDelegate(this);
}

void AppDelegate::handOverQueue() {
    auto* home = WindowLayout::primary(window);
    // A missing column or another screen on top gives null, and the queue is then handed to
    // nobody.
    if (auto* screen = home ? dynamic_cast<HomeViewController*>(home->topViewController()) : nullptr)
        screen->queue = queue;
}

void AppDelegate::writeDefaultSettings() {
    auto& defaults = kit::UserDefaults::standard();
    // This one key stands for all four: once it has a value, none of the defaults is written
    // again, so the user's choices survive. A default added below would not reach an install that
    // already has the key.
    if (defaults.stringForKey(SettingsKeys::IncludeEnglish))
        return;
    defaults.setBool(SettingsKeys::IncludeEnglish, true);
    defaults.setString(SettingsKeys::SearchFrom, "S");
    defaults.setBool(SettingsKeys::SortByLang, true);
    defaults.setBool(SettingsKeys::ShowTranslated, false);
}

void AppDelegate::migrateLegacySettings() {
    LegacySettings::migrate();
}

void AppDelegate::performActionForShortcutItem(kit::Application&, const kit::ShortcutItem& item,
                                               std::function<void(bool)> completionHandler) {
    handleShortcut(item);
    // Calling an empty std::function throws, hence the test. The answer is true whatever the item
    // was, as handleShortcut reports nothing back.
    if (completionHandler)
        completionHandler(true);
}

void AppDelegate::handleShortcut(const kit::ShortcutItem& item) {
    quickActions_.handle(item);
}

bool AppDelegate::collapseSecondary(kit::SplitViewController&, kit::ViewController& secondary,
                                    kit::ViewController&) {
    auto* nav = dynamic_cast<kit::NavigationController*>(&secondary);
    auto* detail = nav ? dynamic_cast<VerbDetailTableViewController*>(nav->topViewController()) : nullptr;
    // True lets the detail column go, which happens only for a verb screen with no verb chosen.
    // With a verb selected, or with any other screen on top, the answer is false.
    return detail && !detail->selectedVerb;
}

std::shared_ptr<kit::ViewController> AppDelegate::separateSecondary(kit::SplitViewController& split,
                                                                    kit::ViewController&) {
    auto* storyboard = split.storyboard();
    auto detail = storyboard ? std::dynamic_pointer_cast<kit::NavigationController>(
                                   storyboard->instantiateViewController("detailNavigation"))
                             : nullptr;
    if (!detail || !detail->topViewController())
        return nullptr;
    // The button set by wireSplitView belongs to the detail screen of the launch; this one is new
    // and needs its own.
    detail->topViewController()->navigationItem().setLeftBarButtonItem(split.displayModeButtonItem());
    return detail;
}

// The working copy of verbs.db.

DatabaseInstaller AppDelegate::databaseInstaller() {
    // The two lambdas call the virtual methods at each use, so an override of either path reaches
    // the installer. They hold `this`, so the installer must not outlive the delegate. The
    // observer is copied here: one set later is seen only by the next installer.
    return DatabaseInstaller({[this] { return databaseURL(); }, [this] { return packagedDatabaseURL(); }},
                             installProgressObserver);
}

void AppDelegate::installDatabase() {
    // The installer calls its own reading and writing of the carried rows, so overriding
    // readMigrationData or writeMigrationData in a subclass does not change what an install does.
    databaseInstaller().install();
}

std::optional<MigrationData> AppDelegate::readMigrationData() {
    // Nothing means there is no working copy; a copy that cannot be opened gives empty lists
    // instead.
    return databaseInstaller().readMigrationData();
}

bool AppDelegate::writeMigrationData(const MigrationData& data, const kit::URL& target) {
    // Besides the rows, the same transaction writes the stamp of the current version, so a failure
    // leaves neither in `target`.
    return databaseInstaller().writeMigrationData(data, target);
}

kit::URL AppDelegate::databaseURL() {
    // The installer puts its staging copy and damage mark beside this file, under names made from
    // this path, so the folder has to be writable.
    return kit::FileManager::defaultManager()
        .urlForDirectory(kit::SearchPathDirectory::Document)
        .appendingPathComponent("verbs.db");
}

kit::URL AppDelegate::packagedDatabaseURL() {
    auto url = kit::Bundle::main().urlForResource("verbs", "db");
    // Without a bundle entry the path is put together by hand, so the caller gets a location even
    // when no file is there.
    return url ? *url : kit::URL::fileURLWithPath(kit::Bundle::main().resourcePath() + "/verbs.db");
}
