/*
 * Checks how the app delegate replaces the working database by the packaged one and carries the
 * user's favourites and history over, whatever fails on the way. The usual course is to install as
 * version 1.0, add user rows, raise the version to 2.0, disturb something and install again. The
 * outcome is read from the recorded version, from the rows in the file and from the crash
 * reporter's lines. Tests stop the install at named progress points by throwing or by ending a
 * child process, and a replaced fsync shows the order of disk writes.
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
// Empty except while a test listens, and fsync then just does its work. It is global because a C
// function has no other way to reach the test's state.
std::function<void(const std::string& path)> gSynced;
}
extern "C" int fsync(int fd) {
    if (gSynced) {
        char target[4096];
        // On Linux the link /proc/self/fd/N names the file behind descriptor N. readlink adds no
        // closing zero, so the returned length is what bounds the path. On failure it is -1, and
        // the hook is skipped while the sync still goes ahead.
        ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
        if (length > 0)
            gSynced(std::string(target, static_cast<std::size_t>(length)));
    }
    // Goes to the kernel directly: calling fsync here would call this function again without end.
    // The result and errno reach the caller as usual.
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {
using Rows = std::vector<std::vector<std::string>>;

struct DatabaseFileTest : ::testing::Test {
    test::AppFixture app;

    // The crash reporter is shared by the whole process, so lines from an earlier test would
    // otherwise be counted in this one.
    void SetUp() override { kit::CrashReporter::shared().resetForTesting(); }

    // A missing entry reads as "(absent)", so a failed comparison says so plainly.
    std::string installedVersion() {
        return kit::UserDefaults::standard().stringForKey("installed_version").value_or("(absent)");
    }

    // An installed working copy of version 1.0 with the user's rows.
    void installOldCopy(const std::string& userRows) {
        // The order matters: the install must record 1.0 before the version is raised, since the
        // difference is what makes the next install an update.
        app.setVersion("1.0");
        AppDelegate().installDatabase();
        test::execSql(app.workingCopyPath(), userRows);
        // Marks the old copy. After a successful update the first verb reads "go" again, so one
        // value tells which file is in place.
        test::execSql(app.workingCopyPath(), "UPDATE verb SET english = 'old' WHERE _id = 1");
        app.setVersion("2.0");
    }

    // Ordered by row id, so comparing the result also checks that carried rows keep their order.
    Rows favourites() {
        return test::querySql(app.workingCopyPath(), "SELECT verbid FROM favourite ORDER BY _id");
    }
    Rows history() {
        return test::querySql(app.workingCopyPath(), "SELECT verbid, timestamp FROM history ORDER BY _id");
    }
    std::string english1() {
        return test::querySql(app.workingCopyPath(), "SELECT english FROM verb WHERE _id = 1").at(0).at(0);
    }
};

// Four favourites, one of them NULL. The carry-over leaves the NULL out, so 3, NULL, 1, 5 becomes
// 3, 1, 5. Both history rows are kept.
const char* kUserRows = "INSERT INTO favourite(verbid) VALUES(3),(NULL),(1),(5);"
                        "INSERT INTO history(verbid, timestamp) VALUES(2, 819000000.75),(4, 819000100.25);";
const Rows kCarriedFavourites = {{"3"}, {"1"}, {"5"}};
// Timestamps keep their fraction, so two views within one second keep their order.
const Rows kCarriedHistory = {{"2", "819000000.75"}, {"4", "819000100.25"}};

// The file change counter of a database (header bytes 24 to 27), which every write
// transaction raises by one.
std::uint32_t changeCounter(const std::string& path) {
    // Reads the file directly and not through SQLite. A file shorter than 28 bytes leaves zeros in
    // the rest of the array.
    std::ifstream in(path, std::ios::binary);
    unsigned char bytes[28] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // The counter is stored with its highest byte first: 0, 0, 1, 2 gives 1 * 256 + 2 = 258. Each
    // byte is widened before its shift, because a byte of 128 or more shifted by 24 would not fit
    // a signed int.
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

// Runs setupDatabase, not installDatabase as the other tests do, to see how a launch deals with a
// failed install: it reports and goes on.
DatabaseStep runDatabaseStep(AppDelegate& delegate) {
    std::ostringstream console;
    auto* old = std::cerr.rdbuf(console.rdbuf());
    delegate.setupDatabase();
    // Put back before `console` goes out of scope, since the stream would otherwise keep a dead
    // buffer.
    std::cerr.rdbuf(old);
    DatabaseStep step{console.str(), "", ""};
    // Without a queue, path and verb stay empty, which differs from the values the tests expect.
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
    // chmod changes the folder itself, not just this process's view of it, so the caller has to
    // restore the mode afterwards.
    if (geteuid() != 0)
        return chmod(folder.c_str(), 0555) == 0;
    // Each step needs the one before. The process gets its own mount namespace, and its mounts are
    // made private so that nothing spreads to the rest of the system. The folder is then bound
    // onto itself to become a mount point, and only a remount makes that point read-only. The
    // mount disappears with the last process in the namespace, so this belongs in a child.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Runs the install in a child process that dies at `point`, as a kill would leave it.
void installKilledAt(const std::string& point) {
    // The child shares no memory with the test, so the parent sees only the files it leaves and
    // its exit status.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AppDelegate delegate;
        delegate.installProgressObserver = [&](const std::string& reached) {
            // _exit runs no destructors and flushes no buffers, so staging files and journals stay
            // as they are at that moment. Status 0 means that the point was reached.
            if (reached == point)
                _exit(0);
        };
        // An exception must not leave the child's branch, or the child would carry on inside the
        // test framework as a second test run.
        try {
            delegate.installDatabase();
        } catch (...) {
        }
        // Reached when the install finished or threw without passing `point`. The parent turns
        // status 3 into a failure, so a misspelt or removed point cannot pass unnoticed.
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
    // The copy is built under the staging name and then renamed, so nothing may be left under that
    // name.
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));
}

TEST_F(DatabaseFileTest, CurrentCopyIsLeftAloneButTheVersionIsStoredAgain) {
    AppDelegate().installDatabase();
    test::execSql(app.workingCopyPath(), "INSERT INTO favourite(verbid) VALUES(2)");
    // Taken after the insert, so an equal time later means that the install did not write to the
    // file.
    auto before = fs::last_write_time(app.workingCopyPath());
    // The settings file gone from the disk: only storing the version again (and
    // synchronising) brings it back.
    std::string settingsFile = kit::UserDefaults::standard().filePath();
    fs::remove(settingsFile);
    // Packaged file gone: proves nothing is copied.
    fs::remove(app.packagedPath());
    AppDelegate().installDatabase();
    EXPECT_EQ(fs::last_write_time(app.workingCopyPath()), before);
    EXPECT_EQ(favourites(), (Rows{{"2"}}));
    EXPECT_EQ(installedVersion(), "2.0");
    // Read by a new object from the file, because the shared one could answer from memory.
    EXPECT_EQ(kit::UserDefaults(settingsFile).stringForKey("installed_version"), "2.0");
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

TEST_F(DatabaseFileTest, SameVersionWithAMissingCopyCopiesAgainWithNothingToCarry) {
    AppDelegate().installDatabase();
    // The recorded version still matches, so the version alone must not decide that there is
    // nothing to do.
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
    // The new copy starts as a copy of the packaged file and so with the same counter, which makes
    // this the base to compare with.
    std::uint32_t packaged = changeCounter(app.packagedPath());
    AppDelegate().installDatabase();
    // If the packaged counter is 7, one transaction gives 8. One for each table would give 9, and
    // one for each of the five carried rows would give 12.
    EXPECT_EQ(changeCounter(app.workingCopyPath()), packaged + 1);
}

TEST_F(DatabaseFileTest, UnreadableOldCopyIsReplacedWithNothingCarried) {
    installOldCopy("");
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the install reads it.
    std::ofstream(app.workingCopyPath(), std::ios::trunc)
        << "garbage that is no database at all, not even a header";
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    // An unreadable old copy is not reported during an update. The same damage in a copy of the
    // current version is, as a later test checks.
    EXPECT_TRUE(kit::CrashReporter::shared().lines().empty());
}

TEST_F(DatabaseFileTest, FailedReadIsLoggedAndKeepsWhatWasRead) {
    installOldCopy(kUserRows);
    // Favourites can still be read and history cannot, so a failure in one table must not cost the
    // rows of the other.
    test::execSql(app.workingCopyPath(), "DROP TABLE history");
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    // The query works because the new copy has its own history table, only without rows.
    EXPECT_TRUE(history().empty());
    ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
    // The number in brackets is SQLite's error code, 1 being its general error.
    EXPECT_EQ(kit::CrashReporter::shared().lines().front(),
              "An error occurred when reading migration settings: no such table: history (1)");
}

TEST_F(DatabaseFileTest, FailedCarryOverKeepsTheOldCopyAndTriesAgainNextLaunch) {
    installOldCopy(kUserRows);
    // A packaged file that refuses the second favourite.
    test::execSql(app.packagedPath(), "CREATE TRIGGER no_one BEFORE INSERT ON favourite WHEN NEW.verbid = 1 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(AppDelegate().installDatabase(), kit::Error);
    ASSERT_EQ(kit::CrashReporter::shared().lines().size(), 1u);
    // 19 is SQLite's code for a constraint failure, which RAISE(ABORT) reports.
    EXPECT_EQ(kit::CrashReporter::shared().lines().front(),
              "An error occurred when inserting migration settings: refused (19)");
    EXPECT_EQ(english1(), "old");
    // The old copy is untouched, down to the NULL row that a finished update would have dropped.
    EXPECT_EQ(favourites(), (Rows{{"3"}, {"NULL"}, {"1"}, {"5"}}));
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));

    // A packaged file without the trigger is built beside the old one and renamed over it. The
    // recorded version is still 1.0, so the next install tries the update again.
    test::createFixtureDatabase(app.packagedPath() + ".fixed");
    fs::rename(app.packagedPath() + ".fixed", app.packagedPath());
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_EQ(history(), kCarriedHistory);
}

TEST_F(DatabaseFileTest, FailingStepsThrowAndLoseNothing) {
    // Fails when the install asks where the working copy is.
    struct BrokenDocuments : AppDelegate {
        kit::URL databaseURL() override { throw kit::Error("test", 4, "no documents folder"); }
    };
    struct MissingPackage : AppDelegate {
        kit::URL packagedDatabaseURL() override { return kit::URL::fileURLWithPath("/nonexistent/verbs.db"); }
    };
    installOldCopy(kUserRows);
    EXPECT_THROW(BrokenDocuments().installDatabase(), kit::Error);
    EXPECT_THROW(MissingPackage().installDatabase(), kit::Error);
    // The user's file must still be the old one at both points, so a failure there may not lose or
    // change anything.
    for (const std::string point : {"staged", "carried"}) {
        AppDelegate failing;
        failing.installProgressObserver = [&](const std::string& reached) {
            if (reached == point)
                throw kit::Error("test", 5, "failed at " + point);
        };
        EXPECT_THROW(failing.installDatabase(), kit::Error) << point;
    }
    // Checked after four failed installs in a row, two by overridden paths and two by thrown
    // errors, so damage that adds up would show as well.
    EXPECT_EQ(english1(), "old");
    EXPECT_EQ(favourites().size(), 4u);
    EXPECT_EQ(installedVersion(), "1.0");

    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_EQ(history(), kCarriedHistory);
}

TEST_F(DatabaseFileTest, KilledAtAnyPointTheNextLaunchEndsWithEveryRow) {
    // The points lie on both sides of the moment when the new copy takes the old one's place. The
    // next launch may thus find either file, and the rows must come out once, neither lost nor
    // doubled.
    for (const std::string point : {"staged", "carrying", "carried", "replaced", "recorded"}) {
        SCOPED_TRACE(point);
        // Without the folder and the recorded version, each round starts from a first install and
        // owes nothing to the round before.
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

TEST_F(DatabaseFileTest, StaleStagingFileFromAnEarlierKillIsReplaced) {
    installOldCopy(kUserRows);
    // Text that is no database, in the place where the install builds its copy. An install that
    // went on with this file would fail.
    std::ofstream(app.workingCopyPath() + AppDelegate::stagingSuffix) << "half a copy";
    AppDelegate().installDatabase();
    EXPECT_EQ(favourites(), kCarriedFavourites);
    EXPECT_FALSE(fs::exists(app.workingCopyPath() + AppDelegate::stagingSuffix));
}

TEST_F(DatabaseFileTest, WhatAKilledWriterLeftBesideTheFilesNeverReachesTheNewCopy) {
    const std::string staging = app.workingCopyPath() + AppDelegate::stagingSuffix;
    // SQLite finds a journal or WAL by the name of the database beside it. One left by a dead
    // writer would therefore be applied to a new file of the same name, putting old pages into it.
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
            // Gives the writer a real database under the staging name, as an interrupted install
            // would have left.
            fs::copy_file(app.workingCopyPath(), staging);
        } else {
            AppDelegate().installDatabase();
        }
        test::execSqlAndDie(c.writer, c.sql);
        // Makes sure that the writer really left something behind, since the checks below would
        // otherwise pass without testing anything.
        ASSERT_TRUE(fs::exists(c.writer + "-journal") || fs::exists(c.writer + "-wal"));
        // Only the database is removed. Its WAL stays and waits for the new file of the same name.
        if (!c.update)
            fs::remove(app.workingCopyPath());

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        // A lost copy has no rows to carry, so favourite 2, which exists only in the WAL, must not
        // appear either.
        EXPECT_EQ(favourites(), c.update ? kCarriedFavourites : Rows{});
        EXPECT_EQ(history(), c.update ? kCarriedHistory : Rows{});
    }
}

TEST_F(DatabaseFileTest, TheNewCopyReachesTheDiskBeforeItsRenameAndTheRenameAfterIt) {
    installOldCopy(kUserRows);
    // The kernel reports paths with links resolved, so the expected ones must be resolved too or
    // they would never match.
    const std::string documents = fs::canonical(app.documentsPath()).string();
    const std::string staging = documents + "/verbs.db" + AppDelegate::stagingSuffix;
    std::vector<std::string> synced;
    // Syncs of other paths are ignored. At a sync of the folder, a staging file that still exists
    // means that the rename has not happened yet.
    gSynced = [&](const std::string& path) {
        if (path == staging)
            synced.push_back("new copy");
        else if (path == documents)
            synced.push_back(fs::exists(staging) ? "folder before the rename" : "folder after the rename");
    };
    AppDelegate().installDatabase();
    // The hook refers to locals of this test and is called for each fsync in the process, so it
    // must be cleared before they go.
    gSynced = nullptr;
    // The contents come first, so that after a power cut the final name cannot lead to data that
    // was never written. The folder comes last, because the rename itself lasts only once the
    // folder is on the disk.
    EXPECT_EQ(synced, (std::vector<std::string>{"new copy", "folder after the rename"}));
}

TEST_F(DatabaseFileTest, DamagedCurrentCopyIsInstalledAgainWithWhatCanStillBeRead) {
    // Opened for reading and writing, which keeps the rest of the file. Opening for writing alone
    // would empty it.
    auto overwrite = [](const std::string& path, std::uintmax_t offset, std::uintmax_t length, char byte) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file << std::string(length, byte);
    };
    // Where a table's root page lies in the file, as offset and length. SQLite numbers pages from
    // 1, so with pages of 4096 bytes page 3 starts at 2 * 4096 = 8192.
    auto rootPage = [&](const std::string& path, const std::string& table) {
        auto pageSize = std::stoul(test::querySql(path, "PRAGMA page_size").at(0).at(0));
        auto root =
            std::stoul(test::querySql(path, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'")
                           .at(0)
                           .at(0));
        return std::pair{(root - 1) * pageSize, pageSize};
    };
    auto losePage = [&](const std::string& table) {
        // Takes `table` by value, because the returned function runs long after the argument is
        // gone. The two helpers are taken by reference and live as long as the test.
        return [&, table](const std::string& path) {
            auto [offset, length] = rootPage(path, table);
            overwrite(path, offset, length, '\0');
        };
    };
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> damage;
        // Whether each table can still be read after the damage, and so whether its rows are
        // expected in the new copy.
        bool favouritesReadable, historyReadable;
    } cases[] = {
        {"emptied", [](const std::string& path) { fs::resize_file(path, 0); }, false, false},
        {"cut inside its header", [](const std::string& path) { fs::resize_file(path, 50); }, false, false},
        {"cut short", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }, false,
         false},
        {"zeroed", [&](const std::string& path) { overwrite(path, 0, fs::file_size(path), '\0'); }, false,
         false},
        {"overwritten", [&](const std::string& path) { overwrite(path, 0, fs::file_size(path), 'x'); }, false,
         false},
        {"another database in its place",
         [](const std::string& path) {
             // A perfectly valid database but without the app's tables, so checking that the file
             // opens is not enough.
             fs::remove(path);
             test::execSql(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');");
         },
         false, false},
        {"verb rows lost", losePage("verb"), true, true},
        {"made before the search's tables of forms",
         [](const std::string& path) {
             // Nothing is broken here, but tables are missing. The copy still counts as damaged,
             // and both kinds of user rows must be kept.
             test::execSql(path, "DROP TABLE verb_forms; DROP TABLE form_prefix;");
         },
         true, true},
        {"verb and favourite rows lost",
         [&](const std::string& path) {
             losePage("verb")(path);
             // Removes the table's entry from the schema while its pages stay in the file.
             // Favourites can then no longer be read by name, while history still can.
             test::execSql(
                 path, "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'favourite';");
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app.documentsPath());
        kit::UserDefaults::standard().removeObjectForKey("installed_version");
        // This records the current version, so the second install below is no update and only the
        // damage can make it replace the file.
        AppDelegate().installDatabase();
        test::execSql(app.workingCopyPath(), kUserRows);
        c.damage(app.workingCopyPath());
        // Cleared after the damage, so the count below covers the second install alone.
        kit::CrashReporter::shared().resetForTesting();

        AppDelegate().installDatabase();
        EXPECT_EQ(test::querySql(app.workingCopyPath(), "PRAGMA integrity_check"), (Rows{{"ok"}}));
        EXPECT_EQ(english1(), "go");
        EXPECT_EQ(favourites(), c.favouritesReadable ? kCarriedFavourites : Rows{});
        EXPECT_EQ(history(), c.historyReadable ? kCarriedHistory : Rows{});
        EXPECT_EQ(installedVersion(), "2.0");
        const auto& lines = kit::CrashReporter::shared().lines();
        // Counts only lines with this beginning, since failed reads of user rows may add lines of
        // their own. The damage must be reported exactly once.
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
        // `mend` undoes exactly what `fail` did to the packaged file, so the second launch meets a
        // good one and so does the next case.
        std::function<void()> fail, mend;
    } cases[] = {
        {"refused insert",
         [&] {
             // Refuses the first favourite already, unlike the trigger in the earlier test, which
             // lets one through.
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
            // The block ends this delegate, with the queue it opened on the old copy, before the
            // next launch replaces that file.
            AppDelegate delegate;
            auto step = runDatabaseStep(delegate);
            // The failed update must still leave a usable queue, open on the working copy with its
            // old verbs.
            EXPECT_EQ(step.queuePath, app.workingCopyPath());
            EXPECT_EQ(step.english1, "old");
            EXPECT_EQ(step.console.rfind("Unable to initialise database ", 0), 0u) << step.console;
            EXPECT_EQ(occurrences(step.console, "Unable to initialise database "), 1u);
            EXPECT_EQ(installedVersion(), "1.0");
        }
        c.mend();
        AppDelegate next;
        auto step = runDatabaseStep(next);
        // The second launch has nothing to report: the retry is an ordinary update.
        EXPECT_EQ(step.console, "");
        EXPECT_EQ(step.english1, "go");
        EXPECT_EQ(favourites(), kCarriedFavourites);
        EXPECT_EQ(installedVersion(), "2.0");
    }
}

TEST_F(DatabaseFileTest, ReadOnlyDocumentsRunOnTheOldCopy) {
    installOldCopy(kUserRows);
    test::TemporaryFolder out;
    // The read-only mount must not reach the test process, which has to write to the folder again
    // afterwards.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Status 2 is kept for a system that allows neither way, and the parent then skips the
        // test instead of failing it.
        if (!makeReadOnly(app.documentsPath()))
            _exit(2);
        AppDelegate delegate;
        auto step = runDatabaseStep(delegate);
        // The result goes to a folder that stays writable. The stream is closed at the end of the
        // statement, which matters because _exit would not flush it. The console text comes last
        // as it may have several lines.
        std::ofstream(out.file("step")) << step.queuePath << '\n' << step.english1 << '\n' << step.console;
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Undoes the child's chmod, which outlives it, before anything here writes to the folder.
    // After the mount variant it does no harm.
    chmod(app.documentsPath().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "a folder cannot be made read-only here";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(out.file("step"));
    std::string queuePath, english, console;
    std::getline(in, queuePath);
    std::getline(in, english);
    // Reads up to a zero byte that the text does not contain, and so takes the rest of the file
    // with its line breaks.
    std::getline(in, console, '\0');
    EXPECT_EQ(queuePath, app.workingCopyPath());
    EXPECT_EQ(english, "old");
    EXPECT_EQ(console.rfind("Unable to initialise database ", 0), 0u) << console;
    EXPECT_EQ(occurrences(console, "Unable to initialise database "), 1u);

    // The child wrote the settings file; read it back as the next launch would.
    kit::UserDefaults::standard() = kit::UserDefaults(kit::UserDefaults::standard().filePath());
    // The failed attempt must not have recorded 2.0, or the install below would take the old copy
    // for a current one.
    EXPECT_EQ(installedVersion(), "1.0");
    AppDelegate().installDatabase();
    EXPECT_EQ(english1(), "go");
    EXPECT_EQ(favourites(), kCarriedFavourites);
}
