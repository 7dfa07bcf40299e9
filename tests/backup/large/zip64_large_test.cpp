/*
 * Writes a zip archive with one sparse entry just above 4 GiB, then has the finished file read
 * twice, by Python's zipfile through a shell and by BackupArchive. A plain zip size field ends at
 * 4294967295, so the entry needs the 64-bit fields of the format. The archive is complete only
 * after finish(), which is why both readers come after the writer's block.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/archive_reader.h"
#include "backup/zip64_writer.h"
#include "testing/temp_dir.h"

namespace lk::backup::test {
namespace {

struct ShellRun {
    int status = -1;
    std::string output;
};

ShellRun run_shell(const std::string& command)
{
    ShellRun result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = ::pclose(pipe);
    // A child ended by a signal has no exit code and gives -1, the value that also stays when
    // popen fails, so a comparison with 0 catches both.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// An entry above 4 GiB is written whole and read back by peers and by the restore's reader.
TEST(Zip64Writer, WritesAnEntryLargerThanFourGibibytes)
{
    testing::TempDir dir;
    auto source = dir / "big.db";
    // 4294967296 + 12345 = 4294979641 bytes. The cast comes before the shift because 4 << 30 does
    // not fit a 32-bit int.
    const off_t size = (off_t(4) << 30) + 12345;
    {
        int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0); // sparse: zeros cost no disk
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    auto archive_path = dir / "big.zip";
    {
        auto writer = Zip64Writer::create(archive_path).release_value();
        ASSERT_TRUE(writer.add_bytes("backup.json", "{}").ok());
        ASSERT_TRUE(writer.add_file("larkspire.db", source).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    auto python = run_shell(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); i=z.getinfo('larkspire.db'); "
        "print(i.file_size, i.compress_size < i.file_size, z.open(i).read(4))\" '" +
        archive_path.string() + "'");
    EXPECT_EQ(python.status, 0) << python.output;
    // The first four bytes come from the hole before "tail", hence the zeros, and True says that
    // the entry was stored compressed.
    EXPECT_EQ(python.output, std::to_string(size) + " True b'\\x00\\x00\\x00\\x00'\n");

    // Reading the whole entry checks its CRC; the bytes need not land on the disk.
    auto archive = BackupArchive::open(archive_path, Lang::En);
    ASSERT_TRUE(archive.ok()) << archive.error().display();
    auto read = archive.value().extract_to("larkspire.db", "/dev/null");
    EXPECT_TRUE(read.ok()) << read.error().display();
}

} // namespace
} // namespace lk::backup::test
