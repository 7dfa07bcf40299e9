/*
 * Gives the backup tests a disposable workspace and text views of it that can be compared. The
 * constructor makes a root with separate temporary and work folders, points TMPDIR at the first
 * and then starts the app; the destructor undoes this in reverse. SQL goes in through the app's
 * shared connection, while dumps are read from the file on disk through a second one. The free
 * functions build and read files and need no fixture.
 */
#include "backup_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "backup/zip64_writer.h"

namespace lk::backup::test {

BackupTest::BackupTest()
{
    // The value is copied because a later setenv may invalidate the pointer from getenv. The flag
    // tells an unset TMPDIR from an empty one, so the destructor can restore either state.
    if (const char* saved = std::getenv("TMPDIR")) {
        m_saved_tmpdir = saved;
        m_had_tmpdir = true;
    }
    m_tmp = m_root.path() / "tmp";
    m_work = m_root.path() / "work";
    std::filesystem::create_directories(m_tmp);
    std::filesystem::create_directories(m_work);
    ::setenv("TMPDIR", m_tmp.c_str(), 1);
    // Created last, so the app sees the redirected TMPDIR from its first call.
    m_app = std::make_unique<testing::TestApp>();
}

BackupTest::~BackupTest()
{
    // The app goes first, while TMPDIR still names the test's folder; m_root is a member and so
    // outlives this body.
    m_app.reset();
    if (m_had_tmpdir)
        ::setenv("TMPDIR", m_saved_tmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

void BackupTest::exec(const std::string& sql)
{
    auto guard = m_app->db()->lock();
    // A failed ASSERT leaves this function but not the calling test, which goes on with the
    // failure recorded.
    ASSERT_TRUE(guard.ok());
    auto done = guard.value().connection().exec(sql);
    ASSERT_TRUE(done.ok()) << done.error().display();
}

void BackupTest::seed_workspace()
{
    // Parents come before the rows that refer to them: collections, then items, then the example.
    // The vault is written as plain text here, so a dump taken after seeding shows it unsealed.
    exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES "
         "('c1', 'Shop', 0, '{}', 1, 2), ('c2', 'Admin', 1, '{\"description\":\"x\"}', 3, 4);"
         "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, "
         "updated_at) VALUES "
         "('f1', 'c1', NULL, 'folder', 'Orders', 0, NULL, NULL, '{}', 1, 1),"
         "('r1', 'c1', 'f1', 'request', 'List', 0, 'GET', 'https://shop.test/orders', '{}', 1, 1),"
         "('r2', 'c1', NULL, 'request', 'Create', 1, 'POST', 'https://shop.test/orders', '{}', 1, 1),"
         "('r3', 'c2', NULL, 'request', 'Users', 0, 'GET', 'https://admin.test/users', '{}', 1, 1);"
         "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e1', 'r1', 0, '{\"name\":\"ok\"}', 5);"
         "INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) VALUES "
         "('env1', 'Staging', 0, 0, '[{\"key\":\"host\"}]', 1, 1);"
         "INSERT INTO history (created_at, item_id, name, method, url, status, duration_ms, size, request, body) "
         "VALUES (10, 'r1', 'List', 'GET', 'https://shop.test/orders', 200, 12.5, 3, '{}', x'616263'),"
         "(11, NULL, NULL, 'GET', 'https://shop.test/', 404, 1.0, 0, '{}', NULL);"
         "INSERT INTO cookies (domain, path, name, value, created_at) VALUES ('shop.test', '/', 'sid', 'abc', 1);"
         "INSERT INTO kv (key, value) VALUES ('settings', '{\"language\":\"en\"}'), "
         "('vault', '{\"token\":\"s3cret\"}');");
}

std::string dump_database(db::Connection& connection)
{
    std::ostringstream out;
    auto tables = db::Statement::prepare(
        connection, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    if (tables.is_error())
        return "error: " + tables.error().display();
    while (tables.value().step().value_or(false)) {
        std::string table = tables.value().text(0);
        auto columns = db::Statement::prepare(connection, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        columns.value().bind(1, table);
        std::string row_sql;
        // Builds one expression per table: for kv it is quote("key") || '|' || quote("value").
        // Without quote() a single NULL column would turn the whole row into NULL; with it NULL is
        // printed as a word and a blob as X'616263'.
        while (columns.value().step().value_or(false))
            row_sql += (row_sql.empty() ? "" : " || '|' || ") + ("quote(\"" + columns.value().text(0) + "\")");
        // Sorting by the joined text makes the dump independent of the order in which rows were
        // inserted.
        auto rows = db::Statement::prepare(connection, "SELECT " + row_sql + " FROM \"" + table + "\" ORDER BY 1");
        out << table << ":\n";
        while (rows.value().step().value_or(false))
            out << "  " << rows.value().text(0) << "\n";
    }
    return out.str();
}

std::string dump_file(const std::filesystem::path& path)
{
    auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadOnly);
    if (connection.is_error())
        return "error: " + connection.error().display();
    return dump_database(connection.value());
}

std::string BackupTest::live_dump() const { return dump_file(live_path()); }

std::vector<std::string> BackupTest::temp_leftovers() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp)) {
        auto name = entry.path().filename().string();
        if (name.starts_with("larkspire-backup-"))
            names.push_back(name);
    }
    return names;
}

ShellRun run_shell(const std::string& command)
{
    ShellRun result;
    // The redirection is appended to the text, so in a list joined with && it covers the last
    // command.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = ::pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, the same as a pipe that could not
    // be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so an absent "-wal" file can be read
    // without a check.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Lets a test reuse an archive name; removing a path that does not exist is not an error.
    std::filesystem::remove(path);
    auto writer = Zip64Writer::create(path);
    ASSERT_TRUE(writer.ok());
    for (const auto& [name, bytes] : entries)
        ASSERT_TRUE(writer.value().add_bytes(name, bytes).ok());
    ASSERT_TRUE(writer.value().finish().ok());
}

} // namespace lk::backup::test
