/*
 * Checks how a queue opens SQLite files and lends a database handle to closures, using real files
 * in a temporary folder. The usual course is to write a fixture database of verbs, create a queue
 * on its path and do the work inside withDatabase, where the handle runs statements and gives out
 * result sets. Several tests close the handle in one closure and look in the next one at what the
 * reopened connection has kept. Helpers that take the path instead of the handle change or read
 * the same file beside the queue.
 */
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/URL.h"
#include "support/FixtureDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
// gtest builds a new fixture object for each test, so each has its own folder and names such as
// verbs.db can be used again from test to test.
struct DatabaseQueueTest : ::testing::Test {
    test::TemporaryFolder folder;
};
} // namespace

TEST_F(DatabaseQueueTest, OpensPlainPathsAndFileURLsWithAwkwardFolderNames) {
    // "plain" is the control case; the others hold characters that a URL must escape or that would
    // cut it short, such as # for a fragment and ? for a query.
    for (std::string name : {"plain", "with space", "100% sure", "hash#tag", "what?", "élan"}) {
        std::string dir = folder.file(name);
        std::filesystem::create_directories(dir);
        std::string path = dir + "/verbs.db";
        test::createFixtureDatabase(path);
        // The folder "100% sure" reaches create as "100%25%20sure", and path() must give back the
        // decoded form.
        auto fromURL = kit::DatabaseQueue::create(kit::URL::fileURLWithPath(path).absoluteString());
        ASSERT_TRUE(fromURL) << name;
        EXPECT_EQ(fromURL->path(), path);
        // A bare path is taken literally. Decoding "100% sure" as a URL would fail, since no two
        // hex digits follow its percent sign.
        ASSERT_TRUE(kit::DatabaseQueue::create(path)) << name;
    }
}

TEST_F(DatabaseQueueTest, GivesNoQueueForMissingOrInvalidFilesAndCreatesNothing) {
    std::string missing = folder.file("missing.db");
    EXPECT_FALSE(kit::DatabaseQueue::create(missing));
    EXPECT_FALSE(kit::DatabaseQueue::create(kit::URL::fileURLWithPath(missing).absoluteString()));
    // SQLite creates a missing file on a default open, so getting no queue does not by itself show
    // that the disk was left alone.
    EXPECT_FALSE(std::filesystem::exists(missing));

    std::string junk = folder.file("junk.db");
    // The temporary stream ends with this statement, which flushes and closes the file before
    // create looks at it. SQLite reads a file's header lazily, so a bare open would succeed here;
    // create has to read something to refuse it.
    std::ofstream(junk) << "this is not an SQLite database, not at all, not even close to one";
    EXPECT_FALSE(kit::DatabaseQueue::create(junk));
    EXPECT_FALSE(kit::DatabaseQueue::create(""));
    // "%zz" is no percent escape, so there is no path to open.
    EXPECT_FALSE(kit::DatabaseQueue::create("file:///bad%zz"));
}

TEST_F(DatabaseQueueTest, BindsArgumentsAndReadsColumnsByName) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    ASSERT_TRUE(queue);
    bool ran = false;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        // Arguments bind to the question marks in order: verb 4, then a timestamp whose fraction
        // .75 is exact in binary.
        db.executeUpdate("INSERT INTO history(verbid, timestamp) VALUES(?, ?)",
                         {std::int64_t{4}, 812345678.75});
        // A NULL verbid equals no verb in the join below, so this row must not make verb 4 a
        // favourite; favourite_available stays NULL and reads as false.
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {nullptr});
        // User text is only ever an argument: quotes in it change nothing.
        auto rs = db.executeQuery(
            "SELECT v._id, v.french, v.spanish, f._id AS favourite_available, h.timestamp FROM verb v "
            "LEFT JOIN favourite f ON f.verbid = v._id LEFT JOIN history h ON h.verbid = v._id "
            "WHERE v.french = ? OR v.french = ?",
            {std::string("s'asseoir"), std::string("x' OR '1'='1")});
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->intForColumn("_id"), 4);
        EXPECT_EQ(rs->stringForColumn("french"), "s'asseoir");
        EXPECT_EQ(rs->stringForColumn("spanish"), ""); // NULL
        // NULL text and a missing column both read as "", so columnIsNull is what tells a NULL
        // from an empty string.
        EXPECT_TRUE(rs->columnIsNull("spanish"));
        EXPECT_DOUBLE_EQ(rs->doubleForColumn("timestamp"), 812345678.75);
        // The integer reader cuts the fraction off: 812345678.75 gives 812345678, not the rounded
        // 812345679.
        EXPECT_EQ(rs->intForColumn("timestamp"), 812345678);
        EXPECT_EQ(rs->stringForColumn("no_such_column"), "");
        // By position, found once by name: the same values; a missing column reads as NULL.
        const int id = rs->columnIndexForName("_id"), french = rs->columnIndexForName("french");
        const int spanish = rs->columnIndexForName("spanish");
        EXPECT_EQ(rs->columnIndexForName("no_such_column"), -1);
        EXPECT_EQ(rs->intForColumnIndex(id), 4);
        EXPECT_EQ(rs->textForColumnIndex(french), "s'asseoir");
        EXPECT_EQ(rs->textForColumnIndex(spanish), "");
        EXPECT_FALSE(rs->boolForColumnIndex(rs->columnIndexForName("favourite_available")));
        // The query has five columns, 0 to 4, so 5 is the first index past the end. -1 is what
        // columnIndexForName gives for an unknown name, so its result can be passed on unchecked.
        for (int outside : {-1, 5, 1000}) {
            EXPECT_EQ(rs->textForColumnIndex(outside), "") << outside;
            EXPECT_EQ(rs->intForColumnIndex(outside), 0) << outside;
        }
        // Just one row matched. Had the second argument been read as SQL, its '1'='1' would have
        // matched every verb.
        EXPECT_FALSE(rs->next());
        rs->close();
        EXPECT_FALSE(rs->next());
        EXPECT_EQ(rs->textForColumnIndex(french), "") << "closed";
        // Set last, because a failed ASSERT returns from the closure alone; the check below then
        // also shows that the closure got to its end.
        ran = true;
    });
    EXPECT_TRUE(ran); // the closure has run before withDatabase returns
}

