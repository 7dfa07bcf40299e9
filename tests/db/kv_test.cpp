/*
 * Values are written and read by key through a locked connection to a database file in a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/kv.h"
#include "testing/temp_dir.h"

namespace lk {
namespace {

TEST(KvStore, WritesReplaceAndEmptyTextIsKept)
{
    // Declared first so that it is destroyed last, after the lock and the database.
    testing::TempDir dir;
    auto db = db::open_database((dir / "larkspire.db").string());
    ASSERT_TRUE(db.ok()) << db.error().display();
    auto guard = db.value()->lock();
    auto& connection = guard.value().connection();
    EXPECT_EQ(db::read_kv(connection, "settings").value(), std::nullopt);
    ASSERT_TRUE(db::write_kv(connection, "settings", "one").ok());
    ASSERT_TRUE(db::write_kv(connection, "settings", "two").ok());
    EXPECT_EQ(db::read_kv(connection, "settings").value(), "two");
    ASSERT_TRUE(db::write_kv(connection, "empty", "").ok());
    // An empty text is a stored value, distinct from a missing key.
    EXPECT_EQ(db::read_kv(connection, "empty").value(), std::string());
    // Keys are case-sensitive.
    EXPECT_EQ(db::read_kv(connection, "Settings").value(), std::nullopt);
}

} // namespace
} // namespace lk
