/*
 * Creates the database schema and moves an existing file forward, one numbered migration at a
 * time. The number of the last migration applied is kept in the file as SQLite's user_version, and
 * both entry points start from it. refuse_unknown_database only reads, and turns away files that
 * are newer or belong to another program. run_migrations refuses only the newer ones, so the other
 * check is of use only when it runs first. After that, the migrations the file still lacks run in
 * ascending order.
 */
#include "db/migrations.h"

#include <string>
#include <string_view>
#include <vector>

namespace lk::db {

namespace {

// The current Unix time in milliseconds, as SQLite computes it inside a trigger.
#define LK_NOW_MS "CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)"
// Ends each insert into cloud_dirty, where a collection has at most one row: changes at 1000 and
// then at 2000 leave one row with changed_at 2000. folder_dirty holds no time, so INSERT OR IGNORE
// is enough there. After an INSERT ... SELECT the select needs a WHERE clause, or SQLite may read
// the ON as a join condition; keep one in each trigger that uses this.
#define LK_CLOUD_UPSERT " ON CONFLICT(collection_id) DO UPDATE SET changed_at = excluded.changed_at"

// Migration N is the statements of entry N-1; each runs in its own transaction.
// Column order matters: triggers and writers insert into the mark tables by position.
const std::vector<std::vector<std::string_view>>& migration_scripts()
{
    // A file runs only the entries above its own version, so a change to an earlier entry does not
    // reach files that have passed it; schema changes belong in a new entry at the end. Later
    // entries build on earlier ones: the triggers of 6 need the examples table of 3. A column
    // added as NOT NULL needs a default, which existing rows then take, as role and manage do in
    // 9. The update triggers on items look at both OLD and NEW, so moving an item marks both
    // collections. From 7 on, folder_dirty.collection_id can also hold the id of an environment.
    static const std::vector<std::vector<std::string_view>> scripts = {
        // 1
        {
            "CREATE TABLE collections ("
            "id TEXT PRIMARY KEY, "
            "name TEXT NOT NULL, "
            "sort INTEGER NOT NULL DEFAULT 0, "
            "data TEXT NOT NULL, "
            "postman_id TEXT, "
            "postman_raw TEXT, "
            "created_at INTEGER NOT NULL, "
            "updated_at INTEGER NOT NULL)",
            "CREATE TABLE items ("
            "id TEXT PRIMARY KEY, "
            "collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE, "
            "parent_id TEXT REFERENCES items(id) ON DELETE CASCADE, "
            "kind TEXT NOT NULL CHECK (kind IN ('folder', 'request')), "
            "name TEXT NOT NULL, "
            "sort INTEGER NOT NULL DEFAULT 0, "
            "method TEXT, "
            "url TEXT, "
            "data TEXT NOT NULL, "
            "postman_raw TEXT, "
            "created_at INTEGER NOT NULL, "
            "updated_at INTEGER NOT NULL)",
            "CREATE TABLE environments ("
            "id TEXT PRIMARY KEY, "
            "name TEXT NOT NULL, "
            "is_global INTEGER NOT NULL DEFAULT 0, "
            "sort INTEGER NOT NULL DEFAULT 0, "
            "variables TEXT NOT NULL, "
            "postman_raw TEXT, "
            "created_at INTEGER NOT NULL, "
            "updated_at INTEGER NOT NULL)",
            "CREATE TABLE history ("
            "id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "created_at INTEGER NOT NULL, "
            "item_id TEXT, "
            "name TEXT, "
            "method TEXT NOT NULL, "
            "url TEXT NOT NULL, "
            "status INTEGER, "
            "duration_ms REAL, "
            "size INTEGER, "
            "error TEXT, "
            "request TEXT NOT NULL, "
            "response TEXT, "
            "body BLOB)",
            "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
            "CREATE INDEX items_collection ON items(collection_id)",
            "CREATE INDEX items_parent ON items(parent_id)",
        },
        // 2
        {
            "CREATE TABLE cookies ("
            "domain TEXT NOT NULL, "
            "include_subdomains INTEGER NOT NULL DEFAULT 0, "
            "path TEXT NOT NULL, "
            "secure INTEGER NOT NULL DEFAULT 0, "
            "expires INTEGER NOT NULL DEFAULT 0, "
            "name TEXT NOT NULL, "
            "value TEXT NOT NULL, "
            "http_only INTEGER NOT NULL DEFAULT 0, "
            "created_at INTEGER NOT NULL, "
            "PRIMARY KEY (domain, path, name))",
        },
        // 3
        {
            "CREATE TABLE examples ("
            "id TEXT PRIMARY KEY, "
            "item_id TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE, "
            "sort INTEGER NOT NULL, "
            "data TEXT NOT NULL, "
            "created_at INTEGER NOT NULL)",
            "CREATE INDEX examples_item ON examples(item_id)",
        },
        // 4
        {
            "CREATE TABLE schedules ("
            "id TEXT PRIMARY KEY, "
            "collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE, "
            "folder_id TEXT REFERENCES items(id) ON DELETE CASCADE, "
            "data TEXT NOT NULL, "
            "created_at INTEGER NOT NULL)",
            "CREATE TABLE runs ("
            "id TEXT PRIMARY KEY, "
            "schedule_id TEXT NOT NULL REFERENCES schedules(id) ON DELETE CASCADE, "
            "started_at INTEGER NOT NULL, "
            "summary TEXT NOT NULL, "
            "steps TEXT NOT NULL)",
            "CREATE INDEX runs_schedule ON runs(schedule_id, started_at)",
        },
        // 5
        {
            "CREATE TABLE load_runs ("
            "id TEXT PRIMARY KEY, "
            "collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE, "
            "folder_id TEXT REFERENCES items(id) ON DELETE CASCADE, "
            "started_at INTEGER NOT NULL, "
            "finished_at INTEGER NOT NULL, "
            "meta TEXT NOT NULL, "
            "result TEXT NOT NULL, "
            "points BLOB NOT NULL, "
            "seconds BLOB NOT NULL)",
            "CREATE INDEX load_runs_target ON load_runs(collection_id, folder_id, started_at)",
        },
        // 6
        {
            "CREATE TABLE folder_links ("
            "collection_id TEXT PRIMARY KEY REFERENCES collections(id) ON DELETE CASCADE, "
            "path TEXT NOT NULL, "
            "files TEXT NOT NULL DEFAULT '{}', "
            "created_at INTEGER NOT NULL)",
            "CREATE TABLE folder_dirty (collection_id TEXT PRIMARY KEY)",
            "CREATE TRIGGER folder_item_insert AFTER INSERT ON items FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM folder_links WHERE collection_id = NEW.collection_id) BEGIN "
            "INSERT OR IGNORE INTO folder_dirty VALUES (NEW.collection_id); END",
            "CREATE TRIGGER folder_item_update AFTER UPDATE ON items FOR EACH ROW BEGIN "
            "INSERT OR IGNORE INTO folder_dirty SELECT collection_id FROM folder_links "
            "WHERE collection_id IN (NEW.collection_id, OLD.collection_id); END",
            "CREATE TRIGGER folder_item_delete AFTER DELETE ON items FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM folder_links WHERE collection_id = OLD.collection_id) BEGIN "
            "INSERT OR IGNORE INTO folder_dirty VALUES (OLD.collection_id); END",
            "CREATE TRIGGER folder_collection_update AFTER UPDATE ON collections FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM folder_links WHERE collection_id = NEW.id) BEGIN "
            "INSERT OR IGNORE INTO folder_dirty VALUES (NEW.id); END",
            "CREATE TRIGGER folder_example_insert AFTER INSERT ON examples FOR EACH ROW BEGIN "
            "INSERT OR IGNORE INTO folder_dirty SELECT folder_links.collection_id FROM folder_links "
            "JOIN items ON items.collection_id = folder_links.collection_id WHERE items.id = NEW.item_id; END",
            "CREATE TRIGGER folder_example_update AFTER UPDATE ON examples FOR EACH ROW BEGIN "
            "INSERT OR IGNORE INTO folder_dirty SELECT folder_links.collection_id FROM folder_links "
            "JOIN items ON items.collection_id = folder_links.collection_id WHERE items.id = NEW.item_id; END",
            "CREATE TRIGGER folder_example_delete AFTER DELETE ON examples FOR EACH ROW BEGIN "
            "INSERT OR IGNORE INTO folder_dirty SELECT folder_links.collection_id FROM folder_links "
            "JOIN items ON items.collection_id = folder_links.collection_id WHERE items.id = OLD.item_id; END",
        },
        // 7
        {
            "CREATE TABLE environment_links ("
            "environment_id TEXT PRIMARY KEY REFERENCES environments(id) ON DELETE CASCADE, "
            "path TEXT NOT NULL, "
            "files TEXT NOT NULL DEFAULT '{}', "
            "created_at INTEGER NOT NULL)",
            "CREATE TRIGGER folder_environment_update AFTER UPDATE ON environments FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM environment_links WHERE environment_id = NEW.id) BEGIN "
            "INSERT OR IGNORE INTO folder_dirty VALUES (NEW.id); END",
        },
        // 8
        {
            "CREATE TABLE cloud_sync ("
            "collection_id TEXT PRIMARY KEY REFERENCES collections(id) ON DELETE CASCADE, "
            "server TEXT NOT NULL, "
            "environments TEXT NOT NULL DEFAULT '[]', "
            "revision INTEGER NOT NULL DEFAULT 0, "
            "base_hash BLOB, "
            "base BLOB, "
            "seen_revision INTEGER NOT NULL DEFAULT 0, "
            "seen_hash BLOB, "
            "pending TEXT, "
            "conflict TEXT, "
            "state TEXT NOT NULL DEFAULT 'idle', "
            "log TEXT NOT NULL DEFAULT '[]', "
            "updated_at INTEGER NOT NULL)",
            "CREATE TABLE cloud_dirty (collection_id TEXT PRIMARY KEY, changed_at INTEGER NOT NULL)",
            "CREATE TRIGGER cloud_item_insert AFTER INSERT ON items FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM cloud_sync WHERE collection_id = NEW.collection_id) BEGIN "
            "INSERT INTO cloud_dirty VALUES (NEW.collection_id, " LK_NOW_MS ")" LK_CLOUD_UPSERT "; END",
            "CREATE TRIGGER cloud_item_update AFTER UPDATE ON items FOR EACH ROW BEGIN "
            "INSERT INTO cloud_dirty SELECT collection_id, " LK_NOW_MS " FROM cloud_sync "
            "WHERE collection_id IN (NEW.collection_id, OLD.collection_id)" LK_CLOUD_UPSERT "; END",
            "CREATE TRIGGER cloud_item_delete AFTER DELETE ON items FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM cloud_sync WHERE collection_id = OLD.collection_id) BEGIN "
            "INSERT INTO cloud_dirty VALUES (OLD.collection_id, " LK_NOW_MS ")" LK_CLOUD_UPSERT "; END",
            "CREATE TRIGGER cloud_collection_update AFTER UPDATE ON collections FOR EACH ROW "
            "WHEN EXISTS (SELECT 1 FROM cloud_sync WHERE collection_id = NEW.id) BEGIN "
            "INSERT INTO cloud_dirty VALUES (NEW.id, " LK_NOW_MS ")" LK_CLOUD_UPSERT "; END",
            "CREATE TRIGGER cloud_example_insert AFTER INSERT ON examples FOR EACH ROW BEGIN "
            "INSERT INTO cloud_dirty SELECT cloud_sync.collection_id, " LK_NOW_MS " FROM cloud_sync "
            "JOIN items ON items.collection_id = cloud_sync.collection_id WHERE items.id = NEW.item_id" LK_CLOUD_UPSERT
            "; END",
            "CREATE TRIGGER cloud_example_update AFTER UPDATE ON examples FOR EACH ROW BEGIN "
            "INSERT INTO cloud_dirty SELECT cloud_sync.collection_id, " LK_NOW_MS " FROM cloud_sync "
            "JOIN items ON items.collection_id = cloud_sync.collection_id WHERE items.id = NEW.item_id" LK_CLOUD_UPSERT
            "; END",
            "CREATE TRIGGER cloud_example_delete AFTER DELETE ON examples FOR EACH ROW BEGIN "
            "INSERT INTO cloud_dirty SELECT cloud_sync.collection_id, " LK_NOW_MS " FROM cloud_sync "
            "JOIN items ON items.collection_id = cloud_sync.collection_id WHERE items.id = OLD.item_id" LK_CLOUD_UPSERT
            "; END",
            "CREATE TRIGGER cloud_environment_update AFTER UPDATE ON environments FOR EACH ROW BEGIN "
            "INSERT INTO cloud_dirty SELECT collection_id, " LK_NOW_MS " FROM cloud_sync "
            "WHERE EXISTS (SELECT 1 FROM json_each(cloud_sync.environments) WHERE json_each.value = "
            "NEW.id)" LK_CLOUD_UPSERT "; END",
        },
        // 9
        {
            "ALTER TABLE cloud_sync ADD COLUMN role TEXT NOT NULL DEFAULT 'owner'",
            "ALTER TABLE cloud_sync ADD COLUMN manage INTEGER NOT NULL DEFAULT 1",
            "CREATE TABLE cloud_contacts ("
            "server TEXT NOT NULL, "
            "account_id INTEGER NOT NULL, "
            "identity TEXT NOT NULL, "
            "email TEXT NOT NULL DEFAULT '', "
            "changed TEXT, "
            "pinned_at INTEGER NOT NULL, "
            "PRIMARY KEY (server, account_id))",
        },
        // 10
        {
            // The recorder's key of the call an example answers: found without reading the others.
            "ALTER TABLE examples ADD COLUMN recorded_call TEXT",
            "CREATE INDEX examples_recorded_call ON examples(item_id, recorded_call)",
            "CREATE INDEX examples_item_sort ON examples(item_id, sort)",
        },
    };
    return scripts;
}

#undef LK_NOW_MS
#undef LK_CLOUD_UPSERT

// One migration to its end: its statements and the new version commit together,
// or the transaction is rolled back and the version stays.
VoidResult run_migration(Connection& connection, int number)
{
    // The transaction opens before the first statement, so a failure in any of them also undoes
    // the tables and triggers already made by this migration.
    auto transaction = TRY(Transaction::begin(connection));
    // Numbers start at 1 and entries at 0: migration 3 is entry 2. The index is not checked, so
    // the number must lie between 1 and the count of entries.
    for (std::string_view statement : migration_scripts()[static_cast<std::size_t>(number - 1)])
        TRY(connection.exec(statement));
    TRY(connection.exec("PRAGMA user_version = " + std::to_string(number)));
    return transaction.commit();
}

} // namespace

namespace {

// NOTE: a newer build's file may hold tables and triggers this build does not
// know; writing into it blind could break it for that build, so it is refused.
VoidResult refuse_newer(int version)
{
    // An equal or older version passes: with a schema_version of 10, a file at 10 or 3 goes on and
    // one at 11 is refused. A negative version passes too and is dealt with by the callers.
    if (version <= schema_version)
        return {};
    return AppError::msg("The database was written by a newer version of Larkspire (schema version " +
        std::to_string(version) + ", this version knows up to " + std::to_string(schema_version) +
        "); update Larkspire to open it");
}

// Gives the refusals of a foreign file the same opening, followed by the particular reason.
AppError not_ours(std::string_view why)
{
    return AppError::msg("The file is not a Larkspire database: " + std::string(why));
}

// For statements whose first column is an integer and which give a row, as a bare count(*) does
// even over an empty table. That is why the answer of step is not looked at; an error still
// returns through TRY.
Result<std::int64_t> count_of(Connection& connection, std::string_view sql)
{
    auto statement = TRY(Statement::prepare(connection, sql));
    TRY(statement.step());
    return statement.int64(0);
}

} // namespace

VoidResult refuse_unknown_database(Connection& connection)
{
    // The first read of the file. SQLite opens files lazily, so a file that is not a database at
    // all may only show itself here. The error is wrapped instead of passed on, so that the
    // message says what is wrong with the file.
    auto version = read_schema_version(connection);
    if (version.is_error())
        return not_ours(version.error().display());
    // Comes before the tables are looked at, so that a newer file is answered with the advice to
    // update and not called foreign, even if its tables have changed.
    TRY(refuse_newer(version.value()));
    // Counts indexes, triggers and views as well as tables. SQLite's own objects are left out,
    // such as sqlite_sequence, which the AUTOINCREMENT of history brings in.
    auto tables = count_of(connection, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    if (tables.is_error())
        return not_ours(tables.error().display());
    // All three tables come from migration 1, so a file at any later version has them too. Table
    // names are unique within a database, so the count is 3 exactly when none is missing. A
    // migration that drops or renames one of them must change this list as well.
    auto own = TRY(count_of(connection,
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('collections', 'items', 'kv')"));
    // A file of ours at version 0 is empty: each migration commits with its version.
    bool foreign = version.value() == 0 ? tables.value() > 0 : own != 3;
    // A new, empty file has version 0 and no objects, and passes. A file at version 0 with two
    // tables is refused, and so is one at version 5 that has a table named items but neither of
    // the others.
    if (foreign)
        return not_ours("it holds the tables of another program");
    return {};
}

// The parameter last lets a caller stop early: from version 2 with last 4, migrations 3 and 4 run.
// A value above schema_version has no further effect, and one at or below the file's version runs
// nothing.
VoidResult run_migrations(Connection& connection, int last)
{
    // Raising schema_version stops the build here until this number is raised too, a reminder to
    // add the matching entry. It compares only the constant and does not count the entries.
    static_assert(schema_version == 10, "one script per schema version");
    int version = TRY(read_schema_version(connection));
    // Checked here again because this function can be called on its own; it comes before the first
    // write.
    TRY(refuse_newer(version));
    // A file at version 10 starts at 11 and runs nothing. A negative version starts at 1, since
    // adding one to -1 would give migration 0, which has no entry. Each migration commits by
    // itself: if 7 fails, 1 to 6 stay in place and the next call resumes at 7.
    for (int number = version < 0 ? 1 : version + 1; number <= last && number <= schema_version; ++number)
        TRY(run_migration(connection, number));
    return {};
}

Result<int> read_schema_version(Connection& connection)
{
    // A new database answers 0. SQLite stores this value as a signed 32-bit number, so the cast to
    // int below loses nothing, and a file from elsewhere may hold a negative one.
    auto statement = TRY(Statement::prepare(connection, "PRAGMA user_version"));
    TRY(statement.step());
    return static_cast<int>(statement.int64(0));
}

} // namespace lk::db
