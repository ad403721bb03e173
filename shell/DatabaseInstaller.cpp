#include "shell/DatabaseInstaller.h"

#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/StableHash.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "store/SettingsKeys.h"
#include "store/VerbQueries.h"

#include <cstring>
#include <filesystem>
#include <fstream>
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

// Gone if it is there; for files of the install's own that only take space.
void removeIfPresent(const std::string& path) {
    try {
        auto& files = kit::FileManager::defaultManager();
        if (files.fileExistsAtPath(path))
            files.removeItemAtPath(path);
        removeCompanions(path);
    } catch (const kit::Error&) {
    }
}

// The stamp that a copy made for `version` carries in its header: a hash of the version
// string, positive and never 0 (SQLite's value for a file nobody stamped).
std::int32_t stampOfVersion(const std::string& version) {
    auto stamp = static_cast<std::int32_t>(kit::stableHash(version) & 0x7fffffff);
    return stamp ? stamp : 1;
}

// The size in bytes that a database's header gives it (page size times page count), or
// nothing when the header does not vouch for its page count (SQLite then takes the file's
// own size) or cannot be read.
std::optional<std::uint64_t> sizeInHeader(const std::string& path) {
    unsigned char header[100] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0)
        return std::nullopt;
    auto number = [&header](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | header[at + 3];
    };
    std::uint64_t pageSize = std::uint64_t{header[16]} << 8 | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    // The count is valid only when written by the same change as the change counter.
    if (number(92) != number(24) || number(28) == 0 || pageSize < 512)
        return std::nullopt;
    return pageSize * number(28);
}

// What a damaged copy's carry-over could not read, for the log.
std::string lossOf(bool favouritesComplete, bool historyComplete) {
    if (favouritesComplete && historyComplete)
        return "every row could be read";
    if (historyComplete)
        return "the favourites could not all be read";
    if (favouritesComplete)
        return "the history could not all be read";
    return "neither the favourites nor the history could all be read";
}

// Far above any verb database; a header claiming more is not taken at its word.
constexpr std::uint64_t maximumSalvageSize = std::uint64_t{4} << 30;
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

    // The settings say which version the copy was made for; when they could not record it
    // (a full disk, a Preferences folder that is a file), the copy's own stamp still does,
    // so that a complete and current copy is not made again at every launch.
    bool upToDate = false;
    if (files.fileExistsAtPath(locations_.workingCopy().path()))
        upToDate = installed == current || stampOf(locations_.workingCopy()) == stampOfVersion(current);
    damage_.reset();
    if (upToDate) {
        // A current copy that cannot be read (cut short, overwritten, or found damaged by a
        // statement since) would give empty lists for ever: it is installed again, with
        // whatever user rows it still has.
        damage_ = damageMarkOf(locations_.workingCopy());
        if (!damage_)
            damage_ = damageOf(locations_.workingCopy());
        if (damage_) {
            kit::CrashReporter::shared().log("The verb database is damaged and is installed again: %@",
                                             {*damage_});
            upToDate = false;
        }
    }
    if (!upToDate) {
        std::optional<MigrationData> carry = readMigrationData();
        kit::URL working = locations_.workingCopy();
        kit::URL packaged = locations_.packaged();

        // The new copy is made and filled beside the old one, and only then takes its
        // place in one rename: a failure or a kill at any point leaves the old copy, with
        // the user's favourites and history, untouched. A failed staging is removed at
        // once, so that it does not keep the space that a full disk lacked.
        std::string staging = working.path() + stagingSuffix;
        removeIfPresent(staging);
        try {
            files.copyItemAtPath(packaged.path(), staging);
            reached("staged");

            kit::URL stagingURL = kit::URL::fileURLWithPath(staging);
            if (carry ? !writeMigrationData(*carry, stagingURL) : !writeStamp(stagingURL))
                throw kit::Error("com.quorvan.frenchverbs", 1,
                                 (carry ? "The favourites and history could not be carried into the new verb "
                                          "database: "
                                        : "The new verb database could not be written: ") +
                                     carryOverFailure_);
            reached("carried");

            files.synchronizeFileAtPath(staging);
            // Whatever the old copy kept beside it is of no use to the new one (reading the
            // old copy rolled back any journal it had).
            removeCompanions(working.path());
            files.moveItemAtPath(staging, working.path());
        } catch (...) {
            removeIfPresent(staging);
            throw;
        }
        removeIfPresent(working.path() + damageMarkSuffix);
        synchronizeFolder(working);
        reached("replaced");
    }

    defaults.setString(SettingsKeys::installed_version, current);
    if (!defaults.synchronize())
        kit::CrashReporter::shared().log(
            "The installed version of the verb database could not be recorded: %@",
            {defaults.lastWriteFailure()});
    reached("recorded");
}

