/*
 * Tests the database file's schema from creation through upgrade, refusal and failure, and then
 * the behaviour the schema itself carries: cascading deletes and change-marking triggers. Most
 * tests open a file in their own temporary folder through open_database, take its lock, and run
 * plain SQL on the guarded connection. Where a file has to be in some earlier or foreign state, it
 * is prepared on a bare Connection, which is closed before open_database sees it. The expected
 * tables, indexes and triggers are listed once and compared exactly, so a schema change has to be
 * entered there as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/migrations.h"
#include "testing/temp_dir.h"

namespace lk {
namespace {

using db::Connection;
using db::Statement;

std::string path_in(const testing::TempDir& dir) { return (dir / "larkspire.db").string(); }

// Throws instead of using ASSERT, because GoogleTest's fatal assertions can only be used in
// functions returning void. An uncaught exception still fails the test that called it.
db::DbHandle open_ok(const std::string& path)
{
    auto db = db::open_database(path);
    if (db.is_error())
        throw std::runtime_error(db.error().display());
    return db.release_value();
}

// The string may hold several statements separated by semicolons. The SQL is added to the
// exception text, since the database's own message does not show which call failed.
void exec_ok(Connection& connection, const std::string& sql)
{
    auto result = connection.exec(sql);
    if (result.is_error())
        throw std::runtime_error(result.error().display() + " in " + sql);
}

// Collects the whole result as text, so integers are compared as strings such as "1". A NULL
// becomes the word "NULL", which means a column really holding that word would look the same.
std::vector<std::vector<std::string>> rows(Connection& connection, const std::string& sql)
{
    auto statement = Statement::prepare(connection, sql);
    if (statement.is_error())
        throw std::runtime_error(statement.error().display());
    std::vector<std::vector<std::string>> out;
    auto& s = statement.value();
    while (true) {
        // A step has three outcomes: an error, which throws; false, which ends the result; and
        // true, which leaves a row to read. The error has to be checked before the value is used.
        auto more = s.step();
        if (more.is_error())
            throw std::runtime_error(more.error().display());
        if (!more.value())
            break;
        std::vector<std::string> row;
        for (int column = 0; column < s.column_count(); ++column)
            row.push_back(s.is_null(column) ? "NULL" : s.text(column));
        out.push_back(row);
    }
    return out;
}

std::int64_t scalar(Connection& connection, const std::string& sql)
{
    auto statement = Statement::prepare(connection, sql);
    if (statement.is_error())
        throw std::runtime_error(statement.error().display());
    auto more = statement.value().step();
    if (more.is_error() || !more.value())
        throw std::runtime_error("no row from " + sql);
    return statement.value().int64(0);
}

// Every object of the schema by kind, and each table's columns in declared order.
const std::map<std::string, std::vector<std::string>> expected_tables = {
    {"collections", {"id", "name", "sort", "data", "postman_id", "postman_raw", "created_at", "updated_at"}},
    {"items",
        {"id", "collection_id", "parent_id", "kind", "name", "sort", "method", "url", "data", "postman_raw",
            "created_at", "updated_at"}},
    {"environments", {"id", "name", "is_global", "sort", "variables", "postman_raw", "created_at", "updated_at"}},
    {"history",
        {"id", "created_at", "item_id", "name", "method", "url", "status", "duration_ms", "size", "error", "request",
            "response", "body"}},
    {"kv", {"key", "value"}},
    {"cookies",
        {"domain", "include_subdomains", "path", "secure", "expires", "name", "value", "http_only", "created_at"}},
    {"examples", {"id", "item_id", "sort", "data", "created_at", "recorded_call"}},
    {"schedules", {"id", "collection_id", "folder_id", "data", "created_at"}},
    {"runs", {"id", "schedule_id", "started_at", "summary", "steps"}},
    {"load_runs",
        {"id", "collection_id", "folder_id", "started_at", "finished_at", "meta", "result", "points", "seconds"}},
    {"folder_links", {"collection_id", "path", "files", "created_at"}},
    {"folder_dirty", {"collection_id"}},
    {"environment_links", {"environment_id", "path", "files", "created_at"}},
    {"cloud_sync",
        {"collection_id", "server", "environments", "revision", "base_hash", "base", "seen_revision", "seen_hash",
            "pending", "conflict", "state", "log", "updated_at", "role", "manage"}},
    {"cloud_dirty", {"collection_id", "changed_at"}},
    {"cloud_contacts", {"server", "account_id", "identity", "email", "changed", "pinned_at"}},
};

// Compared as a full set: an index that is added, renamed or dropped by a migration fails the
// schema check until this list follows.
const std::set<std::string> expected_indexes = {"items_collection", "items_parent", "examples_item", "runs_schedule",
    "load_runs_target", "examples_recorded_call", "examples_item_sort"};

// The folder_ and cloud_ groups cover the same eight events, and each group fills its own table,
// folder_dirty or cloud_dirty.
const std::set<std::string> expected_triggers = {"folder_item_insert", "folder_item_update", "folder_item_delete",
    "folder_collection_update", "folder_example_insert", "folder_example_update", "folder_example_delete",
    "folder_environment_update", "cloud_item_insert", "cloud_item_update", "cloud_item_delete",
    "cloud_collection_update", "cloud_example_insert", "cloud_example_update", "cloud_example_delete",
    "cloud_environment_update"};

// Names starting with sqlite_ are left out because SQLite creates such objects itself, for example
// the automatic indexes behind primary keys and unique constraints.
std::set<std::string> names_of(Connection& connection, const std::string& type)
{
    std::set<std::string> names;
    for (auto& row :
        rows(connection, "SELECT name FROM sqlite_master WHERE type = '" + type + "' AND name NOT LIKE 'sqlite_%'"))
        names.insert(row[0]);
    return names;
}

// Used on new, upgraded and repaired files alike, so that each route has to end in the same place.
// A new migration means raising the version here and updating the expected lists.
void expect_full_schema(Connection& connection)
{
    EXPECT_EQ(scalar(connection, "PRAGMA user_version"), 10);
    std::set<std::string> tables;
    for (auto& [name, columns] : expected_tables) {
        // Gathering the expected names allows the reverse check below: the loop finds tables that
        // are absent or differ, the set comparison also finds tables nobody listed.
        tables.insert(name);
        std::vector<std::string> actual;
        for (auto& row : rows(connection, "SELECT name FROM pragma_table_info('" + name + "')"))
            actual.push_back(row[0]);
        EXPECT_EQ(actual, columns) << name;
    }
    EXPECT_EQ(names_of(connection, "table"), tables);
    EXPECT_EQ(names_of(connection, "index"), expected_indexes);
    EXPECT_EQ(names_of(connection, "trigger"), expected_triggers);
}

// Flattens the schema into one string for comparing two files. Sorting by type and name makes the
// text independent of the order in which objects were created, while the stored SQL still exposes
// any difference in a definition.
std::string schema_text(Connection& connection)
{
    std::string text;
    for (auto& row : rows(connection, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
        text += row[0] + " " + row[1] + ": " + row[2] + "\n";
    return text;
}

TEST(Schema, NewFileGetsEveryObjectAndOnlyTheGlobalEnvironment)
{
    testing::TempDir dir;
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    expect_full_schema(guard.connection());
    // The query has no WHERE clause, so this also proves that a new file holds no other
    // environment.
    EXPECT_EQ(rows(guard.connection(), "SELECT id, name, is_global, sort, variables, postman_raw FROM environments"),
        (std::vector<std::vector<std::string>> {{"globals", "Globals", "1", "-1", "[]", "NULL"}}));
    EXPECT_EQ(rows(guard.connection(), "PRAGMA journal_mode")[0][0], "wal");
    // SQLite keeps this setting per connection, and the cascading deletes tested further down
    // depend on it being on.
    EXPECT_EQ(scalar(guard.connection(), "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(scalar(guard.connection(), "PRAGMA synchronous"), 1); // NORMAL
}

// The edited row is the probe here: if opening the file wrote the global environment again, its
// name, variables or updated_at of 5 would change.
TEST(Schema, ReopenRunsNothingAndLeavesTheGlobalEnvironment)
{
    testing::TempDir dir;
    std::string before;
    {
        // The inner scope releases the guard and the handle before the file is opened a second
        // time, so the second open starts from what is on disk.
        auto db = open_ok(path_in(dir));
        auto guard = db->lock().release_value();
        exec_ok(guard.connection(),
            "UPDATE environments SET variables = '[{\"key\":\"a\"}]', name = 'Mine', updated_at = 5 WHERE id = "
            "'globals'");
        before = schema_text(guard.connection());
    }
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    EXPECT_EQ(schema_text(guard.connection()), before);
    EXPECT_EQ(rows(guard.connection(), "SELECT id, name, variables, updated_at FROM environments"),
        (std::vector<std::vector<std::string>> {{"globals", "Mine", "[{\"key\":\"a\"}]", "5"}}));
}

TEST(Schema, VersionFourFileRunsTheRestAndKeepsItsRows)
{
    testing::TempDir fresh_dir;
    std::string fresh_schema;
    {
        auto db = open_ok(path_in(fresh_dir));
        // The guard is a temporary that lives until the end of this statement. That is long
        // enough, because schema_text returns its own string and keeps nothing of the connection.
        fresh_schema = schema_text(db->lock().release_value().connection());
    }

    testing::TempDir dir;
    {
        // A bare connection is needed here: open_database would bring the file to the latest
        // version at once, leaving no chance to insert rows at version 4.
        auto connection = Connection::open(path_in(dir)).release_value();
        ASSERT_TRUE(db::run_migrations(connection, 4).ok());
        ASSERT_EQ(scalar(connection, "PRAGMA user_version"), 4);
        // The rows are linked (collection, request, example), so a later migration that rebuilt or
        // emptied a parent table could lose its children too. The inserts without a column list
        // must match the table's column count at version 4, not at the latest version.
        exec_ok(connection,
            "INSERT INTO collections VALUES ('c1', 'C', 0, '{}', NULL, NULL, 1, 1);"
            "INSERT INTO items (id, collection_id, kind, name, data, created_at, updated_at) "
            "VALUES ('r1', 'c1', 'request', 'R', '{}', 1, 1);"
            "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e1', 'r1', 0, '{}', 1);"
            "INSERT INTO kv VALUES ('settings', '{}');"
            "INSERT INTO environments (id, name, variables, created_at, updated_at) VALUES ('env', 'E', '[]', 1, 1)");
    }
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    expect_full_schema(guard.connection());
    // Stricter than the check above, which looks at names and columns: the stored SQL of each
    // object must also equal that of a file created from scratch.
    EXPECT_EQ(schema_text(guard.connection()), fresh_schema);
    EXPECT_EQ(scalar(guard.connection(), "SELECT count(*) FROM collections WHERE id = 'c1'"), 1);
    EXPECT_EQ(scalar(guard.connection(), "SELECT count(*) FROM items WHERE id = 'r1'"), 1);
    EXPECT_EQ(scalar(guard.connection(), "SELECT count(*) FROM examples WHERE id = 'e1'"), 1);
    EXPECT_EQ(scalar(guard.connection(), "SELECT count(*) FROM kv"), 1);
    // One is the inserted 'env', the other is the global environment.
    EXPECT_EQ(scalar(guard.connection(), "SELECT count(*) FROM environments"), 2);
}

TEST(Schema, NewerFileIsRefusedAndLeftAsItIs)
{
    testing::TempDir dir;
    {
        auto connection = Connection::open(path_in(dir)).release_value();
        // Version 12 is above the 10 this code knows. The unfamiliar table makes it possible to
        // see afterwards whether opening the file added or removed anything.
        exec_ok(connection, "CREATE TABLE future (x); PRAGMA user_version = 12");
    }
    auto db = db::open_database(path_in(dir));
    ASSERT_TRUE(db.is_error());
    EXPECT_NE(db.error().display().find("newer version of Larkspire (schema version 12"), std::string::npos)
        << db.error().display();
    // Inspection goes through a bare connection again, since open_database refuses this file.
    auto connection = Connection::open(path_in(dir)).release_value();
    EXPECT_EQ(scalar(connection, "PRAGMA user_version"), 12);
    EXPECT_EQ(names_of(connection, "table"), (std::set<std::string> {"future"}));
}

// Each case stops a file at a version, plants a table that collides with the next migration, and
// expects the open to fail. After the collision is removed, a normal open has to finish the
// upgrade.
TEST(Schema, FailedMigrationKeepsTheVersionBeforeItAndIsRetried)
{
    struct Case {
        int start_version;
        const char* blocker; // a table that makes one statement of the next migration fail
        // This table is created by the same migration before the blocked statement. With start
        // version 7, migration 8 first creates cloud_sync and then fails on cloud_dirty, so
        // cloud_sync must be gone afterwards.
        const char* rolled_back_table;
    };
    const Case cases[] = {
        // migration 8 fails at its second statement
        {.start_version = 7, .blocker = "cloud_dirty", .rolled_back_table = "cloud_sync"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocker);
        testing::TempDir dir;
        {
            auto connection = Connection::open(path_in(dir)).release_value();
            ASSERT_TRUE(db::run_migrations(connection, c.start_version).ok());
            exec_ok(connection, std::string("CREATE TABLE ") + c.blocker + " (x)");
        }
        auto failed = db::open_database(path_in(dir));
        ASSERT_TRUE(failed.is_error());
        EXPECT_NE(failed.error().display().find("already exists"), std::string::npos) << failed.error().display();
        {
            auto connection = Connection::open(path_in(dir)).release_value();
            // The version has to move together with the changes of its migration. If it had
            // already gone to 8, the next open would skip that migration and its tables would
            // never be made.
            EXPECT_EQ(scalar(connection, "PRAGMA user_version"), c.start_version);
            EXPECT_EQ(names_of(connection, "table").count(c.rolled_back_table), 0u);
            // With the obstacle gone, the open that follows starts again at the failed migration
            // and runs through to the latest version.
            exec_ok(connection, std::string("DROP TABLE ") + c.blocker);
        }
        auto db = open_ok(path_in(dir));
        expect_full_schema(db->lock().release_value().connection());
    }
}

// A collection with a folder, a request in it with an example, a schedule with a
// run, a load run, a folder link and a cloud sync row.
void seed_collection(Connection& connection, const std::string& id)
{
    // Row ids are built from the given id: "a" yields the chain a-f, a-sub, a-r with example a-e,
    // plus a-top outside the folder. The id is pasted into the SQL, so it must not contain a
    // single quote. Renaming a-top comes last because the triggers mark a collection only once its
    // folder link and sync row exist; this leaves a row in both dirty tables.
    exec_ok(connection,
        "INSERT INTO collections VALUES ('" + id +
            "', 'C', 0, '{}', NULL, NULL, 1, 1);"
            "INSERT INTO items (id, collection_id, parent_id, kind, name, data, created_at, updated_at) VALUES "
            "('" +
            id + "-f', '" + id +
            "', NULL, 'folder', 'F', '{}', 1, 1), "
            "('" +
            id + "-sub', '" + id + "', '" + id +
            "-f', 'folder', 'S', '{}', 1, 1), "
            "('" +
            id + "-r', '" + id + "', '" + id +
            "-sub', 'request', 'R', '{}', 1, 1), "
            "('" +
            id + "-top', '" + id +
            "', NULL, 'request', 'T', '{}', 1, 1);"
            "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('" +
            id + "-e', '" + id +
            "-r', 0, '{}', 1);"
            "INSERT INTO schedules VALUES ('" +
            id + "-s', '" + id +
            "', NULL, '{}', 1);"
            "INSERT INTO runs VALUES ('" +
            id + "-run', '" + id +
            "-s', 1, '{}', '[]');"
            "INSERT INTO load_runs VALUES ('" +
            id + "-l', '" + id + "', '" + id +
            "-f', 1, 2, '{}', '{}', x'', x'');"
            "INSERT INTO folder_links (collection_id, path, created_at) VALUES ('" +
            id +
            "', '/tmp/x', 1);"
            "INSERT INTO cloud_sync (collection_id, server, updated_at) VALUES ('" +
            id +
            "', 'https://s', 1);"
            "INSERT INTO history (created_at, item_id, method, url, request) VALUES (1, '" +
            id +
            "-top', 'GET', 'u', '{}');"
            "UPDATE items SET name = 'T2' WHERE id = '" +
            id + "-top';");
}

TEST(Schema, DeletesCascade)
{
    testing::TempDir dir;
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    auto& connection = guard.connection();
    seed_collection(connection, "a");
    seed_collection(connection, "b");

    // Deleting the outer folder has to reach several levels down: a-f takes a-sub, which takes
    // a-r, which takes the example a-e. Of the four seeded items, one remains. The load run goes
    // as well, because its folder_id is a-f.
    exec_ok(connection, "DELETE FROM items WHERE id = 'a-f'");
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM items WHERE collection_id = 'a'"), 1); // only a-top
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM examples WHERE id = 'a-e'"), 0);
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM load_runs WHERE id = 'a-l'"), 0);

    exec_ok(connection, "DELETE FROM items WHERE id = 'a-top'");
    // History is a record of what was sent, so its entry outlives the request and keeps the old
    // item_id.
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM history WHERE item_id = 'a-top'"), 1);

    exec_ok(connection, "DELETE FROM collections WHERE id = 'b'");
    for (const char* table : {"items", "schedules", "load_runs", "folder_links", "cloud_sync"})
        EXPECT_EQ(scalar(connection, std::string("SELECT count(*) FROM ") + table + " WHERE collection_id = 'b'"), 0)
            << table;
    // Examples and runs have no collection_id column, so they are looked up by id. They disappear
    // through their parents: the example with its item, the run with its schedule.
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM examples WHERE id = 'b-e'"), 0);
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM runs WHERE id = 'b-run'"), 0);
    // The marks must remain although the collection is gone, so folder_dirty and cloud_dirty
    // cannot have a cascading reference to collections.
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM folder_dirty WHERE collection_id = 'b'"), 1);
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM cloud_dirty WHERE collection_id = 'b'"), 1);
    // The other collection is untouched.
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM schedules WHERE collection_id = 'a'"), 1);
}

TEST(Schema, TriggersMarkChangedCollectionsAndEnvironments)
{
    testing::TempDir dir;
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    auto& connection = guard.connection();
    // linked+synced: l1, l2; plain: p; environments e1 (linked, shared by l1 and l2) and e2 (neither).
    exec_ok(connection,
        "INSERT INTO collections VALUES ('l1', 'L1', 0, '{}', NULL, NULL, 1, 1), ('l2', 'L2', 1, '{}', NULL, NULL, 1, "
        "1),"
        " ('p', 'P', 2, '{}', NULL, NULL, 1, 1);"
        "INSERT INTO environments (id, name, variables, created_at, updated_at) VALUES ('e1', 'E1', '[]', 1, 1),"
        " ('e2', 'E2', '[]', 1, 1);"
        "INSERT INTO folder_links (collection_id, path, created_at) VALUES ('l1', '/a', 1), ('l2', '/b', 1);"
        "INSERT INTO environment_links (environment_id, path, created_at) VALUES ('e1', '/e', 1);"
        "INSERT INTO cloud_sync (collection_id, server, environments, updated_at) VALUES"
        " ('l1', 's', '[\"e1\"]', 1), ('l2', 's', '[\"x\", \"e1\"]', 1);"
        "INSERT INTO items (id, collection_id, kind, name, data, created_at, updated_at) VALUES"
        " ('pr', 'p', 'request', 'R', '{}', 1, 1);");

    // Reads both mark tables and then empties them, so each call reports just the changes since
    // the previous one. The sets are filled before the delete, and sets are used because row order
    // is of no interest.
    auto marks = [&] {
        std::set<std::string> folder, cloud;
        for (auto& row : rows(connection, "SELECT collection_id FROM folder_dirty"))
            folder.insert(row[0]);
        for (auto& row : rows(connection, "SELECT collection_id FROM cloud_dirty"))
            cloud.insert(row[0]);
        exec_ok(connection, "DELETE FROM folder_dirty; DELETE FROM cloud_dirty");
        return std::pair {folder, cloud};
    };
    using Set = std::set<std::string>;
    struct Case {
        const char* name;
        const char* sql;
        // Expected ids in folder_dirty. Despite its column name, collection_id can also hold an
        // environment's id: changing e1 gives e1 here.
        Set folder;
        // Expected ids in cloud_dirty, where an environment change is charged to the collections
        // that sync it. Changing e1 gives l1 and l2, because both list it in
        // cloud_sync.environments. In l2 it is the second entry, so the trigger has to search the
        // whole list.
        Set cloud;
    };
    // The order matters, as the cases share one database. Request m is created in l1, moved to l2,
    // to p and back to l1, given an example, and finally deleted. A move marks the collection left
    // and the one entered, provided they are linked: l1 to l2 marks both, l2 to p marks l2 alone.
    const Case cases[] = {
        {"insert into a plain collection",
            "INSERT INTO items (id, collection_id, kind, name, data, created_at,"
            " updated_at) VALUES ('r', 'p', 'request', 'R', '{}', 1, 1)",
            {}, {}},
        {"example in a plain collection",
            "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('pe', 'pr', 0, '{}', 1)", {}, {}},
        {"plain environment", "UPDATE environments SET name = 'x' WHERE id = 'e2'", {}, {}},
        {"insert into a linked collection",
            "INSERT INTO items (id, collection_id, kind, name, data, created_at,"
            " updated_at) VALUES ('m', 'l1', 'request', 'M', '{}', 1, 1)",
            {"l1"}, {"l1"}},
        {"move between linked collections", "UPDATE items SET collection_id = 'l2' WHERE id = 'm'", {"l1", "l2"},
            {"l1", "l2"}},
        {"move to a plain collection", "UPDATE items SET collection_id = 'p' WHERE id = 'm'", {"l2"}, {"l2"}},
        {"move back", "UPDATE items SET collection_id = 'l1' WHERE id = 'm'", {"l1"}, {"l1"}},
        {"example saved", "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('me', 'm', 0, '{}', 1)",
            {"l1"}, {"l1"}},
        {"example changed", "UPDATE examples SET data = '[]' WHERE id = 'me'", {"l1"}, {"l1"}},
        {"example deleted", "DELETE FROM examples WHERE id = 'me'", {"l1"}, {"l1"}},
        {"collection renamed", "UPDATE collections SET name = 'n' WHERE id = 'l2'", {"l2"}, {"l2"}},
        {"plain collection renamed", "UPDATE collections SET name = 'n' WHERE id = 'p'", {}, {}},
        {"linked environment", "UPDATE environments SET name = 'y' WHERE id = 'e1'", {"e1"}, {"l1", "l2"}},
        {"request deleted", "DELETE FROM items WHERE id = 'm'", {"l1"}, {"l1"}},
        {"collection inserted", "INSERT INTO collections VALUES ('n', 'N', 3, '{}', NULL, NULL, 1, 1)", {}, {}},
    };
    // Nothing clears the marks before the first case, which expects none, so the setup above must
    // not leave any either.
    for (const auto& c : cases) {
        exec_ok(connection, c.sql);
        auto [folder, cloud] = marks();
        EXPECT_EQ(folder, c.folder) << c.name;
        EXPECT_EQ(cloud, c.cloud) << c.name;
    }

    // A rolled-back change leaves no mark.
    exec_ok(connection, "BEGIN; UPDATE collections SET name = 'z' WHERE id = 'l1'; ROLLBACK");
    // The triggers write their marks inside the transaction of the change itself, so a rollback
    // takes back both together.
    EXPECT_EQ(marks(), (std::pair<Set, Set> {}));

    // A second change keeps one row and moves its time.
    exec_ok(connection, "UPDATE collections SET name = 'a' WHERE id = 'l1'; UPDATE cloud_dirty SET changed_at = 7");
    // The time was set to 7 by hand just before, so a refreshed value can be told from the old one
    // without waiting for the clock to advance.
    exec_ok(connection, "UPDATE collections SET name = 'b' WHERE id = 'l1'");
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM cloud_dirty"), 1);
    EXPECT_GT(scalar(connection, "SELECT changed_at FROM cloud_dirty WHERE collection_id = 'l1'"), 1700000000000);
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM folder_dirty"), 1);
}

TEST(Schema, GlobalEnvironmentIsNeverDoubled)
{
    testing::TempDir dir;
    auto db = open_ok(path_in(dir));
    auto guard = db->lock().release_value();
    auto& connection = guard.connection();
    // The row keeps is_global = 1 under its new id. The call below must therefore recognise it by
    // that flag; a lookup by the id 'globals' would add a second one.
    exec_ok(connection, "UPDATE environments SET id = 'g2' WHERE id = 'globals'");
    ASSERT_TRUE(db::ensure_globals_environment(connection).ok());
    EXPECT_EQ(scalar(connection, "SELECT count(*) FROM environments WHERE is_global = 1"), 1);
    // With no environment left, the same call has to create the row again with its standard id,
    // name and sort.
    exec_ok(connection, "DELETE FROM environments");
    ASSERT_TRUE(db::ensure_globals_environment(connection).ok());
    EXPECT_EQ(rows(connection, "SELECT id, name, sort FROM environments WHERE is_global = 1"),
        (std::vector<std::vector<std::string>> {{"globals", "Globals", "-1"}}));
}

TEST(Schema, PoisonedLockFailsEveryLaterUse)
{
    testing::TempDir dir;
    auto db = open_ok(path_in(dir));
    try {
        // Unwinding destroys the guard while the exception is in flight, which is what poisons the
        // lock. By the time the handler runs the lock is no longer held, so the errors below come
        // from the poisoning and not from a holder.
        auto guard = db->lock().release_value();
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
    // Two attempts show that a failed lock call does not clear the poisoned state.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto again = db->lock();
        ASSERT_TRUE(again.is_error());
        EXPECT_EQ(again.error().display(), "Database lock is poisoned");
    }
    // A clean holder does not poison.
    auto other = open_ok((dir / "other.db").string());
    {
        // Here the guard is destroyed by leaving the scope normally, so the next lock must
        // succeed.
        auto guard = other->lock().release_value();
    }
    EXPECT_TRUE(other->lock().ok());
}

} // namespace
} // namespace lk
