#include <gtest/gtest.h>

#include <sys/stat.h>

#include "backup/backup_archive.h"
#include "backup/temp_copy.h"
#include "backup_fixture.h"

namespace lk::backup::test {
namespace {

mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(TempCopy, IsPrivateAndGoesWithItsCompanionsAndFolder)
{
    std::filesystem::path copy_path;
    std::filesystem::path folder;
    {
        auto copy = TempCopy::create();
        ASSERT_TRUE(copy.ok()) << copy.error().display();
        copy_path = copy.value().path();
        folder = copy_path.parent_path();
        EXPECT_TRUE(copy_path.filename().string().starts_with("larkspire-backup-"));
        EXPECT_TRUE(copy_path.filename().string().ends_with(".db"));
        EXPECT_EQ(std::filesystem::file_size(copy_path), 0u);
        EXPECT_EQ(mode_of(copy_path), 0600u);
        EXPECT_EQ(mode_of(folder), 0700u);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            write_file(copy_path.string() + suffix, "x");
        auto moved = std::move(copy.value()); // the moved-from owner removes nothing
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(BackupArchiveWriter, AFailedWriteLeavesTheTargetAndNoPartFile)
{
    testing::TempDir dir;
    auto target = dir / "backup.zip";
    write_file(target, "previous");
    Manifest manifest {.app = "Larkspire", .version = "0.8.1", .schema = 9};
    auto written = write_backup_archive(target, dir / "missing.db", manifest, std::nullopt);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().display(), "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(target), "previous");
    EXPECT_FALSE(std::filesystem::exists(dir / "backup.zip.part"));
}

} // namespace
} // namespace lk::backup::test
