/*
 * Exercises the installation and update of the app's working copy of the verb database, including
 * kills, damaged files, read-only folders and full disks. The tests prepare a copy holding user
 * rows, disturb it or its surroundings, run installDatabase() or the whole launch step, and then
 * read back the rows, the stored version and the crash reporter's lines. The install they observe
 * builds a staging file, carries favourites and history into it, syncs it, renames it over the
 * working copy and records the version. Settings and crash lines live in process-wide objects, so
 * loops over cases reset them by hand. Deaths and mounts happen in forked children, which report
 * by exit status or through a file.
 */
#include "kit/foundation/Error.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/CrashReporter.h"
#include "shell/AppDelegate.h"
#include "support/AppFixture.h"
#include "support/FixtureDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every fsync of this test binary passes here (it takes the C library's place), so that
// tests can see what the install forces to the disk, and when.
namespace {
// Empty means that nobody is listening. A test that sets it captures its own locals by reference
// and must clear it before they go out of scope.
std::function<void(const std::string& path)> gSynced;
}
// The callback runs before the real sync, so it sees the folder as it was at the moment the sync
// was asked for.
extern "C" int fsync(int fd) {
    if (gSynced) {
        char target[4096];
        // The kernel's link for the descriptor gives the resolved path of the open file. readlink
        // adds no terminating zero, hence the string built from the returned length.
        ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
        if (length > 0)
            gSynced(std::string(target, static_cast<std::size_t>(length)));
    }
    // Goes straight to the kernel, because calling fsync by name would come back into this
    // function. The result and errno are those a caller expects.
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {
using Rows = std::vector<std::vector<std::string>>;

// The NULL favourite is there to be dropped: four rows go in and a carry-over brings three out.
// Both history times have a fraction, so rounding would show.
const char* kUserRows = "INSERT INTO favourite(verbid) VALUES(3),(NULL),(1),(5);"
                        "INSERT INTO history(verbid, timestamp) VALUES(2, 819000000.75),(4, 819000100.25);";

struct DatabaseFileTest : ::testing::Test {
    test::AppFixture app;

    // The reporter outlives each test, and several tests compare its complete list of lines.
    void SetUp() override { kit::CrashReporter::shared().resetForTesting(); }

    // The placeholder keeps a missing entry apart from a stored one when values are compared.
    std::string installedVersion() {
        return kit::UserDefaults::standard().stringForKey("installed_version").value_or("(absent)");
    }

    // An installed working copy of version 1.0 with the user's rows.
    void installOldCopy(const std::string& userRows) {
        // The order matters: the copy is installed and recorded as 1.0, and raising the version to
        // 2.0 last makes the next install an update. The text 'old' in verb 1 marks this copy, so
        // english1() tells whether it was kept ("old") or replaced by the packaged rows ("go").
        app.setVersion("1.0");
        AppDelegate().installDatabase();
        test::execSql(app.workingCopyPath(), userRows);
        test::execSql(app.workingCopyPath(), "UPDATE verb SET english = 'old' WHERE _id = 1");
        app.setVersion("2.0");
    }

    // A current working copy, installed afresh, with the user's rows (and `more`).
    void installCopyWithUserRows(const std::string& more = "") {
        // Removing both the folder and the recorded version makes this a first install each time,
        // whatever an earlier case in a loop left behind.
        fs::remove_all(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        AppDelegate().installDatabase();
        test::execSql(app.workingCopyPath(), kUserRows + more);
    }

    // Reads in row order, so a carry-over that shuffled the rows would fail too. A NULL comes back
    // as the text "NULL".
    Rows favourites() {
        return test::querySql(app.workingCopyPath(), "SELECT verbid FROM favourite ORDER BY _id");
    }
    Rows history() {
        return test::querySql(app.workingCopyPath(), "SELECT verbid, timestamp FROM history ORDER BY _id");
    }
    std::vector<std::string> crashLines() {
        const auto& lines = kit::CrashReporter::shared().lines();
        return {lines.begin(), lines.end()};
    }
    // at() throws when the verb is missing, so an empty table fails the test instead of reading
    // past the end.
    std::string english1() {
        return test::querySql(app.workingCopyPath(), "SELECT english FROM verb WHERE _id = 1").at(0).at(0);
    }
};

const Rows kCarriedFavourites = {{"3"}, {"1"}, {"5"}};
// Timestamps keep their fraction, so two views within one second keep their order.
const Rows kCarriedHistory = {{"2", "819000000.75"}, {"4", "819000100.25"}};

// The file change counter of a database (header bytes 24 to 27), which every write
// transaction raises by one.
std::uint32_t changeCounter(const std::string& path) {
    // The counter is stored with its highest byte first: bytes 0, 0, 1, 2 mean 258. A file too
    // short to hold it leaves the array at zero and yields 0.
    std::ifstream in(path, std::ios::binary);
    unsigned char bytes[28] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return std::uint32_t{bytes[24]} << 24 | std::uint32_t{bytes[25]} << 16 | std::uint32_t{bytes[26]} << 8 |
           bytes[27];
}

// The launch's database step: what it wrote to standard error, and what the app-wide
// queue it opened (if any) is open on and reads.
struct DatabaseStep {
    std::string console;
    std::string queuePath;
    std::string english1;
};

// Swaps the buffer of std::cerr around the call, so that messages written during the step are
// caught as text, and puts the old buffer back before anything else is printed.
DatabaseStep runDatabaseStep(AppDelegate& delegate) {
    std::ostringstream console;
    auto* old = std::cerr.rdbuf(console.rdbuf());
    delegate.setupDatabase();
    std::cerr.rdbuf(old);
    DatabaseStep step{console.str(), "", ""};
    // Without an open queue the path and the verb stay empty, which is how the full-disk test
    // recognises a first launch that ended with no database.
    if (delegate.queue) {
        step.queuePath = delegate.queue->path();
        delegate.queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto rows = db.executeQuery("SELECT english FROM verb WHERE _id = 1");
            if (rows->next())
                step.english1 = rows->stringForColumn("english");
        });
    }
    return step;
}

// The search resumes one character after each hit, so overlapping hits count as well: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Makes `folder` read-only for this process and its children: by its mode for a user,
// by a read-only bind mount in a mount namespace of the process's own for root, whom
// modes do not stop. False when neither can be done here.
bool makeReadOnly(const std::string& folder) {
    // The bits 0555 take away write permission from the owner too, which is enough for an ordinary
    // user.
    if (geteuid() != 0)
        return chmod(folder.c_str(), 0555) == 0;
    // The steps depend on each other. The private propagation keeps the later mounts from reaching
    // the rest of the system, the bind mount turns the folder into a mount point, and only a mount
    // point can be remounted read-only. It changes the whole process, so call it in a forked
    // child.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Opening for both reading and writing keeps the existing content; writing alone would truncate
// the file. The file must already exist, and it keeps its length as long as the range lies inside
// it.
void overwriteBytes(const std::string& path, std::uintmax_t offset, std::uintmax_t length, char byte) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file << std::string(length, byte);
}

// The first page of a table's rows zeroed, as a disk that lost it leaves it.
void zeroRootPage(const std::string& path, const std::string& table) {
    auto pageSize = std::stoul(test::querySql(path, "PRAGMA page_size").at(0).at(0));
    // SQLite numbers its pages from 1, so a table rooted at page 3 with pages of 4096 bytes starts
    // at offset 8192. Both values are read through SQL before the page is destroyed.
    auto root = std::stoul(
        test::querySql(path, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").at(0).at(0));
    overwriteBytes(path, (root - 1) * pageSize, pageSize, '\0');
}

// Runs the install in a child process that dies at `point`, as a kill would leave it.
void installKilledAt(const std::string& point) {
    // The child leaves through _exit at every turn, so no destructor, exit handler or test
    // framework code runs in it. Status 0 means that the point was reached; 3 means that the
    // install finished or threw without getting there, which the parent reports as a failure.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AppDelegate delegate;
        delegate.installProgressObserver = [&](const std::string& reached) {
            if (reached == point)
                _exit(0);
        };
        try {
            delegate.installDatabase();
        } catch (...) {
        }
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the install did not reach " << point;
}
} // namespace

TEST_F(DatabaseFileTest, FirstLaunchCopiesThePackagedFileAndRecordsTheVersion) {
    AppDelegate().installDatabase();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_EQ(english1(), "go");
    EXPECT_TRUE(favourites().empty());
    // The staging file has become the working copy and must not stay behind under its own name.
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));
}

