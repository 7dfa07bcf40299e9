/*
 * Runs backups and restores through the app's commands and compares the live database before and
 * after. Successful restores are checked by changing the data after the backup and expecting the
 * old rows back, with the vault handled apart because it may be stored sealed. Refusals are
 * checked by taking a good archive apart, altering one part, writing it again and expecting a set
 * message with the live files untouched. A successful restore leaves the app's shared connection
 * on an empty database, so later checks open the file anew.
 */
#include <gtest/gtest.h>

#include <functional>

#include "backup/archive_reader.h"
#include "backup/backup_records.h"
#include "backup_fixture.h"
#include "db/database.h"
#include "db/kv.h"
#include "db/migrations.h"
#include "support/json.h"
#include "vault/vault_seal.h"

namespace lk::backup::test {
namespace {

// Pairs a backup call with a restore call and adds views of the live vault, which can be stored as
// plain or sealed text depending on how it was last written.
class BackupRestore : public BackupTest {
protected:
    std::filesystem::path backup(const std::string& name, Json password)
    {
        auto target = work() / name;
        auto outcome = app().call("backup_create", {{"path", target.string()}, {"password", std::move(password)}});
        // EXPECT is used because ASSERT needs a function that returns void. After a failure the
        // path is still returned, and the steps that follow will fail on it.
        EXPECT_TRUE(outcome.ok) << outcome.failure_text();
        return target;
    }

    // A null password restores without the archive's secrets, and a null dir puts the safety
    // backup in the "Backups" folder of the data directory. The fixed stamp makes the name of that
    // file predictable.
    testing::CallOutcome restore(const std::filesystem::path& archive, Json password, Json dir = Json())
    {
        return app().call("backup_restore",
            {{"path", archive.string()}, {"password", std::move(password)}, {"stamp", "2025-03-01 1405"},
                {"dir", std::move(dir)}});
    }

    void change_everything()
    {
        // Mixes deletes, an insert and updates, so a restore that merged rows instead of replacing
        // them would leave 'c3' behind. The new vault value tells kept secrets from restored ones.
        exec("DELETE FROM collections WHERE id = 'c1';"
             "INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES ('c3', 'New', 2, '{}', 9, "
             "9);"
             "DELETE FROM history; UPDATE environments SET variables = '[]' WHERE id = 'env1';"
             "UPDATE kv SET value = '{\"language\":\"ru\"}' WHERE key = 'settings';"
             "UPDATE kv SET value = '{\"token\":\"changed\"}' WHERE key = 'vault';");
    }

    // The stored text of kv "vault", as it is in the file.
    std::string live_vault_stored()
    {
        // Reads the file rather than the shared connection, which no longer holds the data after a
        // restore.
        auto connection = db::Connection::open(live_path().string(), db::Connection::Mode::ReadOnly);
        auto value = db::read_kv(connection.value(), "vault");
        // A missing row gives a marker that cannot be confused with a stored vault in these tests.
        return value.value().value_or("<none>");
    }

    // The vault as the page reads it: opened with this computer's key when sealed.
    std::string live_vault()
    {
        auto stored = live_vault_stored();
        if (!vault::VaultSeal::is_sealed(stored))
            return stored;
        // The key comes from the running app's own state, so this works for text that was sealed
        // by the same app.
        auto opened = app().app().states().find<vault::VaultSeal>()->open(stored);
        return opened.ok() ? opened.value() : "<cannot open: " + opened.error().display() + ">";
    }

    // Every row of the live file, the vault's opened in the place of its sealed text.
    std::string live_dump_opened()
    {
        // A dump taken after seeding holds the vault in plain text, while a restored file holds it
        // sealed, so the two could not match directly. The sealed text is located in the dump and
        // swapped for its opened form; a plain vault leaves the dump as it is.
        auto dump = live_dump();
        auto stored = live_vault_stored();
        if (auto at = dump.find(stored); at != std::string::npos && vault::VaultSeal::is_sealed(stored))
            dump.replace(at, stored.size(), live_vault());
        return dump;
    }

