#pragma once

#include "kit/foundation/URL.h"
#include "shell/MigrationData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The working copy of verbs.db in the documents folder, brought up to date with the
// packaged file whenever the app's short version string differs from the recorded one
// or the copy is missing; the user's favourites and history are carried across.
class DatabaseInstaller {
public:
    // Where the two files are; `workingCopy` throws kit::Error when the documents folder
    // cannot be located.
    struct Locations {
        std::function<kit::URL()> workingCopy;
        std::function<kit::URL()> packaged;
    };

    explicit DatabaseInstaller(Locations locations,
                               std::function<void(const std::string& point)> progressObserver = {});

    // Throws kit::Error on a failure that stops the install; the working copy on disk and
    // the recorded version then stay as they were, and the next launch tries again.
    void install();

    // The user's rows of the present working copy; nothing when there is none.
    std::optional<MigrationData> readMigrationData();
    // Inserts the carried rows into the database at `target`; false when not all of
    // them could be written.
    bool writeMigrationData(const MigrationData& data, const kit::URL& target);

    // Why the database at `url` is not a verb database the app can work on, or nothing
    // when it is one. Cheap enough for every launch: it reads the header (the file's size
    // against the pages it claims), the schema and one verb row.
    static std::optional<std::string> damageOf(const kit::URL& url);

    // A statement that found the working copy damaged leaves a mark beside it (once), so
    // that the next install repairs it whatever the versions say; its reason is logged.
    static void markDamaged(const kit::URL& workingCopy, const std::string& reason);

    // The new copy is made beside the working copy under this suffix, then renamed.
    static constexpr const char* stagingSuffix = ".installing";
    // The mark of a damaged copy, and the scratch copy that a cut copy is read from.
    static constexpr const char* damageMarkSuffix = ".damaged";
    static constexpr const char* salvageSuffix = ".salvage";

private:
    void reached(const std::string& point);
    static std::optional<std::string> damageMarkOf(const kit::URL& workingCopy);
    // The stamp in a copy's header of the version it was installed for; 0 when none.
    static std::int32_t stampOf(const kit::URL& url);
    bool writeStamp(const kit::URL& target);

    Locations locations_;
    std::function<void(const std::string&)> progressObserver_;
    // Why the last carry-over stopped, for the install's error.
    std::string carryOverFailure_;
    // Why the working copy is being replaced although it is current, when it is damaged.
    std::optional<std::string> damage_;
};
