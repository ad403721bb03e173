/*
 * Opens databases through a queue and runs SQL in the closures given to withDatabase, against real
 * files in a temporary folder. A test writes its database file first and then asks for a queue by
 * path or file URL, because create gives no queue for a missing file. The closure borrows a
 * handle: updates and queries go through it, rows come back from a result set stepped with next(),
 * and failures arrive as DatabaseError. Several tests use a second closure to check what handle
 * the queue lends after the first.
 */
#include "kit/data/DatabaseQueue.h"
#include "kit/foundation/URL.h"
#include "support/FixtureDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
struct DatabaseQueueTest : ::testing::Test {
    test::TemporaryFolder folder;
};
} // namespace

TEST_F(DatabaseQueueTest, OpensPlainPathsAndFileURLsWithAwkwardFolderNames) {
    // In a URL '%' starts an escape, '#' a fragment and '?' a query, so the path must be escaped
    // going into the URL and unescaped by create. Otherwise path() would come back cut or changed.
    for (std::string name : {"plain", "with space", "100% sure", "hash#tag", "what?", "élan"}) {
        std::string dir = folder.file(name);
        std::filesystem::create_directories(dir);
        std::string path = dir + "/verbs.db";
        test::createFixtureDatabase(path);
        auto fromURL = kit::DatabaseQueue::create(kit::URL::fileURLWithPath(path).absoluteString());
        ASSERT_TRUE(fromURL) << name;
        EXPECT_EQ(fromURL->path(), path);
        ASSERT_TRUE(kit::DatabaseQueue::create(path)) << name;
    }
}

TEST_F(DatabaseQueueTest, GivesNoQueueForMissingOrInvalidFilesAndCreatesNothing) {
    std::string missing = folder.file("missing.db");
    EXPECT_FALSE(kit::DatabaseQueue::create(missing));
    EXPECT_FALSE(kit::DatabaseQueue::create(kit::URL::fileURLWithPath(missing).absoluteString()));
    EXPECT_FALSE(std::filesystem::exists(missing));

    std::string junk = folder.file("junk.db");
    std::ofstream(junk) << "this is not an SQLite database, not at all, not even close to one";
    EXPECT_FALSE(kit::DatabaseQueue::create(junk));
    EXPECT_FALSE(kit::DatabaseQueue::create(""));
    EXPECT_FALSE(kit::DatabaseQueue::create("file:///bad%zz"));
}

TEST_F(DatabaseQueueTest, BindsArgumentsAndReadsColumnsByName) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    ASSERT_TRUE(queue);
    // A failed ASSERT inside the closure returns from the closure alone, so this flag also shows
    // that its last line was reached.
    bool ran = false;
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        db.executeUpdate("INSERT INTO history(verbid, timestamp) VALUES(?, ?)",
                         {std::int64_t{4}, 812345678.75});
        // A NULL verbid equals no verb in the join, so favourite_available is NULL for verb 4 and
        // reads as false.
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {nullptr});
        // User text is only ever an argument: quotes in it change nothing.
        auto rs = db.executeQuery(
            "SELECT v._id, v.french, v.spanish, f._id AS favourite_available, h.timestamp FROM verb v "
            "LEFT JOIN favourite f ON f.verbid = v._id LEFT JOIN history h ON h.verbid = v._id "
            "WHERE v.french = ? OR v.french = ?",
            {std::string("s'asseoir"), std::string("x' OR '1'='1")});
        // One row is expected. Bound as text, the second argument matches no verb; spliced into
        // the SQL, its OR would match them all and the later next() would still find rows.
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->intForColumn("_id"), 4);
        EXPECT_EQ(rs->longForColumn("_id"), 4);
        EXPECT_EQ(rs->stringForColumn("french"), "s'asseoir");
        EXPECT_EQ(rs->stringForColumn("spanish"), ""); // NULL
        EXPECT_TRUE(rs->columnIsNull("spanish"));
        EXPECT_FALSE(rs->boolForColumn("favourite_available"));
        EXPECT_DOUBLE_EQ(rs->doubleForColumn("timestamp"), 812345678.75);
        // The fraction is cut, not rounded: 812345678.75 gives 812345678.
        EXPECT_EQ(rs->intForColumn("timestamp"), 812345678);
        EXPECT_EQ(rs->stringForColumn("no_such_column"), "");
        EXPECT_FALSE(rs->next());
        rs->close();
        EXPECT_FALSE(rs->next());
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
            EXPECT_EQ(db.lastErrorCode(), 1);
        }
        // The second insert of verb 1 below fails because of this index.
        test::execSql(path, "CREATE UNIQUE INDEX one_favourite ON favourite(verbid)");
    });
    queue->withDatabase([&](kit::DatabaseHandle& db) {
        db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {std::int64_t{1}});
        EXPECT_THROW(db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {std::int64_t{1}}),
                     kit::DatabaseError);
        // SQLite keeps the primary code in the low byte of an extended one: 2067 & 0xff is 19, so
        // the check holds with either kind.
        EXPECT_EQ(db.lastErrorCode() & 0xff, 19); // constraint
        // A missing argument must throw. Bound as NULL it would get past the unique index, which
        // lets NULLs repeat.
        EXPECT_THROW(db.executeUpdate("INSERT INTO favourite(verbid) VALUES(?)", {}), kit::DatabaseError);
    });
}

TEST_F(DatabaseQueueTest, AClosureMayCloseItsHandleAndTheNextGetsAnOpenOne) {
    std::string path = folder.file("verbs.db");
    test::createFixtureDatabase(path);
    auto queue = kit::DatabaseQueue::create(path);
    queue->withDatabase([](kit::DatabaseHandle& db) {
        auto rs = db.executeQuery("SELECT french FROM verb");
        ASSERT_TRUE(rs->next());
        // rs is destroyed after this call, so a result set has to survive the closing of its
        // connection.
        db.close(); // with the result set still open
        EXPECT_FALSE(db.isOpen());
        EXPECT_THROW(db.executeQuery("SELECT 1"), kit::DatabaseError);
    });
    queue->withDatabase([](kit::DatabaseHandle& db) {
        EXPECT_TRUE(db.isOpen());
        auto rs = db.executeQuery("SELECT count(*) AS n FROM verb");
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->intForColumn("n"), 5);
    });
}
