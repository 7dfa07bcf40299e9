#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lk::db {

// Owns one SQLite connection. Not thread-safe: `Db` serialises its users.
class Connection {
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    static Result<Connection> open(const std::string& path, Mode mode = Mode::ReadWriteCreate);
    static Result<Connection> open_memory();

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs a batch of statements without parameters, statement by statement.
    VoidResult exec(std::string_view sql);
    std::int64_t changes() const;
    // Every row changed through this connection since it opened, whatever table or transaction.
    std::int64_t total_changes() const;
    std::int64_t last_insert_rowid() const;
    // The database library's message of the last failure, as an AppError.
    AppError last_error() const;

    sqlite3* raw() const { return m_handle; }

private:
    friend class Statement;
    // A statement kept prepared for the connection's life, lent to one user at a time.
    struct KeptStatement {
        std::string sql;
        sqlite3_stmt* handle = nullptr;
        bool lent = false;
    };

    explicit Connection(sqlite3* handle) : m_handle(handle) { }
    sqlite3_stmt* borrow_kept(std::string_view sql);
    void keep(std::string_view sql, sqlite3_stmt* handle);
    void give_back(sqlite3_stmt* handle);
    void close();

    sqlite3* m_handle = nullptr;
    std::vector<KeptStatement> m_kept;
};

// One prepared statement. Binds copy their values; the first bind failure is
// reported by the next step.
class Statement {
public:
    static Result<Statement> prepare(Connection& connection, std::string_view sql);
    // The same, prepared once per connection and reused: for statements that run once
    // a row. While one user holds it, another gets a statement of its own.
    static Result<Statement> prepare_kept(Connection& connection, std::string_view sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1, as in "?1".
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t number);
    Statement& bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
    Statement& bind(int index, double number);
    Statement& bind(int index, bool flag) { return bind(index, static_cast<std::int64_t>(flag ? 1 : 0)); }
    // None binds NULL.
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bind_null(index);
    }
    // A text bound where it lies, not copied: it must stay unchanged until the
    // statement is reset or dropped (for a large value that runs once).
    Statement& bind_borrowed(int index, std::string_view text);
    Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
    Statement& bind_null(int index);

    // One step: true when a row is ready, false when the statement is done.
    Result<bool> step();
    // Steps to the end, ignoring rows.
    VoidResult run();
    VoidResult reset();

    int column_count() const;
    int parameter_count() const;
    bool is_null(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::optional<std::int64_t> optional_int64(int column) const;
    std::optional<double> optional_real(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

private:
    Statement(Connection& connection, sqlite3_stmt* handle, bool kept = false)
        : m_connection(&connection), m_handle(handle), m_kept(kept)
    {
    }
    void release();

    Connection* m_connection = nullptr;
    sqlite3_stmt* m_handle = nullptr;
    bool m_kept = false; // lent by the connection: given back, not finalized
    std::optional<AppError> m_bind_error;
};

// BEGIN on construction, ROLLBACK on destruction unless committed.
// Write transactions begin IMMEDIATE: under WAL a deferred one that upgrades to
// a write fails at once with "database is locked" when another connection
// writes, instead of waiting in the busy timeout.
class Transaction {
public:
    enum class Kind { Deferred, Immediate };

    static Result<Transaction> begin(Connection& connection, Kind kind = Kind::Immediate);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Fails without touching the connection once the transaction has ended.
    VoidResult commit();

private:
    explicit Transaction(Connection& connection) : m_connection(&connection) { }
    Connection* m_connection = nullptr;
};

} // namespace lk::db
