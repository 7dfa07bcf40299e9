/*
 * Checks who removes the temporary database copies and the half-written archives of a backup:
 * their owner when it ends normally, a later cleanup when the program died. The cleanup tests
 * point TMPDIR at a folder of their own before they create a copy and restore it at the end,
 * because remove_stale_temp_copies() takes no path. Stale files lie beside held and foreign ones,
 * so both the returned counts and the remaining files show what was spared. The last test gets a
 * real leftover by killing a forked child in the middle of a write.
 */
#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "backup/backup_archive.h"
#include "backup/temp_copy.h"
#include "backup/zip64_writer.h"
#include "backup_fixture.h"

namespace lk::backup::test {
namespace {

// Uses lstat, so a symbolic link is judged itself and not its target. The mask drops the file type
// and keeps the permission, set-id and sticky bits; a path that cannot be read gives 0, which
// matches neither mode expected below.
mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info { };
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
        // These are the names SQLite gives the files beside a database. The folder can only go at
        // the end if they are removed with the copy.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            write_file(copy_path.string() + suffix, "x");
        // Both objects end with this block, the new owner first and the emptied one after it, so
        // the second destructor must cope with having nothing left to remove.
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
    // One entry means the target alone: a part file left beside it would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A crash leaves copies of the database in the temporary folder and unfinished
// archives beside their targets; only what no running program holds goes.
TEST(Leftovers, StaleCopiesAndPartFilesGoAndHeldOnesStay)
{
    testing::TempDir root;
    // The value is copied into a string at once, because setenv may make the pointer from getenv
    // invalid.
    auto saved = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    ::setenv("TMPDIR", root.path().c_str(), 1);
    auto stale = root / "larkspire-backup-AbC123";
    std::filesystem::create_directories(stale);
    write_file(stale / "larkspire-backup-0b6e.db", "the whole database");
    write_file(stale / "larkspire-backup-0b6e.db-wal", "x");
    // The name has the prefix of a copy's folder, but its content is not a database copy, so the
    // prefix alone must not be enough for removal.
    auto foreign = root / "larkspire-backup-keep";
    std::filesystem::create_directories(foreign);
    write_file(foreign / "notes.txt", "not ours to remove");
    // Created after TMPDIR was changed, so it lies in root among the stale folders, and kept alive
    // until the end of the test so that the cleanup meets a copy in use.
    auto held = TempCopy::create();
    ASSERT_TRUE(held.ok());

    auto folder = root / "Backups";
    std::filesystem::create_directories(folder);
    write_file(folder / "b.zip.0123456789abcdef.part", "unfinished");
    // A part name carries 16 hexadecimal digits before ".part". This one has none, so it stays,
    // while the link made next has the right name but is no regular file.
    write_file(folder / "b.zip.part", "a name of the user's");
    ::symlink((folder / "b.zip.part").c_str(), (folder / "c.zip.fedcba9876543210.part").c_str());
    // The writer stays open across the cleanup below; that is what sets its part file apart from
    // the unfinished one.
    auto writer = Zip64Writer::create(part_path(folder / "d.zip"));
    ASSERT_TRUE(writer.ok());

    // Of the three folders in root only the stale one counts; the foreign and the held one are
    // passed over.
    EXPECT_EQ(remove_stale_temp_copies(), 1u);
    EXPECT_EQ(remove_stale_parts(folder), 1u);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(read_file(foreign / "notes.txt"), "not ours to remove");
    EXPECT_TRUE(std::filesystem::exists(held.value().path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.zip.0123456789abcdef.part"));
    EXPECT_TRUE(std::filesystem::exists(folder / "b.zip.part"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "c.zip.fedcba9876543210.part"));
    std::size_t parts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        parts += is_part_name(entry.path().filename().string()) ? 1 : 0;
    EXPECT_EQ(parts, 2u); // the link and the one being written
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// A backup into a folder of the user's, killed while it writes.
TEST(Leftovers, APartInAChosenFolderGoesAtTheNextStart)
{
    testing::TempDir root;
    testing::TempDir chosen;
    auto saved = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    ::setenv("TMPDIR", root.path().c_str(), 1);
    auto parts_in_chosen = [&] {
        std::size_t parts = 0;
        for (const auto& entry : std::filesystem::directory_iterator(chosen.path()))
            parts += is_part_name(entry.path().filename().string()) ? 1 : 0;
        return parts;
    };
    // The child shares no memory with the parent after this, so the two meet only through the file
    // system and the exit status. It leaves with _exit, which skips destructors and keeps it from
    // deleting the parent's temporary folders.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copy is a pipe nobody writes to: the writer waits there, its part begun.
        auto copy = TempCopy::create();
        if (copy.is_error() || ::unlink(copy.value().path().c_str()) != 0 ||
            ::mkfifo(copy.value().path().c_str(), 0600) != 0)
            ::_exit(2);
        (void)write_backup_archive(chosen / "mine.zip", copy.value().path(), Manifest {}, std::nullopt);
        ::_exit(3);
    }
    // With WNOHANG, waitpid answers 0 while the child still runs. A child that ended early, with 2
    // after a failed setup or 3 after the write returned, fails the assertion instead of leaving
    // this loop waiting for ever.
    while (parts_in_chosen() == 0) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer ended before its part appeared";
        std::this_thread::yield();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL cannot be caught, so no destructor of the child ran. Waiting for its end first means
    // that the kernel has closed what it held open.
    ASSERT_EQ(parts_in_chosen(), 1u);

    // No folder is passed in, yet the part in the chosen folder must go as well. The result is
    // still 1, as it counts the copy.
    EXPECT_EQ(remove_stale_temp_copies(), 1u);
    EXPECT_EQ(parts_in_chosen(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace
} // namespace lk::backup::test