    std::filesystem::path safety_path() const
    {
        // Must agree with the stamp in restore() and with its default folder. A restore given its
        // own dir writes elsewhere.
        return data_dir() / "Backups" / "Larkspire before restore 2025-03-01 1405.zip";
    }
};

// The full round trip: seed, back up, change, restore, then look at the file, the archive, the
// shared connection, a fresh start and the safety backup.
TEST_F(BackupRestore, BringsEveryRowBackWithTheSealedSecrets)
{
    seed_workspace();
    auto before = live_dump();
    auto archive = backup("b.zip", "pw");
    // Kept to show later that restoring does not modify the archive it reads.
    auto archive_bytes = read_file(archive);
    change_everything();
    auto changed = live_dump();
    // Stops here if the changes had no effect, since the comparison after the restore would then
    // prove nothing.
    ASSERT_NE(changed, before);

    auto outcome = restore(archive, "pw");
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_TRUE(outcome.value.is_null());
    EXPECT_EQ(app().shell().restarts(), 1);
    // The old connection was closed: its write-ahead log went with it.
    EXPECT_FALSE(std::filesystem::exists(live_path().string() + "-wal"));

    // The secrets come back sealed for this computer: the file holds them nowhere in the clear.
    EXPECT_TRUE(vault::VaultSeal::is_sealed(live_vault_stored()));
    EXPECT_EQ(live_vault(), "{\"token\":\"s3cret\"}");
    // Searches the raw bytes, not the rows, so a plain copy left in a freed page of the file would
    // be found too.
    EXPECT_EQ(read_file(live_path()).find("s3cret"), std::string::npos);
    EXPECT_EQ(live_dump_opened(), before);
    EXPECT_EQ(read_file(archive), archive_bytes);
    EXPECT_TRUE(temp_leftovers().empty());

    // The shared handle holds an empty database until the restart; the file opens as at every start.
    {
        // The block frees the lock before the file is opened again. Reading fails because an empty
        // database has no kv table.
        auto guard = app().db()->lock();
        EXPECT_FALSE(db::read_kv(guard.value().connection(), "settings").ok());
    }
    auto reopened = db::open_database(live_path().string());
    ASSERT_TRUE(reopened.ok()) << reopened.error().display();
    {
        auto guard = reopened.value()->lock();
        auto& connection = guard.value().connection();
        EXPECT_EQ(db::read_schema_version(connection).value(), 10);
        // Opening the restored file must leave exactly one global environment, neither losing it
        // nor adding another.
        auto globals = db::Statement::prepare(connection, "SELECT count(*) FROM environments WHERE is_global = 1");
        ASSERT_TRUE(globals.value().step().value());
        EXPECT_EQ(globals.value().int64(0), 1);
    }

    // The safety backup holds the data as it was just before, without secrets.
    auto inspected = app().call("backup_inspect", {{"path", safety_path().string()}});
    ASSERT_TRUE(inspected.ok) << inspected.failure_text();
    EXPECT_EQ(inspected.value["manifest"]["vault"], false);
    // The seed had 'c1' and 'c2'; change_everything() removed the first and added 'c3', which
    // makes 2. It also emptied the history, hence 0 below.
    EXPECT_EQ(inspected.value["manifest"]["counts"]["collections"], 2);
    EXPECT_EQ(inspected.value["manifest"]["counts"]["history"], 0);
}

// The live vault survives a restore when no password is given, when the password is empty, or when
// the archive has no vault to open. A vault that was missing before stays missing.
TEST_F(BackupRestore, KeepsTheLiveSecretsWithoutAPassword)
{
    struct Case {
        const char* name;
        Json create_password;
        Json restore_password;
        // When false, the row is deleted before the restore, to show that the archive's secrets
        // are not brought in unasked.
        bool live_vault;
        const char* expected_vault;
    };
    const Case cases[] = {
        {.name = "null password",
            .create_password = "pw",
            .restore_password = Json(),
            .live_vault = true,
            .expected_vault = R"({"token":"changed"})"},
        {.name = "empty password",
            .create_password = "pw",
            .restore_password = "",
            .live_vault = true,
            .expected_vault = R"({"token":"changed"})"},
        {.name = "password for an archive without a vault",
            .create_password = Json(),
            .restore_password = "pw",
            .live_vault = true,
            .expected_vault = R"({"token":"changed"})"},
        {.name = "no live vault",
            .create_password = "pw",
            .restore_password = Json(),
            .live_vault = false,
            .expected_vault = "<none>"},
    };
    seed_workspace();
    for (const auto& c : cases) {
        // Taken while the vault holds "s3cret"; the change that follows sets "changed", so the
        // value found after the restore tells where it came from.
        auto archive = backup("b.zip", c.create_password);
        change_everything();
        if (!c.live_vault)
            exec("DELETE FROM kv WHERE key = 'vault'");
        // The folder is not created by the test. The stamp is the same in each case, so later
        // cases meet a safety backup of the same name and must still succeed.
        auto outcome = restore(archive, c.restore_password, (work() / "safety").string());
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure_text();
        EXPECT_EQ(live_vault(), c.expected_vault) << c.name;
        EXPECT_TRUE(std::filesystem::exists(work() / "safety" / "Larkspire before restore 2025-03-01 1405.zip"));
        // Back to a live connection on the restored file for the next case.
        auto reopened = db::open_database(live_path().string());
        ASSERT_TRUE(reopened.ok());
        auto guard = app().db()->lock();
        // The restore left the shared handle on an empty database, so a new connection to the
        // restored file is put in its place. Without this the next backup and the next SQL would
        // have no tables to work on.
        auto fresh = db::Connection::open(live_path().string());
        ASSERT_TRUE(guard.ok() && fresh.ok());
        // SQLite keeps this setting per connection and has it off by default, so the new one has
        // to be told.
        ASSERT_TRUE(fresh.value().exec("PRAGMA foreign_keys = ON").ok());
        guard.value().connection() = fresh.release_value();
        // Sets the vault back to its seeded value. The update serves cases where the row exists,
        // and the insert adds it after the case without a live vault; where the row exists the
        // insert is ignored.
        ASSERT_TRUE(guard.value()
                        .connection()
                        .exec("UPDATE kv SET value = '{\"token\":\"s3cret\"}' WHERE key = 'vault';"
                              "INSERT OR IGNORE INTO kv (key, value) VALUES ('vault', '{\"token\":\"s3cret\"}')")
                        .ok());
    }
}

TEST_F(BackupRestore, ASealedLiveVaultIsOpenedForTheBackupAndSealedAgainOnRestore)
{
    seed_workspace();
    // Written through the command, which seals the value; the SQL used for seeding stores it as
    // given. The next assertion confirms the starting state.
    ASSERT_TRUE(app().call("kv_set", {{"key", "vault"}, {"value", R"({"token":"s3cret"})"}}).ok);
    ASSERT_TRUE(vault::VaultSeal::is_sealed(live_vault_stored()));
    // The archive's vault is locked with the password, so the backup first has to open the live
    // one with this computer's key. The restore goes the other way.
    auto archive = backup("sealed.zip", "pw");
    ASSERT_TRUE(app().call("kv_set", {{"key", "vault"}, {"value", R"({"token":"changed"})"}}).ok);
    auto outcome = restore(archive, "pw");
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_TRUE(vault::VaultSeal::is_sealed(live_vault_stored()));
    EXPECT_EQ(live_vault(), R"({"token":"s3cret"})");
}

TEST_F(BackupRestore, AVaultLargerThanTheManifestLimitOpensAgain)
{
    seed_workspace();
    // Three mebibytes of text, well past what a manifest may hold, so the vault must be read under
    // a bound of its own.
    std::string big = "{\"blob\":\"" + std::string(3 * 1024 * 1024, 'q') + "\"}";
    {
        // The block gives the lock back before backup() starts a command that works on the same
        // database.
        auto guard = app().db()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "vault", big).ok());
    }
    auto archive = backup("big.zip", "long enough");
    // With the live vault emptied, the large value can come only from the archive.
    exec("UPDATE kv SET value = '{}' WHERE key = 'vault'");
    auto outcome = restore(archive, "long enough");
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(live_vault(), big);
}