TEST_F(DatabaseFileTest, CurrentCopyIsLeftAloneButTheVersionIsStoredAgain) {
    AppDelegate().installDatabase();
    test::execSql(app.workingCopyPath(), "INSERT INTO favourite(verbid) VALUES(2)");
    auto before = fs::last_write_time(app.workingCopyPath());
    // The settings file gone from the disk: only storing the version again (and
    // synchronising) brings it back.
    std::string settingsFile = kit::UserDefaults::standard().filePath();
    // The version is still held in memory, so the install goes on treating the copy as current.
    fs::remove(settingsFile);
    // Packaged file gone: proves nothing is copied.
    fs::remove(app.packagedPath());
    AppDelegate().installDatabase();
    EXPECT_EQ(fs::last_write_time(app.workingCopyPath()), before);
    EXPECT_EQ(favourites(), (Rows{{"2"}}));
    EXPECT_EQ(installedVersion(), "2.0");
    // A new object reads the file itself, which shows that the version reached the disk and not
    // just the shared object.
    EXPECT_EQ(kit::UserDefaults(settingsFile).stringForKey("installed_version"), "2.0");
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

// A matching version is not enough to skip the copying: the file has to be there as well.
TEST_F(DatabaseFileTest, SameVersionWithAMissingCopyCopiesAgainWithNothingToCarry) {
    AppDelegate().installDatabase();
    fs::remove(app.workingCopyPath());
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    EXPECT_TRUE(favourites().empty());
    EXPECT_EQ(installedVersion(), "2.0");
}

TEST_F(DatabaseFileTest, UpdateReplacesVerbsAndCarriesFavouritesAndHistory) {
    installOldCopy(kUserRows);
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");                 // the packaged rows replace the old ones
    EXPECT_EQ(favourites(), kCarriedFavourites); // NULL verb ids are not carried
    EXPECT_EQ(history(), kCarriedHistory);
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

TEST_F(DatabaseFileTest, CarriedRowsAreWrittenInOneTransaction) {
    installOldCopy(kUserRows);
    std::uint32_t packaged = changeCounter(app.packagedPath());
    AppDelegate().installDatabase();
    // The new copy begins as the packaged file and so inherits its counter. One transaction for
    // all carried rows adds 1; a transaction for each of the five rows would add 5.
    EXPECT_EQ(changeCounter(app.workingCopyPath()), packaged + 1);
}

TEST_F(DatabaseFileTest, UnreadableOldCopyIsReplacedWithNothingCarried) {
    installOldCopy("");
    // The stored version differs here, so this is an update, and an old copy that is no database
    // is replaced without a line in the crash log. The damage tests below expect a line because
    // there the version is current.
    std::ofstream(app.workingCopyPath(), std::ios::trunc)
        << "garbage that is no database at all, not even a header";
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

TEST_F(DatabaseFileTest, FailedReadIsLoggedAndKeepsWhatWasRead) {
    installOldCopy(kUserRows);
    // With the history table gone its read fails, but the favourites must still be carried and the
    // install must still complete.
    test::execSql(app.workingCopyPath(), "DROP TABLE history");
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_TRUE(history().empty());
    ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
    EXPECT_EQ(kit::CrashReporter::shared().lines().front(),
              "An error occurred when reading migration settings: no such table: history (1)");
}

TEST_F(DatabaseFileTest, FailedCarryOverKeepsTheOldCopyAndTriesAgainNextLaunch) {
    installOldCopy(kUserRows);
    // A packaged file that refuses the second favourite.
    test::execSql(app.packagedPath(), "CREATE TRIGGER no_one BEFORE INSERT ON favourite WHEN NEW.verbid = 1 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Favourite 3 goes in before the trigger stops favourite 1, so the failure comes in the middle
    // of the carry-over. The old copy must still show all four rows, the NULL one included, since
    // only the staging file was touched.
    EXPECT_THROW(AppDelegate().installDatabase(), kit::Error);
    ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
    EXPECT_EQ(kit::CrashReporter::shared().lines().front(),
              "An error occurred when inserting migration settings: refused (19)");
    EXPECT_EQ(english1(), "old");
    EXPECT_EQ(favourites(), (Rows{{"3"}, {"NULL"}, {"1"}, {"5"}}));
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));

    // Builds a fresh packaged file beside the old one and renames it into place, which gets rid of
    // the trigger.
    test::createFixtureDatabase(app.packagedPath() + ".fixed");
    fs::rename(app.packagedPath() + ".fixed", app.packagedPath());
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_EQ(history(), kCarriedHistory);
}

TEST_F(DatabaseFileTest, FailingStepsThrowAndLoseNothing) {
    // These overrides make the lookup of either path fail: one throws at once, the other names a
    // file that does not exist.
    struct BrokenDocuments : AppDelegate {
        kit::URL databaseURL() override { throw kit::Error("test", 4, "no documents folder"); }
    };
    struct MissingPackage : AppDelegate {
        kit::URL packagedDatabaseURL() override { return kit::URL::fileURLWithPath("/nonexistent/verbs.db"); }
    };
    installOldCopy(kUserRows);
    EXPECT_THROW(BrokenDocuments().installDatabase(), kit::Error);
    EXPECT_THROW(MissingPackage().installDatabase(), kit::Error);
    for (const std::string point : {"staged", "carried"}) {
        AppDelegate failing;
        // Throwing from the progress observer plays the part of an error at that stage, after the
        // staging file exists but before the working copy is replaced.
        failing.installProgressObserver = [&](const std::string& reached) {
            if (reached == point)
                throw kit::Error("test", 5, "failed at " + point);
        };
        EXPECT_THROW(failing.installDatabase(), kit::Error) << point;
    }
    // Checked after all four failures in a row, so the old copy has to survive repeated attempts
    // and not just one.
    EXPECT_EQ(english1(), "old");
    EXPECT_EQ(favourites().size(), 4u);
    EXPECT_EQ(installedVersion(), "1.0");

    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_EQ(history(), kCarriedHistory);
}

TEST_F(DatabaseFileTest, KilledAtAnyPointTheNextLaunchEndsWithEveryRow) {
    // The points are those the install reports as it goes. The first three leave the old copy in
    // place; after "replaced" the new one is there, and the following launch must neither lose its
    // rows nor carry them twice.
    for (const std::string point : {"staged", "carrying", "carried", "replaced", "recorded"}) {
        SCOPED_TRACE(point);
        fs::remove_all(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        installOldCopy(kUserRows);

        installKilledAt(point);
        // The child wrote the settings file; read it back as the next launch would.
        kit::UserDefaults::standard() = kit::UserDefaults(kit::UserDefaults::standard().filePath());

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        EXPECT_EQ(favourites(), kCarriedFavourites);
        EXPECT_EQ(history(), kCarriedHistory);
        EXPECT_EQ(installedVersion(), "2.0");
    }
}

// The leftover text is no database, so the install must start its staging file afresh instead of
// building on what it finds there.
TEST_F(DatabaseFileTest, StaleStagingFileFromAnEarlierKillIsReplaced) {
    installOldCopy(kUserRows);
    std::ofstream(app.workingCopyPath() + AppDelegate::stagingSuffix) << "half a copy";
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));
}

// SQLite finds a journal or WAL by the name of its database. One left by a dead writer would be
// applied to a new file put under the same name, bringing back 'stale' verbs or altering the rows.
// Each case leaves such a file and expects the installed copy to show no trace of it.
TEST_F(DatabaseFileTest, WhatAKilledWriterLeftBesideTheFilesNeverReachesTheNewCopy) {
    const std::string staging = app.workingCopyPath() + AppDelegate::stagingSuffix;
    struct Case {
        std::string name;
        bool update;        // an update carrying the user's rows, else a reinstall of a lost copy
        std::string writer; // the file the killed writer had open
        std::string sql;
    } cases[] = {
        // A kill in the middle of a carry-over leaves the journal of an older staging copy.
        {"journal of the staging copy", true, staging,
         "PRAGMA synchronous = OFF; BEGIN; UPDATE verb SET english = 'stale'; DELETE FROM favourite;"},
        {"WAL of the staging copy", true, staging,
         "PRAGMA journal_mode = WAL; UPDATE verb SET english = 'stale'; INSERT INTO favourite(verbid) "
         "VALUES(2);"},
        {"WAL of a working copy since lost", false, app.workingCopyPath(),
         "PRAGMA journal_mode = WAL; UPDATE verb SET english = 'stale'; INSERT INTO favourite(verbid) "
         "VALUES(2);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        if (c.update) {
            installOldCopy(kUserRows);
            // Gives the writer a real database under the staging name, as an interrupted
            // carry-over would have had.
            fs::copy_file(app.workingCopyPath(), staging);
        } else {
            AppDelegate().installDatabase();
        }
        test::execSqlAndDie(c.writer, c.sql);
        // Makes sure the scene is set: without a leftover journal or WAL the case would pass while
        // proving nothing.
        ASSERT_TRUE(fs::exists(c.writer + "-journal") || fs::exists(c.writer + "-wal"));
        // Removes the database alone and leaves its WAL beside the place where the new copy will
        // go.
        if (!c.update)
            fs::remove(app.workingCopyPath());

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        EXPECT_EQ(favourites(), c.update ? kCarriedFavourites : Rows{});
        EXPECT_EQ(history(), c.update ? kCarriedHistory : Rows{});
    }
}

TEST_F(DatabaseFileTest, TheNewCopyReachesTheDiskBeforeItsRenameAndTheRenameAfterIt) {
    installOldCopy(kUserRows);
    // The paths reported by fsync are resolved ones, so the folder must be resolved too or the
    // comparison would fail behind a symbolic link.
    const std::string documents = fs::canonical(app.documentsPath()).string();
    const std::string staging = documents + "/verbs.db" + AppDelegate::stagingSuffix;
    std::vector<std::string> synced;
    // The rename makes the staging name disappear, so its absence when the folder is synced proves
    // that the rename has already happened.
    gSynced = [&](const std::string& path) {
        if (path == staging)
            synced.push_back("new copy");
        else if (path == documents)
            synced.push_back(fs::exists(staging) ? "folder before the rename" : "folder after the rename");
    };
    AppDelegate().installDatabase();
    gSynced = nullptr;
    // Data first, then the folder: a power cut after the rename must not find a name whose content
    // never reached the disk, and the rename itself lasts only once the folder is synced.
    EXPECT_EQ(synced, (std::vector<std::string>{"new copy", "folder after the rename"}));
}

// The version stays at 2.0 throughout, so it is the state of the file and not an update that must
// set off the new install. The two flags say which of the user's tables can still be read after
// the damage.
TEST_F(DatabaseFileTest, DamagedCurrentCopyIsInstalledAgainWithWhatCanStillBeRead) {
    auto overwrite = overwriteBytes;
    // The returned function keeps its own copy of the table name, since it is called long after
    // losePage has returned.
    auto losePage = [](const std::string& table) {
        return [table](const std::string& path) { zeroRootPage(path, table); };
    };
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> damage;
        bool favouritesReadable, historyReadable;
    } cases[] = {
        {"emptied", [](const std::string& path) { fs::resize_file(path, 0); }, false, false},
        {"cut inside its header", [](const std::string& path) { fs::resize_file(path, 50); }, false, false},
        // Down to its schema and first table: the user's rows went with the rest.
        {"cut short", [](const std::string& path) { fs::resize_file(path, 2 * 4096); }, false, false},
        // Cut inside a page: the torn page's rows read as nulls, and none of them is carried.
        {"cut inside a page",
         [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2 + 1000); }, true, false},
        {"zeroed", [&](const std::string& path) { overwrite(path, 0, fs::file_size(path), '\0'); }, false,
         false},
        {"overwritten", [&](const std::string& path) { overwrite(path, 0, fs::file_size(path), 'x'); }, false,
         false},
        {"another database in its place",
         [](const std::string& path) {
             // The replacement is a perfectly valid database, so the check has to look for the
             // expected tables and not only for a readable file.
             fs::remove(path);
             test::execSql(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');");
         },
         false, false},
        {"verb rows lost", losePage("verb"), true, true},
        {"made before the search's tables of forms",
         [](const std::string& path) {
             // Nothing is corrupt here either: a copy that lacks tables the packaged file has
             // counts as damaged, and all of the user's rows come across.
             test::execSql(path, "DROP TABLE verb_forms; DROP TABLE form_prefix;");
         },
         true, true},
        {"verb and favourite rows lost",
         [&](const std::string& path) {
             losePage("verb")(path);
             // Deletes the table's entry from the schema itself, so the favourites are out of
             // reach while the history can still be read.
             test::execSql(
                 path, "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'favourite';");
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installCopyWithUserRows();
        c.damage(app.workingCopyPath());
        // Drops whatever the preparation logged, so that the count below covers the repair alone.
        kit::CrashReporter::shared().resetForTesting();

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        EXPECT_EQ(favourites(), c.favouritesReadable ? kCarriedFavourites : Rows{});
        EXPECT_EQ(history(), c.historyReadable ? kCarriedHistory : Rows{});
        EXPECT_EQ(installedVersion(), "2.0");
        const auto& lines = kit::CrashReporter::shared().lines();
        // rfind with position 0 matches only at the start of a line. The damage must be announced
        // exactly once, however many things are wrong with the file.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.rfind("The verb database is damaged and is installed again: ",
                                                      0) == 0;
                                }),
                  1)
            << (lines.empty() ? "" : lines.front());
    }
}

