#pragma once

#include "kit/DatabaseQueue.h"
#include "kit/RemoteConfig.h"
#include "kit/URL.h"
#include "shell/MigrationData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The application delegate: prepares the app at launch (services, remote configuration,
// the working copy of the verb database and its queue, first-run and legacy settings).
class AppDelegate {
public:
    AppDelegate() = default;
    virtual ~AppDelegate() = default;

    std::shared_ptr<kit::DatabaseQueue> queue;
    kit::RemoteConfig* remoteConfig = nullptr;
    bool hasInternetConnection = false;

    // The launch steps that need no screen, in launch order: services, remote
    // configuration, database, first-run settings, legacy settings.
    void launchWithoutScreens();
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

    // Called as the install passes each of its points ("staged", "carried", "replaced",
    // "recorded"); lets tests stop the process there.
    std::function<void(const std::string& point)> installProgressObserver;

    static constexpr const char* stagingSuffix = ".installing";

private:
    void reachedInstallPoint(const std::string& point) {
        if (installProgressObserver)
            installProgressObserver(point);
    }
};