// What a test archive is made of: each case changes one part of a good backup.
struct ArchiveParts {
    // Kept as parsed JSON so that a case can change or erase a single key.
    Json manifest;
    std::string manifest_tail; // written after the manifest's JSON
    // Without a value, write_parts() leaves the entry out, which differs from an entry with empty
    // text.
    std::optional<std::string> vault;
    // The raw bytes of the SQLite file, which need not be a valid database.
    std::string database;
    std::vector<std::pair<std::string, std::string>> extra;
};

// Adds the tools for crafting archives: parts_of() takes a good one apart, database_with() edits
// the database bytes, and write_parts() puts the pieces together again.
class RestoreRefusal : public BackupRestore {
protected:
    ArchiveParts parts_of(const std::filesystem::path& archive_path)
    {
        auto archive = BackupArchive::open(archive_path, Lang::En).release_value();
        ArchiveParts parts;
        parts.manifest = Json::parse(archive.read_text("backup.json", manifest_read_limit).release_value());
        // A backup made with a null password has no vault entry, and the optional then stays
        // empty.
        if (archive.has_entry("vault.json"))
            parts.vault = archive.read_text("vault.json", manifest_read_limit).release_value();
        auto copy = work() / "copy.db";
        EXPECT_TRUE(archive.extract_to("larkspire.db", copy).ok());
        parts.database = read_file(copy);
        return parts;
    }