TEST_F(DatabaseQueueTest, FailuresThrowAndLeaveTheLastErrorReadable) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        try {
            db.executeQuery("SELECT * FROM nowhere");
            FAIL() << "expected a failure";
        } catch (const kit::DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("no such table"), std::string::npos);
            EXPECT_NE(db.lastErrorMessage().find("no such table"), std::string::npos);
            // 1 is SQLITE_ERROR, the general code for a statement that SQLite cannot prepare.
            EXPECT_EQ(db.lastErrorCode(), 1);
        }
        // The index is made through the path, not the handle, so the next closure must work with a
        // schema that changed outside it; otherwise the second insert there would succeed.
        test::execSql(path, "CREATE UNIQUE INDEX one_favourite ON favourite(verbid)");
    });
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {std::int64_t{1}});
        EXPECT_THROW(db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {std::int64_t{1}}),
                     kit::DatabaseError);
        // The low byte holds the primary code, so the check passes with extended codes too: 2067,
        // for a unique constraint, is 8 * 256 + 19.
        EXPECT_EQ(db.lastErrorCode() & 0xff, 19); // constraint
        // SQLite treats an unbound parameter as NULL, and NULLs do not collide in a unique index,
        // so the insert would go through if the handle did not compare the argument count with the
        // placeholders.
        EXPECT_THROW(db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {}), kit::DatabaseError);
    });
}

TEST_F(DatabaseQueueTest, AClosureMayCloseItsHandleAndTheNextGetsAnOpenOne) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    queue->withDatabase([](kit::DatabaseHandle& db) {
        // This result set is destroyed at the end of the closure, after its connection has been
        // closed, and must survive that.
        auto rs = db.executeQuery("SELECT french FROM verb");
        ASSERT_TRUE(rs->next());
        db.close(); // with the result set still open
        EXPECT_FALSE(db.isOpen());
        // A closed handle refuses work for the rest of its closure; it is opened again for the
        // next withDatabase, not on demand.
        EXPECT_THROW(db.executeQuery("SELECT 1"), kit::DatabaseError);
    });
    queue->withDatabase([](kit::DatabaseHandle& db) {
        EXPECT_TRUE(db.isOpen());
        auto rs = db.executeQuery("SELECT count(*) AS n FROM verb");
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->intForColumn("n"), 5);
    });
}

TEST_F(DatabaseQueueTest, AReopenedHandleIsAsANewlyOpenedOne) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    // Declared outside the closures so that it outlives the connection it was made on.
    std::unique_ptr<kit::ResultSet> leftOver;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        leftOver = db.executeQuery("SELECT french FROM verb ORDER BY _id");
        ASSERT_TRUE(leftOver->next());
        // Left without a COMMIT on purpose, so that the close has an open transaction to end.
        db.executeUpdate("BEGIN");
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {std::int64_t{3}});
        // Leaves an error on the connection; the reopened one must report 0 and "not an error", as
        // SQLite does before anything has failed.
        EXPECT_THROW(db.executeQuery("SELECT * FROM nowhere"), kit::DatabaseError);
        db.close();
    });
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        EXPECT_EQ(db.lastErrorCode(), 0);
        EXPECT_EQ(db.lastErrorMessage(), "not an error");
        // The same text again: the result set from before the close must not disturb it.
        auto rs = db.executeQuery("SELECT french FROM verb ORDER BY _id");
        // Stepping, closing and destroying the old set all come before rs reads its first row. If
        // the two shared a statement, rs would not come out with all five rows.
        EXPECT_FALSE(leftOver->next());
        leftOver->close();
        leftOver.reset();
        int rows = 0;
        while (rs->next())
            ++rows;
        EXPECT_EQ(rows, 5);
        // The transaction left open was rolled back, as closing a connection does.
        auto count = db.executeQuery("SELECT count(*) AS n FROM favourite");
        ASSERT_TRUE(count->next());
        EXPECT_EQ(count->intForColumn("n"), 0);
    });
    // Read through the path, so the count is that of the file and not of the queue's connection.
    EXPECT_EQ(test::querySql(path, "SELECT count(*) FROM favourite").at(0).at(0), "0");
}

