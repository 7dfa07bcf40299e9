#include <string>

#include <gtest/gtest.h>

#include "db/sqlite.h"

namespace lk {
namespace {

constexpr const char* insert_sql = "INSERT INTO t (a, b) VALUES (?1, ?2)";

std::int64_t count_where_b_is_null(db::Connection& connection)
{
    auto statement = db::Statement::prepare(connection, "SELECT count(*) FROM t WHERE b IS NULL").release_value();
    EXPECT_TRUE(statement.step().value());
    return statement.int64(0);
}

// A kept statement comes back reset and unbound, and two users at once each get
// a statement that works.
TEST(KeptStatement, ComesBackUnboundAndServesTwoUsersAtOnce)
{
    auto connection = db::Connection::open_memory().release_value();
    ASSERT_TRUE(connection.exec("CREATE TABLE t (a, b)").ok());
    {
        auto first = db::Statement::prepare_kept(connection, insert_sql);
        ASSERT_TRUE(first.ok()) << first.error().display();
        first.value().bind(1, 1).bind(2, "kept");
        ASSERT_TRUE(first.value().run().ok());
        // Borrowed while the first is held: a statement of its own.
        auto second = db::Statement::prepare_kept(connection, insert_sql);
        ASSERT_TRUE(second.ok());
        second.value().bind(1, 2).bind(2, "second");
        ASSERT_TRUE(second.value().run().ok());
    }
    // The same text again: the kept statement, with no value left from its last use.
    auto again = db::Statement::prepare_kept(connection, insert_sql);
    ASSERT_TRUE(again.ok());
    again.value().bind(1, 3);
    ASSERT_TRUE(again.value().run().ok());
    EXPECT_EQ(count_where_b_is_null(connection), 1);

    // A query left in the middle of its rows starts over for its next user.
    auto select = "SELECT a FROM t ORDER BY a";
    {
        auto rows = db::Statement::prepare_kept(connection, select).release_value();
        ASSERT_TRUE(rows.step().value());
        EXPECT_EQ(rows.int64(0), 1);
    }
    auto rows = db::Statement::prepare_kept(connection, select).release_value();
    ASSERT_TRUE(rows.step().value());
    EXPECT_EQ(rows.int64(0), 1);
}

// A borrowed text is stored as it lies at the run, and the statement holds it no longer after.
TEST(KeptStatement, ABorrowedTextIsStoredAsGiven)
{
    auto connection = db::Connection::open_memory().release_value();
    ASSERT_TRUE(connection.exec("CREATE TABLE t (a, b)").ok());
    std::string large(1 << 20, 'x');
    large.back() = 'y';
    {
        auto statement = db::Statement::prepare_kept(connection, insert_sql).release_value();
        statement.bind(1, 1).bind_borrowed(2, large);
        ASSERT_TRUE(statement.run().ok());
    }
    large.assign("changed");
    auto stored = db::Statement::prepare(connection, "SELECT b FROM t WHERE a = 1").release_value();
    ASSERT_TRUE(stored.step().value());
    EXPECT_EQ(stored.text(0).size(), std::size_t(1) << 20);
    EXPECT_EQ(stored.text(0).back(), 'y');
    auto again = db::Statement::prepare_kept(connection, insert_sql).release_value();
    again.bind(1, 2);
    ASSERT_TRUE(again.run().ok());
    EXPECT_EQ(count_where_b_is_null(connection), 1);
}

TEST(KeptStatement, AFailureToPrepareIsReported)
{
    auto connection = db::Connection::open_memory().release_value();
    auto statement = db::Statement::prepare_kept(connection, "INSERT INTO missing VALUES (1)");
    ASSERT_TRUE(statement.is_error());
    EXPECT_EQ(statement.error().display(), "Database error: no such table: missing");
}

} // namespace
} // namespace lk
