/*
 * Tests open_database and shrink_wal on real files in a temporary directory. Files that are newer,
 * foreign or no database at all must be refused with a fitting message and stay byte for byte as
 * they were, while a new file must open, and open again. The last test writes large transactions
 * and follows the size of the write-ahead log beside the database.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/sqlite.h"
#include "testing/temp_dir.h"

namespace lk::db {
namespace {

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string.
std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void exec_ok(Connection& connection, const std::string& sql)
{
    auto done = connection.exec(sql);
    ASSERT_TRUE(done.ok()) << done.error().display() << " in " << sql;
}

// A missing file counts as 0, since an emptied log may also be gone.
std::uintmax_t size_or_zero(const std::filesystem::path& path)
{
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

TEST(DatabaseOpen, RefusesAFileItDoesNotKnowBeforeChangingIt)
{
    struct Case {
        std::string name;
        std::string sql; // run in a plain rollback-journal file; empty: the file is `text`
        std::string text;
        std::string refusal;
    };
    // The version 12 file holds only an unknown table and is still called newer, so a version that
    // is too high decides before the tables do. Version 3 beside a table "notes" does not make a
    // file the program's own.
    const Case cases[] = {
        {"newer schema", "CREATE TABLE future (x); INSERT INTO future VALUES (1); PRAGMA user_version = 12", "",
            "written by a newer version of Larkspire (schema version 12"},
        {"foreign, no clashing table",
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); "
            "INSERT INTO notes (body) VALUES ('keep me')",
            "", "is not a Larkspire database"},
        {"foreign, clashing table", "CREATE TABLE items (sku TEXT); INSERT INTO items VALUES ('a')", "",
            "is not a Larkspire database"},
        {"foreign with a version of its own", "CREATE TABLE notes (body TEXT); PRAGMA user_version = 3", "",
            "is not a Larkspire database"},
        {"not a database", "", std::string(4096, 'x'), "is not a Larkspire database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        auto path = dir / "larkspire.db";
        if (c.sql.empty()) {
            std::ofstream(path, std::ios::binary) << c.text;
        } else {
            // Opened without open_database, so nothing but the case's SQL shapes the file. The
            // connection closes at the end of this block, before the bytes are read.
            auto connection = Connection::open(path.string()).release_value();
            exec_ok(connection, c.sql);
        }
        auto before = file_bytes(path);
        // Two empty strings would compare equal and prove nothing.
        ASSERT_FALSE(before.empty());

        auto db = open_database(path.string());
        ASSERT_TRUE(db.is_error());
        EXPECT_NE(db.error().display().find(c.refusal), std::string::npos) << db.error().display();
        auto after = file_bytes(path);
        EXPECT_TRUE(after == before) << "the file was changed";
        // The size check keeps the indexes in range. In SQLite's header, bytes 18 and 19 change
        // when a file is switched to write-ahead logging, and 27 and 95 belong to counters that
        // move on a write; naming them shows what kind of change took place.
        if (after.size() > 95 && before.size() > 95) {
            for (std::size_t at : {18, 19, 27, 95})
                EXPECT_EQ(after[at], before[at]) << "header byte " << at;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "larkspire.db-wal"));
    }
}

TEST(DatabaseOpen, OpensANewFileAndItsOwnFileAgain)
{
    testing::TempDir dir;
    auto path = (dir / "larkspire.db").string();
    // The result is a temporary and is gone before the second call, which therefore finds an
    // existing file.
    ASSERT_TRUE(open_database(path).ok());
    auto again = open_database(path);
    EXPECT_TRUE(again.ok()) << again.error().display();
}

// A write of `megabytes` in one transaction.
void write_big(Connection& connection, int megabytes)
{
    exec_ok(connection, "CREATE TABLE IF NOT EXISTS bulk (data BLOB)");
    // Within one transaction the log has to take in the whole write before it can start over, so
    // it grows to about the size of the data.
    exec_ok(connection, "BEGIN");
    for (int i = 0; i < megabytes; ++i)
        exec_ok(connection, "INSERT INTO bulk VALUES (randomblob(1048576))");
    exec_ok(connection, "COMMIT");
}

TEST(DatabaseOpen, TheWriteAheadLogShrinks)
{
    testing::TempDir dir;
    auto path = dir / "larkspire.db";
    auto wal = dir / "larkspire.db-wal";
    auto db = open_database(path.string()).release_value();
    auto guard = db->lock().release_value();
    write_big(guard.connection(), 24);
    // Makes sure the log really has grown, or the limit below would hold without any shrinking.
    ASSERT_GT(size_or_zero(wal), 20u << 20);

    // The next write starts the log anew, kept within its limit.
    exec_ok(guard.connection(), "INSERT INTO kv VALUES ('after', '1')");
    // SQLite reuses a log from its start without cutting the file, so a size of at most 4 MiB
    // after more than 20 shows that a limit is at work.
    EXPECT_LE(size_or_zero(wal), 4u << 20);

    // After a big write, and at close, the log is emptied.
    write_big(guard.connection(), 8);
    ASSERT_GT(size_or_zero(wal), 6u << 20);
    ASSERT_TRUE(shrink_wal(guard.connection()).ok());
    EXPECT_EQ(size_or_zero(wal), 0u);
}

} // namespace
} // namespace lk::db
