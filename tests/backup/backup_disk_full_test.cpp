/*
 * Checks that make_backup names the folder that ran out of space, first the temporary one and then
 * the target's, and leaves nothing unfinished there. The database is built in an ordinary
 * temporary directory before the small disk is filled, so that only the backup meets the full
 * disk. Both tests are skipped where the small disk cannot be mounted.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "backup/backup_messages.h"
#include "backup/make_backup.h"
#include "db/database.h"
#include "testing/small_disk.h"
#include "testing/temp_dir.h"

namespace lk::backup {
namespace {

// TMPDIR pointed elsewhere for as long as the value lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& folder)
    {
        // The value is copied into a string because the setenv below may invalidate the pointer.
        // An unset variable leaves m_old empty, and the destructor then removes TMPDIR instead of
        // setting it to an empty text.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

// A database with rows enough that its copy does not fit in a few free bytes.
db::DbHandle database_in(const testing::TempDir& folder)
{
    auto db = db::open_database((folder.path() / "larkspire.db").string());
    EXPECT_TRUE(db.ok());
    auto written = db.value()->with_connection([](db::Connection& connection) {
        return connection.exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) "
                               "VALUES ('c1', 'Shop', 0, '{\"about\":\"" +
            std::string(64 * 1024, 'a') + "\"}', 1, 1)");
    });
    EXPECT_TRUE(written.ok()) << written.error().display();
    return db.release_value();
}

bool holds_only_the_filler(const std::filesystem::path& folder)
{
    // Any other name is a leftover of the failed backup. An empty folder passes too.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != "filler")
            return false;
    }
    return true;
}

TEST(BackupDiskFull, AFullTemporaryFolderIsNamedInPlainWords)
{
    testing::TempDir data;
    testing::TempDir target;
    testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    auto db = database_in(data);
    disk.fill();
    for (auto lang : {Lang::En, Lang::Ru}) {
        // Made after both TempDir values, and undone at the end of each round. The target lies on
        // another folder, so the full disk is met only through TMPDIR.
        TemporaryFolder temporary(disk.path());
        auto made = make_backup(*db, target / "backup.zip", std::nullopt, nullptr, lang);
        ASSERT_TRUE(made.is_error());
        EXPECT_EQ(made.error(), temp_folder_full_error(lang, disk.path().string()));
        EXPECT_TRUE(holds_only_the_filler(disk.path()));
    }
    // The loop builds its expected error with the same function, so the wording itself is checked
    // here.
    EXPECT_NE(
        temp_folder_full_error(Lang::En, "/x").display().find("The temporary folder /x is full"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(target.path()));
}

TEST(BackupDiskFull, AFullTargetFolderIsNamedAndKeepsNoPart)
{
    testing::TempDir data;
    testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    auto db = database_in(data);
    disk.fill();
    // TMPDIR is left alone here, so the full disk is met at the target.
    auto made = make_backup(*db, disk.path() / "backup.zip", std::nullopt, nullptr, Lang::Ru);
    ASSERT_TRUE(made.is_error());
    EXPECT_EQ(made.error(), target_folder_full_error(Lang::Ru, disk.path().string()));
    EXPECT_TRUE(holds_only_the_filler(disk.path()));
}

} // namespace
} // namespace lk::backup