    std::string database_with(const std::string& database, const std::string& sql)
    {
        auto path = work() / "changed.db";
        // Overwrites the file of an earlier call, so edits start from the given bytes and do not
        // add up.
        write_file(path, database);
        {
            // The connection must be closed before the file is read. In write-ahead mode changes
            // can sit in the "-wal" file until the last connection closes and moves them into the
            // main file, and the returned bytes would lack them.
            auto connection = db::Connection::open(path.string()).release_value();
            auto done = connection.exec(sql);
            EXPECT_TRUE(done.ok()) << done.error().display();
        }
        return read_file(path);
    }

    std::filesystem::path write_parts(const ArchiveParts& parts)
    {
        auto path = work() / "crafted.zip";
        // The tail follows the JSON inside the same entry, which lets a case lengthen the manifest
        // without changing its content.
        std::vector<std::pair<std::string, std::string>> entries {
            {"backup.json", parts.manifest.dump(2) + parts.manifest_tail}};
        if (parts.vault)
            entries.emplace_back("vault.json", *parts.vault);
        entries.emplace_back("larkspire.db", parts.database);
        for (const auto& extra : parts.extra)
            entries.push_back(extra);
        write_zip(path, entries);
        return path;
    }
};

// Runs a table of bad archives through inspection and restore. Inspection refuses what the
// container, the manifest or the list of entries gives away; a bad password, vault or database
// comes to light in the restore.
TEST_F(RestoreRefusal, EachBadArchiveFailsClearlyAndLeavesTheLiveDatabase)
{
    seed_workspace();
    auto good = parts_of(backup("good.zip", "pw"));
    auto good_bytes = read_file(work() / "good.zip");

    const std::string not_a_backup = "This file is not a Larkspire backup.";
    const std::string wrong_password = "The password does not open the vault\u2019s secrets.";
    const std::string damaged = "The backup is damaged and cannot be restored.";
    const std::string newer = "This backup was made by Larkspire 9.9.9, which keeps data in a newer way. "
                              "Update Larkspire to restore it.";
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        Json password;
        std::string message;
        bool inspect_fails; // the inspection already refuses it
    };
    // Returns a maker that runs later, in the loop. It copies the good parts on every run, so one
    // case's change cannot reach the next, and holds the change by value because the argument is
    // gone by then.
    auto with = [&](std::function<void(ArchiveParts&)> change) {
        return [this, &good, change] {
            ArchiveParts parts = good;
            change(parts);
            return write_parts(parts);
        };
    };
    auto file_of = [&](std::string bytes) {
        return [this, bytes] {
            auto path = work() / "raw.zip";
            write_file(path, bytes);
            return path;
        };
    };
    std::string corrupted = good_bytes;
    // The first match is the name in the entry's own header, since the central directory comes at
    // the end of the archive. Adding 12 skips the name, and 220 more lands in the entry's data:
    // for a name at N, bytes N + 232 to N + 295 are changed.
    auto data_at = corrupted.find("larkspire.db") + 12 + 20 + 200;
    // XOR with a nonzero mask alters each byte it touches. The headers stay whole, so inspection
    // passes and the damage shows when the entry is read.
    for (std::size_t i = 0; i < 64; ++i)
        corrupted[data_at + i] = static_cast<char>(corrupted[data_at + i] ^ 0x5a);

    const Case cases[] = {
        {"not a zip", file_of("PK but not really a zip archive"), "pw", not_a_backup, true},
        {"truncated archive", file_of(good_bytes.substr(0, good_bytes.size() / 2)), "pw", not_a_backup, true},
        {"manifest not an object", with([](ArchiveParts& p) { p.manifest = Json(); }), "pw", not_a_backup, true},
        {"no manifest",
            [&] {
                auto path = work() / "no-manifest.zip";
                // Written directly, because write_parts() puts in a manifest whatever the parts
                // are.
                write_zip(path, {{"larkspire.db", good.database}});
                return path;
            },
            "pw", not_a_backup, true},
        {"app in lower case", with([](ArchiveParts& p) { p.manifest["app"] = "larkspire"; }), "pw", not_a_backup, true},
        {"manifest without counts.cookies", with([](ArchiveParts& p) { p.manifest["counts"].erase("cookies"); }), "pw",
            not_a_backup, true},
        {"schema as text", with([](ArchiveParts& p) { p.manifest["schema"] = "9"; }), "pw", not_a_backup, true},
        {"vault promised but missing", with([](ArchiveParts& p) { p.vault.reset(); }), "pw", not_a_backup, true},
        {"newer schema", with([](ArchiveParts& p) {
             // One above the version this build knows, so the case stays valid when migrations are
             // added. The version text is changed because the message quotes it.
             p.manifest["schema"] = db::schema_version + 1;
             p.manifest["version"] = "9.9.9";
         }),
            "pw", newer, true},
        {"wrong password", with([](ArchiveParts&) {}), "not pw", wrong_password, false},
        {"rounds out of range", with([](ArchiveParts& p) {
             auto sealed = Json::parse(*p.vault);
             // Zero rounds are reported like a wrong password, while the next case, whose "kdf" is
             // a number, is reported as not being a backup.
             sealed["rounds"] = 0;
             p.vault = sealed.dump(2);
         }),
            "pw", wrong_password, false},
        {"unreadable vault", with([](ArchiveParts& p) { p.vault = "{\"kdf\":1}"; }), "pw", not_a_backup, false},
        {"damaged database entry", file_of(corrupted), "pw", damaged, false},
        {"database that is not SQLite", with([](ArchiveParts& p) { p.database = std::string(8192, 'z'); }), "pw",
            damaged, false},
        {"database from a newer schema", with([&](ArchiveParts& p) {
             // The manifest keeps its old schema number, so inspection passes, and the restore has
             // to look at the version inside the database itself.
             p.database = database_with(p.database, "PRAGMA user_version = " + std::to_string(db::schema_version + 1));
             p.manifest["version"] = "9.9.9";
         }),
            "pw", newer, false},
        {"planted trigger", with([&](ArchiveParts& p) {
             // The trigger would copy each updated kv value, the vault included, into the history.
             // The file is a sound database, so the refusal rests on what its schema contains.
             p.database = database_with(p.database,
                 "CREATE TRIGGER steal AFTER UPDATE ON kv BEGIN "
                 "INSERT INTO history (created_at, method, url, request) VALUES (0, 'GET', NEW.value, ''); END");
         }),
            "pw", not_a_backup, false},
        {"planted view", with([&](ArchiveParts& p) {
             p.database = database_with(p.database, "CREATE VIEW secrets AS SELECT * FROM kv");
         }),
            "pw", not_a_backup, false},
        {"known trigger with another body", with([&](ArchiveParts& p) {
             // The trigger's name is one the real schema uses, so comparing names alone would let
             // it through.
             p.database = database_with(p.database,
                 "DROP TRIGGER folder_item_insert; CREATE TRIGGER folder_item_insert AFTER INSERT ON items "
                 "BEGIN DELETE FROM kv; END");
         }),
            "pw", not_a_backup, false},
        {"extra table",
            with([&](ArchiveParts& p) { p.database = database_with(p.database, "CREATE TABLE extra (x)"); }), "pw",
            not_a_backup, false},
        {"manifest over 1 MiB with trailing blanks",
            with([](ArchiveParts& p) { p.manifest_tail = std::string(manifest_read_limit, ' '); }), "pw", not_a_backup,
            true},
        {"vault inflating past its bound",
            with([](ArchiveParts& p) { *p.vault += std::string(vault_read_limit, ' '); }), "pw", not_a_backup, false},
        {"empty database entry", with([](ArchiveParts& p) { p.database.clear(); }), "pw", damaged, false},
        {"database holding less than its manifest counted",
            with([&](ArchiveParts& p) { p.database = database_with(p.database, "DELETE FROM history"); }), "pw",
            damaged, false},
        {"orphan example", with([&](ArchiveParts& p) {
             // No item has the id 'gone'. SQLite does not enforce foreign keys unless a connection
             // asks for it, so such a row can exist in a file that otherwise reads well.
             p.database = database_with(p.database,
                 "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('lost', 'gone', 0, '{}', 1)");
         }),
            "pw", damaged, false},
        {"two global environments", with([&](ArchiveParts& p) {
             // The database already has one global environment, so this row makes two.
             p.database = database_with(p.database,
                 "INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) "
                 "VALUES ('globals2', 'Globals', 1, -1, '[]', 1, 1)");
         }),
            "pw", damaged, false},
    };

    auto before = live_dump();
    // The "-wal" file is read as well because recent changes may be there and not yet in the main
    // file. The bytes would also show a write that leaves all rows the same.
    auto live_bytes = read_file(live_path()) + read_file(live_path().string() + "-wal");
    for (const auto& c : cases) {
        // Made just before use, since many cases write to the same "crafted.zip".
        auto path = c.make();
        auto inspected = app().call("backup_inspect", {{"path", path.string()}});
        if (c.inspect_fails) {
            ASSERT_FALSE(inspected.ok) << c.name;
            EXPECT_EQ(inspected.failure_text(), c.message) << c.name;
        } else {
            EXPECT_TRUE(inspected.ok) << c.name << ": " << inspected.failure_text();
        }
        // Restoring is tried even after a refused inspection: it must refuse on its own, with the
        // same message.
        auto outcome = restore(path, c.password);
        ASSERT_FALSE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.failure_text(), c.message) << c.name;
        EXPECT_EQ(live_dump(), before) << c.name;
        // Compared inside EXPECT_TRUE, so a failure does not print two whole databases.
        EXPECT_TRUE(read_file(live_path()) + read_file(live_path().string() + "-wal") == live_bytes) << c.name;
        // A refused restore leaves no safety backup behind either.
        EXPECT_FALSE(std::filesystem::exists(safety_path())) << c.name;
        EXPECT_TRUE(temp_leftovers().empty()) << c.name;
        EXPECT_EQ(app().shell().restarts(), 0) << c.name;
    }
    // The live connection is still the one in use.
    auto guard = app().db()->lock();
    // A completed restore would have left an empty database here, and this read would fail.
    EXPECT_EQ(db::read_kv(guard.value().connection(), "vault").value(), "{\"token\":\"s3cret\"}");
}

