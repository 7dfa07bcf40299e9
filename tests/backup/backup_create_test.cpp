/*
 * Runs backup_create through the app and examines the archive both with BackupArchive and with
 * outside tools, the unzip program and Python's zipfile and sqlite3. The tests cover the archive's
 * format and manifest, when the vault is sealed into it, and what is left on disk after success
 * and after failure. A typical test fills the workspace, calls the command with a target below the
 * work directory, then looks at the target, the temporary leftovers and the live database. Where a
 * test takes the database lock before the command, it does so in a small scope of its own, so the
 * guard is gone when the command runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "backup/archive_reader.h"
#include "backup/backup_archive.h"
#include "backup/backup_records.h"
#include "backup_fixture.h"
#include "db/kv.h"
#include "db/migrations.h"
#include "support/json.h"

namespace lk::backup::test {
namespace {

class BackupCreate : public BackupTest { };

// Lists the archive with Python's zipfile and checks every entry's ZIP64 form,
// then prints the names, one per line, and the manifest text.
constexpr const char* zipfile_check = R"PY(
import struct, sys, zipfile, sqlite3, tempfile, os
path = sys.argv[1]
raw = open(path, 'rb').read()
with zipfile.ZipFile(path) as archive:
    assert archive.testzip() is None
    for info in archive.infolist():
        assert info.compress_type == zipfile.ZIP_DEFLATED, info
        assert info.date_time == (1980, 1, 1, 0, 0, 0), info.date_time
        assert info.extract_version == 45, info.extract_version
        local = raw[info.header_offset:info.header_offset + 30]
        sig, need, flags, method, time, date, crc, csize, usize, nlen, xlen = struct.unpack('<IHHHHHIIIHH', local)
        assert sig == 0x04034b50 and need == 45 and method == 8 and (time, date) == (0, 0x21)
        assert csize == 0xffffffff and usize == 0xffffffff, (csize, usize)
        extra = raw[info.header_offset + 30 + nlen:info.header_offset + 30 + nlen + xlen]
        tag, size, u64, c64 = struct.unpack('<HHQQ', extra)
        assert tag == 1 and size == 16 and u64 == info.file_size and c64 == info.compress_size
        print(info.filename)
    with tempfile.TemporaryDirectory() as folder:
        copy = archive.extract('larkspire.db', folder)
        header = open(copy, 'rb').read(100)
        assert header[18] == 1 and header[19] == 1, 'journal mode kept in the file'
        connection = sqlite3.connect(copy)
        assert connection.execute("SELECT count(*) FROM kv WHERE key = 'vault'").fetchone()[0] == 0
        assert connection.execute("PRAGMA journal_mode").fetchone()[0] == 'delete'
        connection.close()
        assert not os.path.exists(copy + '-wal')
    sys.stdout.write('--\n' + archive.read('backup.json').decode())
)PY";

TEST_F(BackupCreate, WritesAZip64ArchiveThatPeersReadAndKeepsTheLiveVault)
{
    seed_workspace();
    auto target = work() / "backup one.zip";
    auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", "pw"}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();

    const Json& info = outcome.value;
    EXPECT_EQ(info["path"], target.string());
    // The reported size must be that of the finished file, after the last bytes of the archive are
    // written.
    EXPECT_EQ(info["size"].get<std::uint64_t>(), std::filesystem::file_size(target));
    const Json& manifest = info["manifest"];
    EXPECT_EQ(manifest["app"], "Larkspire");
    EXPECT_EQ(manifest["version"], "0.8.1");
    EXPECT_EQ(manifest["schema"], db::schema_version);
    EXPECT_EQ(manifest["vault"], true);
    EXPECT_EQ(
        manifest["counts"], Json::parse(R"({"collections":2,"requests":3,"environments":1,"history":2,"cookies":1})"));
    // Gathered into a list so that the order of the manifest's keys is checked along with their
    // names.
    std::vector<std::string> keys;
    for (auto& [key, value] : manifest.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"app", "version", "schema", "createdAt", "vault", "counts"}));

    auto unzip = run_shell("unzip -t '" + target.string() + "'");
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;

    auto script = work() / "check.py";
    write_file(script, zipfile_check);
    // Any failed assert in the script ends Python with a non-zero status, and the traceback shows
    // up in the message. The script compares the sizes in each entry's extra field with those in
    // the archive's directory. It also opens the extracted database, which must hold no vault row
    // and must not be in WAL mode.
    auto python = run_shell("python3 '" + script.string() + "' '" + target.string() + "'");
    ASSERT_EQ(python.status, 0) << python.output;
    // The script prints the names, then a "--" line, then the manifest. The first part ends at
    // that marker, and the second begins 3 characters further, past the two dashes and the line
    // break.
    auto listed = python.output.substr(0, python.output.find("--\n"));
    EXPECT_EQ(listed, "backup.json\nvault.json\nlarkspire.db\n");
    // The manifest in the archive must be, byte for byte, the returned one written with an indent
    // of 2.
    EXPECT_EQ(python.output.substr(python.output.find("--\n") + 3), manifest.dump(2));

    struct stat mode { };
    ASSERT_EQ(::stat(target.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);

    auto guard = app().db()->lock();
    // The vault row is missing from the archived copy only; the live database still has its value.
    EXPECT_EQ(db::read_kv(guard.value().connection(), "vault").value(), "{\"token\":\"s3cret\"}");
    EXPECT_TRUE(temp_leftovers().empty());
}

TEST_F(BackupCreate, SealsOnlyANonEmptyPasswordOverAVaultWithSecrets)
{
    // One row for each way the decision can go. A vault of nullopt means that the row is absent
    // from kv, which is not the same as an empty object.
    struct Case {
        const char* name;
        std::optional<std::string> vault;
        Json password;
        bool sealed;
    };
    // Sealing needs a non-empty password and a vault that parses as an object with something in
    // it. Blanks around the object do no harm, as the last row shows, but text after it makes the
    // vault count as having no secrets.
    const Case cases[] = {
        {.name = "null password", .vault = R"({"a":"1"})", .password = Json(), .sealed = false},
        {.name = "empty password", .vault = R"({"a":"1"})", .password = "", .sealed = false},
        {.name = "no vault entry", .vault = std::nullopt, .password = "pw", .sealed = false},
        {.name = "empty vault", .vault = " {} ", .password = "pw", .sealed = false},
        {.name = "vault not an object", .vault = "[1]", .password = "pw", .sealed = false},
        {.name = "vault with trailing text", .vault = R"({"a":"1"} x)", .password = "pw", .sealed = false},
        {.name = "secrets and a password", .vault = R"( {"a":"1"} )", .password = "pw", .sealed = true},
    };
    for (const auto& c : cases) {
        // Clears what the previous case stored, or "no vault entry" would find the vault of the
        // row before it.
        exec("DELETE FROM kv WHERE key = 'vault'");
        if (c.vault) {
            // The guard lives only inside this block, so the lock is released before backup_create
            // is called.
            auto guard = app().db()->lock();
            ASSERT_TRUE(db::write_kv(guard.value().connection(), "vault", *c.vault).ok());
        }
        // Every case writes to the same path, so each run after the first also replaces an
        // existing archive.
        auto target = work() / "b.zip";
        auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", c.password}});
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure_text();
        EXPECT_EQ(outcome.value["manifest"]["vault"], c.sealed) << c.name;
        auto archive = BackupArchive::open(target, Lang::En);
        ASSERT_TRUE(archive.ok()) << c.name;
        EXPECT_EQ(archive.value().has_entry("vault.json"), c.sealed) << c.name;
        EXPECT_EQ(outcome.value["size"].get<std::uint64_t>(), std::filesystem::file_size(target)) << c.name;
        if (c.sealed) {
            auto text = archive.value().read_text("vault.json", manifest_read_limit);
            auto sealed = read_sealed(text.value());
            ASSERT_TRUE(sealed);
            // Parsing the entry and writing it out again must give the same text, so a field that
            // read_sealed drops or a different layout would show here.
            EXPECT_EQ(text.value(), sealed_json(*sealed).dump(2));
        }
    }
    EXPECT_TRUE(temp_leftovers().empty());
}

TEST_F(BackupCreate, AFailedBackupLeavesTheTargetAndNoTemporaryFiles)
{
    seed_workspace();
    auto target = work() / "kept.zip";
    write_file(target, "an older file");

    // The ".part" file cannot be created where the target's folder is missing.
    auto missing = work() / "no such folder" / "b.zip";
    auto outcome = app().call("backup_create", {{"path", missing.string()}, {"password", nullptr}});
    ASSERT_FALSE(outcome.ok);
    EXPECT_NE(outcome.failure_text().find("No such file or directory"), std::string::npos) << outcome.failure_text();

    // Poisoning comes last because the call above has to get past the database and fail at the
    // target's folder. From here on the lock reports an error.
    app().db()->poison();
    outcome = app().call("backup_create", {{"path", target.string()}, {"password", nullptr}});
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure_text(), "Database lock is poisoned");
    // The old file keeps its content, since a failed backup must not touch the target.
    EXPECT_EQ(read_file(target), "an older file");
    EXPECT_FALSE(std::filesystem::exists(work() / "kept.zip.part"));
    EXPECT_TRUE(temp_leftovers().empty());
}

// Another local user may have left a ".part" file or a link where the old name
// was fixed: neither is written through or taken over.
TEST_F(BackupCreate, TheUnfinishedFileIsNewPrivateAndNeverALink)
{
    seed_workspace();
    auto victim = work() / "victim.txt";
    // The planted link leads here, so writing through "linked.zip.part" would change this text.
    write_file(victim, "not to be overwritten");
    ::symlink(victim.c_str(), (work() / "linked.zip.part").c_str());
    write_file(work() / "open.zip.part", "left by someone");
    ::chmod((work() / "open.zip.part").c_str(), 0666);
    // With a mask of 0 the system strips no permission bits, so the 0600 checked below must come
    // from the backup code itself. The mask belongs to the whole process and is put back after the
    // loop.
    auto old_mask = ::umask(0);
    for (const char* name : {"linked.zip", "open.zip"}) {
        auto target = work() / name;
        auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", nullptr}});
        ASSERT_TRUE(outcome.ok) << name << ": " << outcome.failure_text();
        struct stat info { };
        // lstat looks at the name itself. stat would follow a link to the victim, which is a
        // regular file too, and the check for a link would prove nothing.
        ASSERT_EQ(::lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
    }
    ::umask(old_mask);
    EXPECT_EQ(read_file(victim), "not to be overwritten");
    // The planted file is still there unchanged, so the backup used another file for its
    // unfinished data.
    EXPECT_EQ(read_file(work() / "open.zip.part"), "left by someone");
}

TEST_F(BackupCreate, AVaultTooLargeToSealIsRefused)
{
    seed_workspace();
    // The text around the filler is 9 characters before and 2 after it, so the vault is 11 bytes
    // over the limit: 12582912 + 11 = 12582923, the number in the message.
    std::string big = "{\"blob\":\"" + std::string(vault_text_limit, 'q') + "\"}";
    {
        auto guard = app().db()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "vault", big).ok());
    }
    auto target = work() / "big.zip";
    auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", "pw"}});
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure_text(),
        "The vault's secrets take 12582923 bytes, more than the 12582912 bytes a backup "
        "can seal");
    EXPECT_FALSE(std::filesystem::exists(target));
    // The work directory is empty, so no unfinished file was left beside the target under any
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work()), {}), 0);
    EXPECT_TRUE(temp_leftovers().empty());
}

// A NUL would cut the path the system sees: such a path is never used.
TEST_F(BackupCreate, PathsWithANulAreRefusedByEveryCommand)
{
    seed_workspace();
    auto cut = (work() / "cut.zip").string();
    // The length is given because a string built from the literal alone would stop at the NUL. The
    // 7 counts the NUL and the six characters of ".other"; the 2 below counts the NUL and the "x".
    auto with_nul = cut + std::string("\0.other", 7);
    auto folder_with_nul = work().string() + std::string("\0x", 2);
    // backup_restore appears twice, once with the NUL in the archive's path and once in the
    // folder. In the second, "cut.zip" does not exist, so getting the NUL message means that the
    // folder is checked before the archive is found missing.
    const std::pair<const char*, Json> calls[] = {
        {"backup_create", {{"path", with_nul}, {"password", nullptr}}},
        {"backup_inspect", {{"path", with_nul}}},
        {"backup_restore", {{"path", with_nul}, {"password", nullptr}, {"stamp", "s"}, {"dir", nullptr}}},
        {"backup_restore", {{"path", cut}, {"password", nullptr}, {"stamp", "s"}, {"dir", folder_with_nul}}},
        {"backup_auto", {{"dir", folder_with_nul}, {"stamp", "s"}, {"keep", 1}, {"everyHours", 24}}},
        {"backup_auto_state", {{"dir", folder_with_nul}}},
    };
    auto before = live_dump();
    for (const auto& [name, args] : calls) {
        auto outcome = app().call(name, args);
        ASSERT_FALSE(outcome.ok) << name << " " << args.dump();
        EXPECT_EQ(outcome.failure_text(), "The path contains a NUL character") << name << " " << args.dump();
    }
    // Nothing was created, not even "cut.zip", the name that the system would see if the path were
    // cut at the NUL.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work()), {}), 0);
    EXPECT_EQ(live_dump(), before);
    // The refused restores must not get as far as restarting the app.
    EXPECT_EQ(app().shell().restarts(), 0);
}

TEST_F(BackupCreate, ReplacesAnExistingTarget)
{
    seed_workspace();
    auto target = work() / "b.zip";
    // If a shorter archive were written over this file without cutting it, the rest of the old
    // bytes would make the file larger than the reported size.
    write_file(target, std::string(100000, 'x'));
    auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", nullptr}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["size"].get<std::uint64_t>(), std::filesystem::file_size(target));
    EXPECT_EQ(run_shell("unzip -tq '" + target.string() + "'").status, 0);
}

} // namespace
} // namespace lk::backup::test