TEST_F(DatabaseQueueTest, WhatAStatementChangedOnTheConnectionEndsWithTheClose) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    std::string other = folder.file("other.db");
    test::createFixtureDatabase(other);
    struct Case {
        // change runs before the close, probe reads its effect afterwards as column v, and fresh
        // is the value on a new connection. LIKE ignores ASCII case by default, hence "1". For
        // temp_store, "2" means memory while SQLite's own default is 0, so the setting has to be
        // made at each open.
        std::string change, probe, fresh;
    } cases[] = {
        {"PRAGMA case_sensitive_like = 1", "SELECT 'A' LIKE 'a' AS v", "1"},
        {"PRAGMA temp_store = FILE", "SELECT temp_store AS v FROM pragma_temp_store", "2"},
        {"CREATE TEMP TABLE scratch(x)", "SELECT count(*) AS v FROM temp.sqlite_master", "0"},
        {"CREATE TEMP VIEW scratch AS SELECT 1", "SELECT count(*) AS v FROM temp.sqlite_master", "0"},
        {"ATTACH DATABASE '" + other + "' AS other", "SELECT count(*) AS v FROM pragma_database_list", "1"},
    };
    for (const auto& c : cases) {
        // A new queue for each case keeps one change from hiding another.
        auto queue = kit::DatabaseQueue::create(path);
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            db.executeUpdate(c.change);
            db.close();
        });
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto rs = db.executeQuery(c.probe);
            ASSERT_TRUE(rs->next()) << c.change;
            EXPECT_EQ(rs->stringForColumn("v"), c.fresh) << c.change;
        });
    }
}

TEST_F(DatabaseQueueTest, AReopenFollowsThePathToTheFileThatIsThereNow) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    std::string replacement = folder.file("replacement.db");
    // One verb instead of the fixture's five, so the count tells which file was read.
    test::createFixtureDatabase(replacement, {{1, "aller", "to go"}});
    auto queue = kit::DatabaseQueue::create(path);
    // Closes the handle after each count, which forces the next call to open the path again. A
    // connection left open would go on reading the old file after the rename. -1 means that no row
    // came back.
    auto countVerbs = [&] {
        int n = -1;
        queue->withDatabase([&](kit::DatabaseHandle& db) {
            auto rs = db.executeQuery("SELECT count(*) AS n FROM verb");
            if (rs->next())
                n = rs->intForColumn("n");
            db.close();
        });
        return n;
    };
    EXPECT_EQ(countVerbs(), 5);
    std::filesystem::rename(replacement, path);
    EXPECT_EQ(countVerbs(), 1);

    std::filesystem::remove(path);
    // With no file to open, the closure still runs, but with a closed handle whose queries throw.
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        EXPECT_FALSE(db.isOpen());
        EXPECT_THROW(db.executeQuery("SELECT 1"), kit::DatabaseError);
    });
    // The failed reopen must not leave a new empty database behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DatabaseQueueTest, OneQueryOpenTwiceReadsItsOwnRowsEachTime) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    const std::string sql = "SELECT _id FROM verb WHERE _id >= ? ORDER BY _id";
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        // The second round repeats the same text after the first round's result sets are gone, so
        // a statement kept for reuse would show stale bindings or rows here.
        for (int round = 0; round < 2; ++round) {
            auto first = db.executeQuery(sql, {std::int64_t{1}});
            // Same text, other argument, while first is still open. On a shared statement this
            // would rebind first to 4, and its next rows could not be 1 and 2.
            auto second = db.executeQuery(sql, {std::int64_t{4}});
            ASSERT_TRUE(first->next());
            ASSERT_TRUE(second->next());
            EXPECT_EQ(first->intForColumn("_id"), 1);
            EXPECT_EQ(second->intForColumn("_id"), 4);
            ASSERT_TRUE(first->next());
            EXPECT_EQ(first->intForColumn("_id"), 2);
            // Bound to a fresh value each time: nothing of the round before carries over.
            EXPECT_THROW(db.executeQuery(sql), kit::DatabaseError);
        }
    });
}
