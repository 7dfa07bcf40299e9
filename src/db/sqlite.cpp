/*
 * Wraps SQLite's C handles in move-only owners and turns its error codes into AppError results. A
 * Statement is prepared on a Connection, takes its binds, is stepped and read by column, and then
 * finalizes its handle or, if it came from prepare_kept, returns it to the connection's list for
 * the next user. A Transaction rolls back on destruction unless commit() succeeded. Statements and
 * transactions hold a plain pointer to their Connection, so it must outlive them and must not be
 * moved while they are in use.
 */
#include "db/sqlite.h"

#include <sqlite3.h>

#include <algorithm>

namespace lk::db {

// SQLite leaves the handle null when it could not allocate the connection, and then there is no
// handle to ask for a message.
static AppError error_of(sqlite3* handle)
{
    if (!handle)
        return AppError::db("out of memory");
    return AppError::db(sqlite3_errmsg(handle));
}

Result<Connection> Connection::open(const std::string& path, Mode mode)
{
    // NOMUTEX leaves out SQLite's own lock around the connection, so its users have to take turns.
    // URI lets the path be a "file:" name with parameters.
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle. The message belongs to it, so it is copied
        // out before the handle is closed.
        AppError error = error_of(handle);
        sqlite3_close_v2(handle);
        return error;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A locked database is retried for up to 5000 milliseconds before a call fails as busy.
    sqlite3_busy_timeout(handle, 5000);
    return Connection(handle);
}

Result<Connection> Connection::open_memory() { return open(":memory:"); }

Connection::Connection(Connection&& other) noexcept : m_handle(other.m_handle), m_kept(std::move(other.m_kept))
{
    // A null handle and an empty list leave the old object nothing to close, so each handle is
    // released once.
    other.m_handle = nullptr;
    other.m_kept.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        m_kept = std::move(other.m_kept);
        other.m_handle = nullptr;
        other.m_kept.clear();
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::close()
{
    // Kept statements go first, because sqlite3_close_v2 puts off the real close while statements
    // remain. Lent ones are finalized too, so a Statement from prepare_kept must be gone by now.
    for (auto& kept : m_kept)
        sqlite3_finalize(kept.handle);
    m_kept.clear();
    if (m_handle)
        sqlite3_close_v2(m_handle); // an error from closing is ignored
    m_handle = nullptr;
}

// Matches on the exact text: the same query with different spacing counts as another statement.
// Null means either that the text is unknown or that its statement is lent out.
sqlite3_stmt* Connection::borrow_kept(std::string_view sql)
{
    for (auto& kept : m_kept)
        if (!kept.lent && kept.sql == sql) {
            kept.lent = true;
            return kept.handle;
        }
    return nullptr;
}

// The entry starts as lent, because prepare_kept wraps the handle in a Statement for its caller
// straight away.
void Connection::keep(std::string_view sql, sqlite3_stmt* handle)
{
    m_kept.push_back({std::string(sql), handle, true});
}

void Connection::give_back(sqlite3_stmt* handle)
{
    for (auto& kept : m_kept)
        if (kept.handle == handle)
            kept.lent = false;
}

VoidResult Connection::exec(std::string_view sql)
{
    // sqlite3_exec wants a terminated string, which a string_view does not promise. If a statement
    // in the batch fails, those before it have already run, and only a surrounding transaction can
    // undo them.
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(m_handle, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string detail = message ? message : sqlite3_errmsg(m_handle);
        sqlite3_free(message);
        return AppError::db(detail);
    }
    return {};
}

std::int64_t Connection::changes() const { return sqlite3_changes64(m_handle); }
std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(m_handle); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(m_handle); }
AppError Connection::last_error() const { return error_of(m_handle); }

// Compiles only the first statement in the text; what follows it is ignored, so batches belong in
// exec().
Result<Statement> Statement::prepare(Connection& connection, std::string_view sql)
{
    sqlite3_stmt* handle = nullptr;
    int rc = sqlite3_prepare_v2(connection.raw(), sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        return connection.last_error();
    }
    return Statement(connection, handle);
}

Result<Statement> Statement::prepare_kept(Connection& connection, std::string_view sql)
{
    if (sqlite3_stmt* kept = connection.borrow_kept(sql))
        return Statement(connection, kept, true);
    // One kept statement per text: a second user meanwhile gets a passing one.
    bool first = std::none_of(connection.m_kept.begin(), connection.m_kept.end(),
        [&](const Connection::KeptStatement& kept) { return kept.sql == sql; });
    if (!first)
        return prepare(connection, sql);
    sqlite3_stmt* handle = nullptr;
    // The persistent flag tells SQLite that the statement will live long, so that it avoids its
    // small pool of short-lived memory for it.
    int rc = sqlite3_prepare_v3(
        connection.raw(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        return connection.last_error();
    }
    connection.keep(sql, handle);
    return Statement(connection, handle, true);
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_handle(other.m_handle), m_kept(other.m_kept),
      m_bind_error(std::move(other.m_bind_error))
{
    // The null handle makes release() return early in the moved-from object, so the statement is
    // not finalized or given back twice.
    other.m_handle = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far must go before it is overwritten, or its handle would leak or
        // stay lent.
        release();
        m_connection = other.m_connection;
        m_handle = other.m_handle;
        m_kept = other.m_kept;
        m_bind_error = std::move(other.m_bind_error);
        other.m_handle = nullptr;
    }
    return *this;
}

Statement::~Statement() { release(); }

// A kept statement goes back reset and unbound, so that no row or value outlives its use.
void Statement::release()
{
    if (!m_handle)
        return;
    if (m_kept) {
        sqlite3_reset(m_handle);
        sqlite3_clear_bindings(m_handle);
        m_connection->give_back(m_handle);
    } else {
        sqlite3_finalize(m_handle);
    }
    m_handle = nullptr;
}

// Lets binds be chained without a check after each one. Only the first failure is kept, and its
// message is taken at once, because the next SQLite call on the connection may replace it.
#define LK_CHECK_BIND(call)                            \
    do {                                               \
        if ((call) != SQLITE_OK && !m_bind_error)      \
            m_bind_error = m_connection->last_error(); \
    } while (0)

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so a temporary such as the
    // result of write_json can be bound.
    LK_CHECK_BIND(sqlite3_bind_text64(m_handle, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_borrowed(int index, std::string_view text)
{
    LK_CHECK_BIND(sqlite3_bind_text64(m_handle, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number)
{
    LK_CHECK_BIND(sqlite3_bind_int64(m_handle, index, number));
    return *this;
}

Statement& Statement::bind(int index, double number)
{
    LK_CHECK_BIND(sqlite3_bind_double(m_handle, index, number));
    return *this;
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes)
{
    LK_CHECK_BIND(sqlite3_bind_blob64(m_handle, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind_null(int index)
{
    LK_CHECK_BIND(sqlite3_bind_null(m_handle, index));
    return *this;
}

#undef LK_CHECK_BIND

Result<bool> Statement::step()
{
    // Checked before SQLite runs anything, so a statement with a failed bind never executes with
    // that parameter left NULL. The error stays until reset().
    if (m_bind_error)
        return *m_bind_error;
    int rc = sqlite3_step(m_handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return m_connection->last_error();
}

VoidResult Statement::run()
{
    while (TRY(step())) {
    }
    return {};
}

VoidResult Statement::reset()
{
    // sqlite3_reset returns the error of the last step again, which step() has already reported,
    // so its result is dropped. It also keeps bound values, hence the separate clearing.
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
    m_bind_error.reset();
    return {};
}

int Statement::column_count() const { return sqlite3_column_count(m_handle); }
int Statement::parameter_count() const { return sqlite3_bind_parameter_count(m_handle); }
bool Statement::is_null(int column) const { return sqlite3_column_type(m_handle, column) == SQLITE_NULL; }
std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_handle, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_handle, column); }

std::string Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_handle, column));
    // The size is asked after the text, since fetching the text may convert the value and change
    // its length. Using it keeps any zero bytes inside the text.
    int size = sqlite3_column_bytes(m_handle, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const
{
    // The type is asked before the value is read, as SQLite leaves it undefined after a
    // conversion.
    if (is_null(column))
        return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> Statement::optional_int64(int column) const
{
    if (is_null(column))
        return std::nullopt;
    return int64(column);
}

std::optional<double> Statement::optional_real(int column) const
{
    if (is_null(column))
        return std::nullopt;
    return real(column);
}

std::vector<std::uint8_t> Statement::blob(int column) const
{
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_handle, column));
    int size = sqlite3_column_bytes(m_handle, column);
    // SQLite gives a null pointer for an empty blob as well as for NULL, so both come back as an
    // empty vector.
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

Result<Transaction> Transaction::begin(Connection& connection, Kind kind)
{
    TRY(connection.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN"));
    return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept : m_connection(other.m_connection)
{
    other.m_connection = nullptr;
}

Transaction::~Transaction()
{
    // A destructor has nobody to report to, so a failing rollback is ignored.
    if (m_connection)
        (void)m_connection->exec("ROLLBACK");
}

VoidResult Transaction::commit()
{
    if (!m_connection)
        return AppError::db("The transaction has already ended");
    TRY(m_connection->exec("COMMIT"));
    // Cleared only once COMMIT has worked. After a failed one the caller can try again, or the
    // destructor still rolls back.
    m_connection = nullptr;
    return {};
}

} // namespace lk::db
