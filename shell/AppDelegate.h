#pragma once

#include "kit/controllers/ApplicationDelegate.h"
#include "kit/controllers/ShortcutItem.h"
#include "kit/controllers/SplitViewControllerDelegate.h"
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/URL.h"
#include "kit/services/RemoteConfig.h"
#include "shell/DatabaseInstaller.h"
#include "shell/MigrationData.h"
#include "shell/QuickActions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The application delegate: prepares the app at launch (services, remote configuration,
// the working copy of the verb database and its queue, appearance, the split view, first-run
// and legacy settings), answers quick actions and decides what a collapsing split view drops.
// The database file, the legacy settings and the quick actions are worked by units of their
// own. `window` comes from kit::ApplicationDelegate.
class AppDelegate : public kit::ApplicationDelegate, public kit::SplitViewControllerDelegate {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    std::shared_ptr<kit::DatabaseQueue> queue;
    kit::RemoteConfig* remoteConfig = nullptr;
    bool hasInternetConnection = false;

    // The launch: every step in order; false when it consumed a quick action.
    bool didFinishLaunchingWithOptions(kit::Application& application,
                                       const std::optional<kit::LaunchOptions>& options) override;
    void performActionForShortcutItem(kit::Application& application, const kit::ShortcutItem& item,
                                      std::function<void(bool)> completionHandler) override;
    bool collapseSecondary(kit::SplitViewController& split, kit::ViewController& secondary,
                           kit::ViewController& primary) override;
    // Widened with no verb left for the detail column: it shows "Select a verb", as at launch.
    std::shared_ptr<kit::ViewController> separateSecondary(kit::SplitViewController& split,
                                                           kit::ViewController& primary) override;

    virtual void handleShortcut(const kit::ShortcutItem& item);
    void setupAppearance();
    void wireSplitView();
    void handOverQueue();

    // The steps of the launch that need no screen.
    void configureServices();
    virtual void setupRemoteConfig();
    void setupDatabase();
    void writeDefaultSettings();
    void migrateLegacySettings();

    // The working copy of verbs.db. Each throws kit::Error on a failure that stops the
    // install; the working copy on disk then stays as it was.
    virtual void installDatabase();
    virtual std::optional<MigrationData> readMigrationData();
    // Inserts the carried rows into the database at `target`; false when not all of
    // them could be written.
    virtual bool writeMigrationData(const MigrationData& data, const kit::URL& target);
    virtual kit::URL packagedDatabaseURL();
    virtual kit::URL databaseURL();

    // Called as the install passes each of its points ("staged", "carrying" before the
    // carried rows are committed, "carried", "replaced", "recorded"); lets tests stop the
    // process there.
    std::function<void(const std::string& point)> installProgressObserver;

    static constexpr const char* stagingSuffix = DatabaseInstaller::stagingSuffix;

private:
    DatabaseInstaller databaseInstaller();

    QuickActions quickActions_{window};
};
