#include "shell/DatabaseInstaller.h"

#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "store/SettingsKeys.h"
#include "store/VerbQueries.h"

#include <set>

namespace {
std::string shortVersionString() {
    auto* version = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    return version && version->asString() ? *version->asString() : "";
}

// The files SQLite keeps beside a database it writes: a journal, or a write-ahead log and
// its index. Left by a killed writer, they belong to the file that was there then, and
// SQLite would roll them into whatever file has that name next.
void removeCompanions(const std::string& path) {
    auto& files = kit::FileManager::defaultManager();
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (files.fileExistsAtPath(path + suffix))
            files.removeItemAtPath(path + suffix);
}

// After a rename, the folder's own entry is synced too, so that a power cut cannot undo
// the swap. Like SQLite, a file system that cannot sync a folder is taken as it is.
void synchronizeFolder(const kit::URL& file) {
    try {
        kit::FileManager::defaultManager().synchronizeFileAtPath(file.deletingLastPathComponent().path());
    } catch (const kit::Error&) {
    }
}

void logDatabaseError(const char* format, const kit::DatabaseHandle& db) {
    kit::CrashReporter::shared().log(format, {db.lastErrorMessage(), std::int64_t{db.lastErrorCode()}});
}
} // namespace

DatabaseInstaller::DatabaseInstaller(Locations locations,
                                     std::function<void(const std::string&)> progressObserver)
    : locations_(std::move(locations)), progressObserver_(std::move(progressObserver)) {}

void DatabaseInstaller::reached(const std::string& point) {
    if (progressObserver_)
        progressObserver_(point);
}

void DatabaseInstaller::install() {
    auto& defaults = kit::UserDefaults::standard();
    auto& files = kit::FileManager::defaultManager();
    std::string installed = defaults.stringForKey(SettingsKeys::installed_version).value_or("");
    std::string current = shortVersionString();

    bool upToDate = installed == current && files.fileExistsAtPath(locations_.workingCopy().path());
    if (upToDate) {
        // A current copy that cannot be read (cut short, overwritten) would give empty
        // lists for ever: it is installed again, with whatever user rows it still has.
        if (auto damage = damageOf(locations_.workingCopy())) {
            kit::CrashReporter::shared().log("The verb database is damaged and is installed again: %@",
                                             {*damage});
            upToDate = false;
        }
    }
    if (!upToDate) {
        std::optional<MigrationData> carry = readMigrationData();
        kit::URL working = locations_.workingCopy();
        kit::URL packaged = locations_.packaged();

        // The new copy is made and filled beside the old one, and only then takes its
        // place in one rename: a failure or a kill at any point leaves the old copy, with
        // the user's favourites and history, untouched.
        std::string staging = working.path() + stagingSuffix;
        if (files.fileExistsAtPath(staging))
            files.removeItemAtPath(staging);
        removeCompanions(staging);
        files.copyItemAtPath(packaged.path(), staging);
        reached("staged");

        if (carry && !writeMigrationData(*carry, kit::URL::fileURLWithPath(staging))) {
            try {
                files.removeItemAtPath(staging);
            } catch (const kit::Error&) {
            }
            throw kit::Error("com.quorvan.frenchverbs", 1,
                             "The favourites and history could not be carried into the new verb database: " +
                                 carryOverFailure_);
        }
        reached("carried");

        files.synchronizeFileAtPath(staging);
        // Whatever the old copy kept beside it is of no use to the new one (reading the
        // old copy rolled back any journal it had).
        removeCompanions(working.path());
        files.moveItemAtPath(staging, working.path());
        synchronizeFolder(working);
        reached("replaced");
    }

    defaults.setString(SettingsKeys::installed_version, current);
    defaults.synchronize();
    reached("recorded");
}

