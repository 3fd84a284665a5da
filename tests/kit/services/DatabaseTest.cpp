/*
 * Exercises the SQLite-backed Database wrapper and the DatabaseQueue that serialises work on one
 * file. Each test gets a fresh file in the temporary folder named after the test, opened with
 * error logging off and holding a table t with a text column k and an untyped column v, so v keeps
 * whatever kind is bound. Values go in through ? placeholders, and rows come back as dictionaries
 * keyed by column name. Failures show up as false or empty results, with hadError, lastErrorCode
 * and lastErrorMessage describing the last statement. A second Database on the same path supplies
 * the lock contention for the busy-timeout, integrity and transaction-refusal tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/services/Database.h"
#include "kit/services/DatabaseQueue.h"

using namespace kit;
using namespace kit::services;
using ::testing::HasSubstr;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file is removed before opening, so rows left by an earlier run of the same test
        // cannot leak in.
        path = paths::join(paths::temporary(), std::string(test->name()) + ".sqlite");
        paths::removeItem(path);
        // Logging is off before anything runs, so the failures the tests provoke stay off stderr;
        // the logging test turns it on itself.
        db.setLogsErrors(false);
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (k TEXT, v)"));
    }
    void TearDown() override {
        db.close();
        paths::removeItem(path);
    }

    // Each row is a dictionary holding only "v", in insertion order.
    std::vector<Value> values() { return db.executeQuery("SELECT v FROM t ORDER BY rowid"); }

    std::string path;
    Database db;
};

TEST_F(DatabaseTest, BoundValuesComeBackWithTheirKinds) {
    struct Case {
        const char* name;
        Value bound;
        Value read;
    } cases[] = {
        {"64-bit integer", Value(int64_t(9007199254740993)), Value(int64_t(9007199254740993))},
        {"smallest integer", Value(std::numeric_limits<int64_t>::min()), Value(std::numeric_limits<int64_t>::min())},
        {"real", Value(22.543096), Value(22.543096)},
        {"text with quotes and a statement", Value("x'); DROP TABLE t; --\""), Value("x'); DROP TABLE t; --\"")},
        {"Chinese text", Value("深圳北站"), Value("深圳北站")},
        {"text with a NUL byte", Value(std::string("a\0b", 3)), Value(std::string("a\0b", 3))},
        {"null", Value(), Value()},
        {"boolean as integer", Value(true), Value(1)},
        {"array as JSON", Value::array({1, "a"}), Value("[1,\"a\"]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table first leaves exactly the one row this case inserts.
        ASSERT_TRUE(db.executeUpdate("DELETE FROM t"));
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t (k, v) VALUES (?, ?)", {"key", c.bound}));
        const auto rows = db.executeQuery("SELECT k, v FROM t");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["k"], Value("key"));
        // The kind is checked as well as the value, so a number read back as text fails.
        EXPECT_EQ(rows[0]["v"].type(), c.read.type());
        EXPECT_EQ(rows[0]["v"], c.read);
    }
}

TEST_F(DatabaseTest, RowsKeepTheirOrderAndColumnNames) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", {"k" + std::to_string(i), i}));
    // v >= 1 keeps rows 1 and 2, ordered descending; the aliases become the dictionary keys and
    // tenfold is v times 10.
    const auto rows = db.executeQuery("SELECT k AS name, v * 10 AS tenfold FROM t WHERE v >= ? ORDER BY v DESC", {1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], Value::dictionary({{"name", "k2"}, {"tenfold", 20}}));
    EXPECT_EQ(rows[1], Value::dictionary({{"name", "k1"}, {"tenfold", 10}}));
    // An empty result from a valid query is not an error.
    EXPECT_TRUE(db.executeQuery("SELECT * FROM t WHERE v > 5").empty());
    EXPECT_FALSE(db.hadError());
}

TEST_F(DatabaseTest, FailuresAreResultsWithTheMessage) {
    struct Case {
        const char* name;
        std::string sql;
        std::vector<Value> arguments;
        const char* message;
    } cases[] = {
        {"syntax", "INSERT INTO t VALUES (?, ?) garbage", {1, 2}, "syntax error"},
        {"missing table", "INSERT INTO nowhere VALUES (?)", {1}, "no such table: nowhere"},
        {"too few values", "INSERT INTO t VALUES (?, ?)", {1}, "2 parameters, 1 values"},
        {"too many values", "INSERT INTO t VALUES (?, ?)", {1, 2, 3}, "2 parameters, 3 values"},
        {"no statement", "  -- nothing", {}, "no statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case fails both as an update and as a query, and both leave the same message.
        EXPECT_FALSE(db.executeUpdate(c.sql, c.arguments));
        EXPECT_TRUE(db.hadError());
        EXPECT_THAT(db.lastErrorMessage(), HasSubstr(c.message));
        EXPECT_TRUE(db.executeQuery(c.sql, c.arguments).empty());
        EXPECT_THAT(db.lastErrorMessage(), HasSubstr(c.message));
    }
    EXPECT_TRUE(values().empty());
    // The successful values() query resets the error state, so code and message describe only the
    // last statement.
    EXPECT_EQ(db.lastErrorCode(), 0);
    EXPECT_EQ(db.lastErrorMessage(), "not an error");
}

TEST_F(DatabaseTest, AClosedDatabaseRefusesWork) {
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t VALUES (1, 2)"));
    EXPECT_THAT(db.lastErrorMessage(), HasSubstr("not open"));
    Database elsewhere;
    elsewhere.setLogsErrors(false);
    // The fixture's path is a file, so a path beneath it cannot be opened.
    EXPECT_FALSE(elsewhere.open(paths::join(path, "no/such/folder.sqlite")));
    EXPECT_FALSE(elsewhere.isOpen());
    EXPECT_TRUE(elsewhere.hadError());
}

TEST_F(DatabaseTest, ErrorsAreLoggedOnlyWhileLoggingIsOn) {
    ::testing::internal::CaptureStderr();
    // Logging is still off from SetUp, so the failure writes nothing.
    db.executeUpdate("INSERT INTO nowhere VALUES (1)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    db.setLogsErrors(true);
    ::testing::internal::CaptureStderr();
    db.executeUpdate("INSERT INTO nowhere VALUES (1)");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // With logging on, the log holds both the SQLite message and the SQL that failed.
    EXPECT_THAT(log, HasSubstr("no such table: nowhere"));
    EXPECT_THAT(log, HasSubstr("INSERT INTO nowhere VALUES (1)"));
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBack) {
    ASSERT_TRUE(db.beginTransaction());
    EXPECT_TRUE(db.isInTransaction());
    db.executeUpdate("INSERT INTO t VALUES ('a', 1)");
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.isInTransaction());
    EXPECT_TRUE(values().empty());

    ASSERT_TRUE(db.beginTransaction());
    db.executeUpdate("INSERT INTO t VALUES ('b', 2)");
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(values(), std::vector<Value>{Value::dictionary({{"v", 2}})});
    // With no transaction open, commit fails.
    EXPECT_FALSE(db.commit()) << "no transaction is open";
}

TEST_F(DatabaseTest, CachedStatementsStartAfreshEachTime) {
    db.setShouldCacheStatements(true);
    const std::string insert = "INSERT INTO t VALUES (?, ?)";
    ASSERT_TRUE(db.executeUpdate(insert, {"a", 1}));
    ASSERT_TRUE(db.executeUpdate(insert, {"b", Value()}));
    const std::string select = "SELECT k FROM t WHERE v IS ? OR k = ?";
    // {1, "none"} matches only row a, through v IS 1.
    EXPECT_EQ(db.executeQuery(select, {1, "none"}).size(), 1u);
    // A query left after its first row must not keep the next run from the start.
    EXPECT_EQ(db.executeQuery(select, {Value(), "a"}).size(), 2u);
    // One value for two placeholders fails; the next call with both values must still succeed on
    // the same cached statement.
    EXPECT_FALSE(db.executeUpdate(insert, {"c"}));
    ASSERT_TRUE(db.executeUpdate(insert, {"c", 3}));
    // A schema change under a cached statement is picked up.
    ASSERT_TRUE(db.executeUpdate("ALTER TABLE t ADD COLUMN w DEFAULT 7"));
    const auto rows = db.executeQuery("SELECT * FROM t WHERE k = ?", {"c"});
    ASSERT_EQ(rows.size(), 1u);
    // SELECT * sees the new column w with its default 7.
    EXPECT_EQ(rows[0]["w"], Value(7));
    db.setShouldCacheStatements(false);
    // With caching off, {3, "a"} matches c and a, so 2 rows.
    EXPECT_EQ(db.executeQuery(select, {3, "a"}).size(), 2u);
}

TEST_F(DatabaseTest, TheBusyTimeoutWaitsForAnotherConnectionsLock) {
    Database other;
    other.setLogsErrors(false);
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.beginTransaction());

    db.setBusyRetryTimeout(0);
    // While other holds its transaction, a zero timeout makes the insert fail at once with a
    // message containing "locked".
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t VALUES ('a', 1)"));
    EXPECT_THAT(db.lastErrorMessage(), HasSubstr("locked"));

    // Long enough for any machine: the insert ends as soon as the lock is let go.
    db.setBusyRetryTimeout(120);
    // Other commits after 100 ms, so the insert succeeds only by waiting within the timeout.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.commit();
    });
    EXPECT_TRUE(db.executeUpdate("INSERT INTO t VALUES ('a', 1)"));
    release.join();
}

// Damage is told from a file that only cannot be checked now: the caller sets a
// damaged file aside, and must not do so with one that another connection holds.
TEST_F(DatabaseTest, AnIntegrityCheckTellsDamageFromALockedFile) {
    ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES ('a', 1)"));
    EXPECT_EQ(db.checkIntegrity(), Database::Integrity::Intact);

    Database other;
    other.setLogsErrors(false);
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_TRUE(other.executeUpdate("INSERT INTO t VALUES ('b', 2)"));
    // Other's uncommitted insert keeps the check from running, which must give Unknown and not
    // Damaged.
    EXPECT_EQ(db.checkIntegrity(), Database::Integrity::Unknown);
    other.rollback();
    other.close();

    // Closed first so the overwrite replaces the whole file; 4096 'x' bytes are not a database, so
    // the check reports Damaged.
    db.close();
    ASSERT_TRUE(paths::writeFileAtomically(path, std::string(4096, 'x')));
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.checkIntegrity(), Database::Integrity::Damaged);
}

class DatabaseQueueTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The fixture's own connection is closed, so only the queue's connection works on the
        // file.
        db.close();
        queue = std::make_unique<DatabaseQueue>(path);
        // Logging can only be set inside a block, on the queue's own Database.
        queue->inDatabase([](Database& d) { d.setLogsErrors(false); });
    }
    void TearDown() override {
        // The queue goes before the base teardown closes and deletes the file.
        queue.reset();
        DatabaseTest::TearDown();
    }
    size_t rowCount() {
        size_t n = 0;
        queue->inDatabase([&](Database& d) { n = d.executeQuery("SELECT * FROM t").size(); });
        return n;
    }
    std::unique_ptr<DatabaseQueue> queue;
};

// Four threads each hand in 25 blocks, which insert k as the thread number and v as the block's
// number.
TEST_F(DatabaseQueueTest, BlocksFromManyThreadsRunOneAtATimeInOrder) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                queue->inDatabase([&](Database& d) {
                    // fetch_add returns the earlier count, so anything but 0 means another block
                    // was inside at the same time.
                    if (inside.fetch_add(1) != 0) overlapped = true;
                    d.executeUpdate("INSERT INTO t VALUES (?, ?)", {std::to_string(t), i});
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped);
    // Each thread's blocks arrive in the order it handed them in.
    for (int t = 0; t < 4; ++t) {
        std::vector<Value> seen;
        queue->inDatabase([&](Database& d) {
            seen = d.executeQuery("SELECT v FROM t WHERE k = ? ORDER BY rowid", {std::to_string(t)});
        });
        ASSERT_EQ(seen.size(), 25u);
        // Each thread's v values must read 0 to 24 in rowid order.
        for (int i = 0; i < 25; ++i) EXPECT_EQ(seen[size_t(i)]["v"], Value(i));
    }
}

TEST_F(DatabaseQueueTest, TransactionsCommitUnlessTheBlockAsksToRollBack) {
    // Setting rollback discards the insert and makes inTransaction return false; otherwise it
    // commits and returns true.
    EXPECT_FALSE(queue->inTransaction([](Database& d, bool& rollback) {
        d.executeUpdate("INSERT INTO t VALUES ('a', 1)");
        rollback = true;
    }));
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_TRUE(queue->inTransaction([](Database& d, bool&) { d.executeUpdate("INSERT INTO t VALUES ('b', 2)"); }));
    EXPECT_EQ(rowCount(), 1u);
}

TEST_F(DatabaseQueueTest, ATransactionThatCannotBeginRunsNothing) {
    Database other;
    other.setLogsErrors(false);
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.beginTransaction());
    bool ran = false;
    // Other's open transaction stops the queue's transaction from beginning, so the block must not
    // run and the result is false.
    EXPECT_FALSE(queue->inTransaction([&](Database&, bool&) { ran = true; }));
    EXPECT_FALSE(ran);
    other.rollback();
}

TEST_F(DatabaseQueueTest, ABlockInsideABlockRunsAtOnce) {
    bool innerRan = false;
    // The inner block is expected to have run by the time the outer call returns.
    queue->inDatabase([&](Database&) { queue->inDatabase([&](Database&) { innerRan = true; }); });
    EXPECT_TRUE(innerRan);
}

TEST_F(DatabaseQueueTest, AClosedQueueOpensAgainForTheNextBlock) {
    // After close, the next block works on a connection opened again to the same file.
    queue->close();
    EXPECT_TRUE(queue->inTransaction([](Database& d, bool&) { d.executeUpdate("INSERT INTO t VALUES ('a', 1)"); }));
    EXPECT_EQ(rowCount(), 1u);
}

}  // namespace