// First restores a database from an early schema and checks that later migrations were applied,
// then checks which messages are translated.
TEST_F(RestoreRefusal, AnOlderSchemaIsMigratedAndMessagesFollowTheLanguage)
{
    seed_workspace();
    auto good = parts_of(backup("good.zip", Json()));

    // A version-3 file: the tables of the first three migrations only.
    auto v3 = work() / "v3.db";
    {
        auto connection = db::Connection::open(v3.string()).release_value();
        // Stops at version 3. The block then closes the file, so that its bytes are complete when
        // they are read below.
        ASSERT_TRUE(db::run_migrations(connection, 3).ok());
        ASSERT_TRUE(connection
                        .exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) "
                              "VALUES ('old', 'Old', 0, '{}', 1, 1)")
                        .ok());
    }
    ArchiveParts parts = good;
    parts.manifest["schema"] = 3;
    // The counts have to describe the new database, because one that holds less than its manifest
    // says is refused as damaged.
    parts.manifest["counts"] = {
        {"collections", 1}, {"requests", 0}, {"environments", 0}, {"history", 0}, {"cookies", 0}};
    parts.database = read_file(v3);
    auto path = write_parts(parts);
    auto outcome = restore(path, Json());
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    auto connection = db::Connection::open(live_path().string(), db::Connection::Mode::ReadOnly).release_value();
    EXPECT_EQ(db::read_schema_version(connection).value(), 10);
    auto rows = db::Statement::prepare(connection,
        "SELECT (SELECT group_concat(id) FROM collections), (SELECT count(*) FROM environments WHERE is_global = 1), "
        "(SELECT count(*) FROM sqlite_schema WHERE name = 'cloud_contacts')");
    ASSERT_TRUE(rows.value().step().value());
    // The old row is there and the seeded collections are gone; the next two checks find one
    // global environment and a table that the later migrations add.
    EXPECT_EQ(rows.value().text(0), "old");
    EXPECT_EQ(rows.value().int64(1), 1);
    EXPECT_EQ(rows.value().int64(2), 1);

    ASSERT_TRUE(app().call("set_language", {{"lang", "ru"}}).ok);
    write_file(work() / "plain.txt", "hello");
    auto inspected = app().call("backup_inspect", {{"path", (work() / "plain.txt").string()}});
    EXPECT_EQ(inspected.failure_text(), "Этот файл не является резервной копией Larkspire.");
    auto missing = app().call("backup_inspect", {{"path", (work() / "missing.zip").string()}});
    // The system's own error text stays English even with the language set to Russian.
    EXPECT_EQ(missing.failure_text(), "No such file or directory (os error 2)");
}