std::optional<std::string> DatabaseInstaller::damageOf(const kit::URL& url) {
    kit::FileAttributes attributes;
    try {
        attributes = kit::FileManager::defaultManager().attributesOfItemAtPath(url.path());
    } catch (const kit::Error& error) {
        return error.what();
    }
    if (attributes.type != kit::FileType::Regular)
        return "it is not a file";
    if (attributes.size == 0)
        return "the file is empty";
    auto queue = kit::DatabaseQueue::create(url.absoluteString());
    if (!queue)
        return "the file is not a database";

    std::optional<std::string> damage;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        auto rows = [&db](const VerbQueries::Statement& statement) {
            return db.executeQuery(statement.sql, statement.arguments);
        };
        try {
            auto count = rows(VerbQueries::pageCount());
            auto size = rows(VerbQueries::pageSize());
            if (count->next() && size->next() &&
                attributes.size < static_cast<std::uint64_t>(count->longForColumn("page_count")) *
                                      static_cast<std::uint64_t>(size->longForColumn("page_size"))) {
                damage = "the file is shorter than its header says";
                return;
            }
            std::set<std::string> tables;
            auto names = rows(VerbQueries::tableNames());
            while (names->next())
                tables.insert(names->stringForColumn("name"));
            // The search through the forms reads the last four: a copy made before them would
            // find nothing through the forms for ever.
            for (const char* table : {"verb", "conjugation", "favourite", "history", "verb_forms",
                                      "verb_compound_forms", "form_heads", "form_prefix"})
                if (!tables.count(table)) {
                    damage = std::string("there is no table ") + table;
                    return;
                }
            auto verb = rows(VerbQueries::anyVerb());
            if (!verb->next())
                damage = verb->hadError() ? db.lastErrorMessage() : "there is no verb";
        } catch (const kit::DatabaseError& error) {
            damage = error.what();
        }
    });
    return damage;
}

std::optional<MigrationData> DatabaseInstaller::readMigrationData() {
    auto& files = kit::FileManager::defaultManager();
    if (!files.fileExistsAtPath(locations_.workingCopy().path()))
        return std::nullopt;
    MigrationData data;
    auto queue = kit::DatabaseQueue::create(locations_.workingCopy().absoluteString());
    if (!queue)
        return data;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        // Each list is read on its own, so that a damaged table costs only its own rows;
        // a failure keeps the rows read before it.
        auto read = [&db](const VerbQueries::Statement& statement,
                          const std::function<void(kit::ResultSet&)>& take) {
            try {
                auto rows = db.executeQuery(statement.sql, statement.arguments);
                while (rows->next())
                    take(*rows);
                if (!rows->hadError())
                    return;
            } catch (const kit::DatabaseError&) {
            }
            logDatabaseError("An error occurred when reading migration settings: %@ (%d)", db);
        };
        read(VerbQueries::carriedFavourites(),
             [&](kit::ResultSet& row) { data.favourites.push_back(row.intForColumn("verbid")); });
        read(VerbQueries::carriedHistory(), [&](kit::ResultSet& row) {
            data.history.emplace_back(row.intForColumn("verbid"), row.doubleForColumn("timestamp"));
        });
    });
    return data;
}

bool DatabaseInstaller::writeMigrationData(const MigrationData& data, const kit::URL& target) {
    carryOverFailure_ = "the new copy cannot be opened";
    if (!kit::FileManager::defaultManager().fileExistsAtPath(target.path()))
        return false;
    auto queue = kit::DatabaseQueue::create(target.absoluteString());
    if (!queue)
        return false;
    bool complete = true;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        auto run = [&db](const VerbQueries::Statement& statement) {
            db.executeUpdate(statement.sql, statement.arguments);
        };
        try {
            // The staging copy is nobody's until the install renames it, after one sync
            // of the whole file: waiting for the disk at every row buys nothing, and one
            // transaction writes thousands of rows at the cost of one.
            run(VerbQueries::unsyncedWrites());
            run(VerbQueries::beginTransaction());
            for (std::int64_t id : data.favourites)
                run(VerbQueries::insertFavourite(id));
            for (const auto& [verbId, timestamp] : data.history)
                run(VerbQueries::insertHistory(verbId, timestamp));
            reached("carrying");
            run(VerbQueries::commitTransaction());
        } catch (const kit::DatabaseError&) {
            complete = false;
            carryOverFailure_ = db.lastErrorMessage() + " (" + std::to_string(db.lastErrorCode()) + ")";
            logDatabaseError("An error occurred when inserting migration settings: %@ (%d)", db);
            // The install throws the incomplete copy away; nothing of it is kept.
            try {
                run(VerbQueries::rollBackTransaction());
            } catch (const kit::DatabaseError&) {
            }
        }
    });
    return complete;
}