void DatabaseInstaller::markDamaged(const kit::URL& workingCopy, const std::string& reason) {
    std::string mark = workingCopy.path() + damageMarkSuffix;
    if (kit::FileManager::defaultManager().fileExistsAtPath(mark))
        return;
    std::ofstream(mark, std::ios::trunc) << reason;
    kit::CrashReporter::shared().log(
        "The verb database is damaged and is installed again at the next launch: %@", {reason});
}

std::optional<std::string> DatabaseInstaller::damageMarkOf(const kit::URL& workingCopy) {
    std::ifstream in(workingCopy.path() + damageMarkSuffix);
    if (!in)
        return std::nullopt;
    std::string reason;
    std::getline(in, reason);
    return "a statement found it damaged: " + (reason.empty() ? std::string("no reason given") : reason);
}

std::int32_t DatabaseInstaller::stampOf(const kit::URL& url) {
    auto queue = kit::DatabaseQueue::create(url.absoluteString());
    std::int32_t stamp = 0;
    if (queue)
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            try {
                auto rows = db.executeQuery(VerbQueries::installStamp().sql);
                if (rows->next())
                    stamp = rows->intForColumn("user_version");
            } catch (const kit::DatabaseError&) {
            }
        });
    return stamp;
}

bool DatabaseInstaller::writeStamp(const kit::URL& target) {
    carryOverFailure_ = "the new copy cannot be opened";
    auto queue = kit::DatabaseQueue::create(target.absoluteString());
    if (!queue)
        return false;
    bool written = true;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        try {
            auto statement = VerbQueries::setInstallStamp(stampOfVersion(shortVersionString()));
            db.executeUpdate(statement.sql, statement.arguments);
        } catch (const kit::DatabaseError&) {
            written = false;
            carryOverFailure_ = db.lastErrorMessage() + " (" + std::to_string(db.lastErrorCode()) + ")";
        }
    });
    return written;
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
    if (auto size = sizeInHeader(url.path()); size && attributes.size < *size)
        return "the file is shorter than its header says";
    auto queue = kit::DatabaseQueue::create(url.absoluteString());
    if (!queue)
        return "the file is not a database";

    std::optional<std::string> damage;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        auto rows = [&db](const VerbQueries::Statement& statement) {
            return db.executeQuery(statement.sql, statement.arguments);
        };
        try {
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
    kit::URL working = locations_.workingCopy();
    if (!files.fileExistsAtPath(working.path()))
        return std::nullopt;
    MigrationData data;
    auto queue = kit::DatabaseQueue::create(working.absoluteString());
    // SQLite refuses a file shorter than its header says, although every page still in it
    // can be read: a scratch copy padded to that size (the lost pages read as damaged)
    // gives the user's rows that survive.
    std::string scratch;
    std::error_code ec;
    auto claimed = sizeInHeader(working.path());
    if (!queue && claimed && *claimed > std::filesystem::file_size(working.path(), ec) && !ec &&
        *claimed <= maximumSalvageSize) {
        scratch = working.path() + salvageSuffix;
        removeIfPresent(scratch);
        try {
            files.copyItemAtPath(working.path(), scratch);
            // The padding is a hole in the file: it takes no space on the disk.
            std::filesystem::resize_file(scratch, *claimed);
            queue = kit::DatabaseQueue::create(kit::URL::fileURLWithPath(scratch).absoluteString());
        } catch (const std::exception& error) {
            kit::CrashReporter::shared().log("The damaged verb database could not be read: %@",
                                             {error.what()});
        }
        if (!queue) {
            removeIfPresent(scratch);
            kit::CrashReporter::shared().log(
                "Rows carried out of the damaged verb database: %d favourites, %d "
                "history entries; %@",
                {std::int64_t{0}, std::int64_t{0}, "nothing could be read"});
            return data;
        }
    }
    if (!queue)
        return data;
    bool favouritesComplete = true, historyComplete = true;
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
                    return true;
            } catch (const kit::DatabaseError&) {
            }
            logDatabaseError("An error occurred when reading migration settings: %@ (%d)", db);
            return false;
        };
        favouritesComplete = read(VerbQueries::carriedFavourites(), [&](kit::ResultSet& row) {
            data.favourites.push_back(row.intForColumn("verbid"));
        });
        historyComplete = read(VerbQueries::carriedHistory(), [&](kit::ResultSet& row) {
            // A page torn by the cut reads as rows of nulls: they name no verb.
            if (!scratch.empty() && row.columnIsNull("verbid"))
                return;
            data.history.emplace_back(row.intForColumn("verbid"), row.doubleForColumn("timestamp"));
        });
    });
    queue.reset();
    if (!scratch.empty())
        removeIfPresent(scratch);
    if (damage_ || !scratch.empty())
        kit::CrashReporter::shared().log(
            "Rows carried out of the damaged verb database: %d favourites, %d history entries; %@",
            {static_cast<std::int64_t>(data.favourites.size()),
             static_cast<std::int64_t>(data.history.size()), lossOf(favouritesComplete, historyComplete)});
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
            run(VerbQueries::setInstallStamp(stampOfVersion(shortVersionString())));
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