TEST_F(DatabaseFileTest, FailedUpdateRunsOnTheOldCopyAndTriesAgainAtTheNextLaunch) {
    const std::string packaged = app.packagedPath();
    struct Case {
        std::string name;
        // `fail` breaks the packaged file and `mend` undoes exactly that, so the second launch
        // differs from the first only in the package.
        std::function<void()> fail, mend;
    } cases[] = {
        {"refused insert",
         [&] {
             test::execSql(packaged, "CREATE TRIGGER no_one BEFORE INSERT ON favourite "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
         },
         [&] { test::execSql(packaged, "DROP TRIGGER no_one"); }},
        {"packaged file missing", [&] { fs::rename(packaged, packaged + ".away"); },
         [&] { fs::rename(packaged + ".away", packaged); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        installOldCopy(kUserRows);
        c.fail();
        {
            // The inner scope ends the first launch, delegate and queue included, before the
            // package is mended and the next one begins.
            AppDelegate delegate;
            auto step = runDatabaseStep(delegate);
            EXPECT_EQ(step.queuePath, app.workingCopyPath());
            EXPECT_EQ(step.english1, "old");
            // The message has to open the output and come only once, while the app goes on with
            // the old copy at version 1.0.
            EXPECT_EQ(step.console.rfind("Unable to initialise database ", 0), 0u) << step.console;
            EXPECT_EQ(occurrences(step.console, "Unable to initialise database "), 1u);
            EXPECT_EQ(installedVersion(), "1.0");
        }
        c.mend();
        AppDelegate next;
        auto step = runDatabaseStep(next);
        EXPECT_EQ(step.console, "");
        EXPECT_EQ(step.english1, "go");
        EXPECT_EQ(favourites(), kCarriedFavourites);
        EXPECT_EQ(installedVersion(), "2.0");
    }
}

// A launch that cannot write beside the database must still open the old copy and report the
// failure once. It runs in a child because the read-only state may be a mount that belongs to the
// whole process; the mount goes away with the child.
TEST_F(DatabaseFileTest, ReadOnlyDocumentsRunOnTheOldCopy) {
    installOldCopy(kUserRows);
    test::TemporaryFolder out;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Status 2 tells the parent to skip the test, as opposed to failing it.
        if (!makeReadOnly(app.documentsPath()))
            _exit(2);
        AppDelegate delegate;
        auto step = runDatabaseStep(delegate);
        // The report goes to a folder that is still writable. The console text comes last because
        // it may span several lines; the parent reads it up to a zero byte, which means to the
        // end.
        std::ofstream(out.file("step")) << step.queuePath << '\n' << step.english1 << '\n' << step.console;
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A changed mode stays on the disk after the child has gone, so it is restored before the
    // documents are needed again.
    chmod(app.documentsPath().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "a folder cannot be made read-only here";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(out.file("step"));
    std::string queuePath, english, console;
    std::getline(in, queuePath);
    std::getline(in, english);
    std::getline(in, console, '\0');
    EXPECT_EQ(queuePath, app.workingCopyPath());
    EXPECT_EQ(english, "old");
    EXPECT_EQ(console.rfind("Unable to initialise database ", 0), 0u) << console;
    EXPECT_EQ(occurrences(console, "Unable to initialise database "), 1u);

    // The child wrote the settings file; read it back as the next launch would.
    kit::UserDefaults::standard() = kit::UserDefaults(kit::UserDefaults::standard().filePath());
    EXPECT_EQ(installedVersion(), "1.0");
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    EXPECT_EQ(favourites(), kCarriedFavourites);
}

TEST_F(DatabaseFileTest, ACopyCutShortGivesTheRowsStillInItAndSaysWhatWasLost) {
    struct Case {
        std::string name;
        // Zero stands for the other kind of cut, down to three pages.
        std::uintmax_t cut;       // bytes taken off the end
        Rows favourites, history; // what the next launch still has
        std::string loss;
    } cases[] = {
        // The last pages hold other data: every user row survives.
        {"by 8 KB", 8192, kCarriedFavourites, kCarriedHistory, "every row could be read"},
        // Down to the verb and conjugation pages: the user's tables are lost with their pages.
        {"to its first three pages", 0, {}, {}, "neither the favourites nor the history could all be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra table is made last and its 65536 bytes fill some sixteen pages of 4096 at the
        // end of the file. Cutting 8192 bytes takes two of them and leaves the user's pages alone.
        installCopyWithUserRows("CREATE TABLE later(data BLOB); INSERT INTO later VALUES(zeroblob(65536));");
        auto size = fs::file_size(app.workingCopyPath());
        fs::resize_file(app.workingCopyPath(), c.cut ? size - c.cut : 3 * 4096);
        kit::CrashReporter::shared().resetForTesting();

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        EXPECT_EQ(favourites(), c.favourites);
        EXPECT_EQ(history(), c.history);
        const auto& lines = kit::CrashReporter::shared().lines();
        ASSERT_FALSE(lines.empty());
        // The first line gives the reason for the new install and the last one sums up the rescue:
        // for the first case "3 favourites, 2 history entries; every row could be read".
        EXPECT_EQ(lines.front(),
                  "The verb database is damaged and is installed again: the file is shorter than "
                  "its header says");
        EXPECT_EQ(lines.back(),
                  "Rows carried out of the damaged verb database: " + std::to_string(c.favourites.size()) +
                      " favourites, " + std::to_string(c.history.size()) + " history entries; " + c.loss);
        EXPECT_FALSE(fs::exists(app.workingCopyPath() + DatabaseInstaller::salvageSuffix));
    }
}

// Damage that the launch check does not notice is found later, by an ordinary statement. That
// statement leaves a mark file beside the copy, and the next install takes the mark as its reason
// to rebuild, then removes it. An SQL mistake must leave no mark, or a healthy copy would be
// replaced.
TEST_F(DatabaseFileTest, ADamagedPageFoundByAStatementIsRepairedAtTheNextLaunch) {
    const std::string mark = app.workingCopyPath() + DatabaseInstaller::damageMarkSuffix;
    struct Case {
        std::string name;
        bool zeroPage; // the conjugation table's page is zeroed, else the statement is only wrong
        std::function<void(kit::DatabaseHandle&)> statement;
    } cases[] = {
        {"rows stepped over a zeroed page", true,
         [](kit::DatabaseHandle& db) {
             auto rows = db.executeQuery("SELECT verb FROM conjugation WHERE verbid = 1");
             while (rows->next()) {
             }
         }},
        {"update over a zeroed page", true,
         [](kit::DatabaseHandle& db) { db.executeUpdate("UPDATE conjugation SET display = 1"); }},
        {"a statement that is only wrong", false,
         [](kit::DatabaseHandle& db) { db.executeQuery("SELECT nothing FROM nowhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installCopyWithUserRows();
        if (c.zeroPage)
            zeroRootPage(app.workingCopyPath(), "conjugation");
        kit::CrashReporter::shared().resetForTesting();
        {
            // The launch's check passes: the damage is where it does not look.
            AppDelegate launch;
            auto step = runDatabaseStep(launch);
            ASSERT_EQ(step.english1, "go");
            launch.queue->withDatabase([&](kit::DatabaseHandle& db) {
                // The statements are expected to fail; what counts is the mark they leave, so the
                // error ends here.
                try {
                    c.statement(db);
                } catch (const kit::DatabaseError&) {
                }
            });
        }
        EXPECT_EQ(fs::exists(mark), c.zeroPage);

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "SELECT verb FROM conjugation WHERE verbid = 1"),
                  (Rows{{"aller"}}));
        // Carried only when the copy was made again: a carry-over leaves out NULL verb ids.
        EXPECT_EQ(favourites(), (c.zeroPage ? kCarriedFavourites : Rows{{"3"}, {"NULL"}, {"1"}, {"5"}}));
        EXPECT_EQ(history(), kCarriedHistory);
        EXPECT_FALSE(fs::exists(mark));
        // The first line is logged when the statement fails, the other two by the install that
        // follows.
        const std::vector<std::string> repaired = {
            "The verb database is damaged and is installed again at the next launch: database disk image is "
            "malformed",
            "The verb database is damaged and is installed again: a statement found it damaged: database "
            "disk "
            "image is malformed",
            "Rows carried out of the damaged verb database: 3 favourites, 2 history entries; every row could "
            "be "
            "read"};
        EXPECT_EQ(crashLines(), c.zeroPage ? repaired : std::vector<std::string>{});
    }
}

// Mounts a file system of `kilobytes` over `folder` in a mount namespace of this process's
// own, as a full disk; false when that cannot be done here.
bool mountSmallDisk(const std::string& folder, int kilobytes) {
    // The new mount hides whatever the folder held, so files needed on the small disk must be put
    // there afterwards. Like makeReadOnly, it is meant for a forked child, and the private
    // propagation keeps the mount from spreading.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k").c_str()) ==
               0;
}

TEST_F(DatabaseFileTest, ACopyThatDoesNotFitLeavesNothingBehindAndSaysWhy) {
    for (bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "first launch");
        fs::remove_all(app.documentsPath());
        fs::create_directories(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        // The package is made anew in each round, because the previous round added the bulk table
        // to it.
        fs::remove(app.packagedPath());
        test::createFixtureDatabase(app.packagedPath());
        test::TemporaryFolder out;
        if (update) {
            installOldCopy(kUserRows);
            // The old copy waits outside the documents folder, which the mount is about to cover;
            // the child copies it in once the small disk is there.
            fs::rename(app.workingCopyPath(), out.file("old.db"));
        }
        // A packaged file larger than the disk it is copied to.
        test::execSql(app.packagedPath(),
                      "CREATE TABLE bulk(data BLOB); INSERT INTO bulk VALUES(zeroblob(1048576));");
        // The blob alone takes 1024 KB against a disk of 256 KB, so the copying must run out of
        // space partway.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!mountSmallDisk(app.documentsPath(), 256))
                _exit(2);
            if (update)
                fs::copy_file(out.file("old.db"), app.workingCopyPath());
            AppDelegate delegate;
            auto step = runDatabaseStep(delegate);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(app.documentsPath()))
                left.push_back(entry.path().filename().string());
            // Directory entries come in no fixed order.
            std::sort(left.begin(), left.end());
            {
                std::ofstream report(out.file("step"));
                // Four lines and then the console text; the parent reads them back in this same
                // order, so a new field has to be added on both sides.
                report << step.queuePath << '\n' << step.english1 << '\n' << installedVersion() << '\n';
                for (const auto& name : left)
                    report << name << ' ';
                report << '\n' << step.console;
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "no file system can be mounted here (needs a mount namespace of one's own)";
        ASSERT_EQ(WEXITSTATUS(status), 0);

        std::ifstream in(out.file("step"));
        std::string queuePath, english, version, left, console;
        std::getline(in, queuePath);
        std::getline(in, english);
        std::getline(in, version);
        std::getline(in, left);
        std::getline(in, console, '\0');
        // No staging copy keeps the space; the old copy stays in use.
        EXPECT_EQ(left, update ? "verbs.db " : "") << console;
        // A first launch has nothing to fall back on and opens no queue, whereas a failed update
        // goes on with the old copy and its version.
        EXPECT_EQ(queuePath, update ? app.workingCopyPath() : "");
        EXPECT_EQ(english, update ? "old" : "");
        EXPECT_EQ(version, update ? "1.0" : "(absent)");
        EXPECT_EQ(console.rfind("Unable to initialise database ", 0), 0u) << console;
        EXPECT_NE(console.find("No space left on device"), std::string::npos) << console;
    }
}

TEST_F(DatabaseFileTest, ACopyWhoseVersionCannotBeRecordedIsNotMadeAgain) {
    // Settings that cannot be saved: their folder is a file.
    const std::string preferences = app.containerPath() + "/Library/Preferences";
    // With a plain file where the folder should be, saving the settings fails with "Not a
    // directory". The install itself must not throw for that, only log it.
    fs::remove_all(preferences);
    fs::create_directories(app.containerPath() + "/Library");
    std::ofstream(preferences) << "not a folder";
    AppDelegate().installDatabase();
    EXPECT_EQ(crashLines(),
              (std::vector<std::string>{
                  "The installed version of the verb database could not be recorded: Not a directory"}));
    test::execSql(app.workingCopyPath(), "INSERT INTO favourite(verbid) VALUES(2)");
    auto before = fs::last_write_time(app.workingCopyPath());

    // The next launch has no recorded version; the packaged file gone proves nothing is copied.
    kit::UserDefaults::standard() = kit::UserDefaults(kit::UserDefaults::standard().filePath());
    ASSERT_EQ(installedVersion(), "(absent)");
    fs::rename(app.packagedPath(), app.packagedPath() + ".away");
    // A second copying would throw, as the package is away. The install must therefore recognise
    // the copy as current although no version is stored.
    EXPECT_NO_THROW(AppDelegate().installDatabase());
    EXPECT_EQ(fs::last_write_time(app.workingCopyPath()), before);
    EXPECT_EQ(favourites(), (Rows{{"2"}}));

    // An update is still an update.
    fs::rename(app.packagedPath() + ".away", app.packagedPath());
    // The same missing record must not hide a real change of version: the file is replaced now,
    // and favourite 2 is carried into it.
    app.setVersion("3.0");
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    EXPECT_NE(fs::last_write_time(app.workingCopyPath()), before);
    EXPECT_EQ(favourites(), (Rows{{"2"}}));
}
