#include <gtest/gtest.h>

#include "db/database.h"
#include "testing/temp_dir.h"

namespace lk {
namespace {

// Two connections on one file, as two programs on one data directory would hold.
TEST(Transaction, TakesTheWriteLockWhenItBegins)
{
    testing::TempDir dir;
    auto path = (dir / "larkspire.db").string();
    auto first = db::open_database(path);
    ASSERT_TRUE(first.ok()) << first.error().display();
    auto second = db::Connection::open(path);
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(second.value().exec("PRAGMA busy_timeout = 0").ok());

    auto guard = first.value()->lock();
    auto transaction = db::Transaction::begin(guard.value().connection());
    ASSERT_TRUE(transaction.ok()) << transaction.error().display();

    // A writer that began later cannot slip in between this one's read and its write.
    auto other = second.value().exec("BEGIN IMMEDIATE");
    ASSERT_TRUE(other.is_error());
    EXPECT_EQ(other.error().display(), "Database error: database is locked");
    ASSERT_TRUE(guard.value().connection().exec("INSERT INTO kv (key, value) VALUES ('k', 'v')").ok());
    EXPECT_TRUE(transaction.value().commit().ok());
    EXPECT_TRUE(second.value().exec("BEGIN IMMEDIATE").ok());
    EXPECT_TRUE(second.value().exec("ROLLBACK").ok());
}

TEST(Transaction, ASecondCommitFailsAndLeavesTheConnectionAlone)
{
    auto connection = db::Connection::open_memory();
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE(connection.value().exec("CREATE TABLE t (x)").ok());
    auto transaction = db::Transaction::begin(connection.value());
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(connection.value().exec("INSERT INTO t VALUES (1)").ok());
    ASSERT_TRUE(transaction.value().commit().ok());

    auto again = transaction.value().commit();
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().display(), "Database error: The transaction has already ended");
    // A later transaction on the connection is not disturbed.
    EXPECT_TRUE(db::Transaction::begin(connection.value()).ok());
}

} // namespace
} // namespace lk