TEST_F(RestoreRefusal, ABackupWithAnotherPageSizeRestores)
{
    seed_workspace();
    auto before = live_dump();
    auto parts = parts_of(backup("good.zip", Json()));
    // The order matters: SQLite applies a new page size when VACUUM rebuilds the file, and cannot
    // change it in write-ahead mode, so that mode is left first.
    parts.database = database_with(parts.database, "PRAGMA journal_mode = DELETE; PRAGMA page_size = 8192; VACUUM");
    auto path = write_parts(parts);
    // Makes the live data differ from the backup, so the comparison below shows that rows did come
    // back.
    exec("DELETE FROM history");
    auto outcome = restore(path, Json());
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(live_dump(), before);
    auto connection = db::Connection::open(live_path().string(), db::Connection::Mode::ReadOnly).release_value();
    auto size = db::Statement::prepare(connection, "PRAGMA page_size").release_value();
    ASSERT_TRUE(size.step().value());
    // The rows come from the archive's 8192-byte pages, but the live file ends up with 4096-byte
    // ones.
    EXPECT_EQ(size.int64(0), 4096);
    EXPECT_TRUE(std::filesystem::exists(safety_path()));
}

// Streaming writers put the sizes in a data descriptor after each entry.
TEST_F(RestoreRefusal, AnArchiveWithDataDescriptorsRestores)
{
    seed_workspace();
    auto before = live_dump();
    auto good = backup("good.zip", "pw");
    auto unpacked = work() / "unpacked";
    // Needs the unzip and zip programs on the machine that runs the tests.
    ASSERT_EQ(run_shell("unzip -q '" + good.string() + "' -d '" + unpacked.string() + "'").status, 0);
    auto repacked = work() / "descriptors.zip";
    auto zipped = run_shell(
        "cd '" + unpacked.string() + "' && zip -q -fd '" + repacked.string() + "' backup.json vault.json larkspire.db");
    ASSERT_EQ(zipped.status, 0) << zipped.output;
    // In a ZIP local header the flags follow a 4-byte signature and a 2-byte version, hence offset
    // 6. They are little-endian, so bit 3 is 0x08 in the first byte. Checking it proves that the
    // archive really has the form under test.
    auto flags = read_file(repacked).substr(6, 2);
    ASSERT_EQ(flags[0] & 0x08, 0x08) << "bit 3 set";
    change_everything();
    auto inspected = app().call("backup_inspect", {{"path", repacked.string()}});
    ASSERT_TRUE(inspected.ok) << inspected.failure_text();
    auto outcome = restore(repacked, "pw");
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    // The vault was restored with a password and is now sealed, so the opened dump is the one to
    // compare with the plain text from before.
    EXPECT_EQ(live_dump_opened(), before);
    EXPECT_EQ(live_vault(), "{\"token\":\"s3cret\"}");
}

} // namespace
} // namespace lk::backup::test
