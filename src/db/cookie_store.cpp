/*
 * Keeps the cookie jar in the `cookies` table. Loading purges expired cookies before it reads the
 * rest, so a read also writes. Storing and deleting single cookies go by domain, path and name
 * together, and clearing goes by domain or takes the whole table.
 */
#include "db/cookie_store.h"

#include "support/clock.h"

namespace lk::db {

Result<std::vector<Cookie>> load_cookie_jar(Connection& connection)
{
    {
        // The clock gives milliseconds and the column holds seconds: 5999 ms becomes 5, so a
        // cookie with `expires` 5 goes and one with 6 stays. Session cookies are spared by
        // `expires > 0`.
        auto purge = TRY(Statement::prepare(connection, "DELETE FROM cookies WHERE expires > 0 AND expires <= ?1"));
        purge.bind(1, now_unix_ms() / 1000);
        TRY(purge.run());
    }
    auto select = TRY(Statement::prepare(connection,
        "SELECT domain, include_subdomains, path, secure, expires, name, value, http_only\n"
        "         FROM cookies ORDER BY domain, path, created_at"));
    std::vector<Cookie> jar;
    while (TRY(select.step())) {
        // The indexes follow the column list of the SELECT, so a change there must be repeated
        // here.
        Cookie cookie;
        cookie.domain = select.text(0);
        cookie.include_subdomains = select.int64(1) != 0;
        cookie.path = select.text(2);
        cookie.secure = select.int64(3) != 0;
        cookie.expires = select.int64(4);
        cookie.name = select.text(5);
        cookie.value = select.text(6);
        cookie.http_only = select.int64(7) != 0;
        jar.push_back(std::move(cookie));
    }
    return jar;
}

VoidResult upsert_cookie(Connection& connection, const Cookie& cookie)
{
    // The conflict clause needs a unique index over exactly domain, path and name, or SQLite
    // rejects the statement. `excluded` is the row that could not be inserted. As `created_at` is
    // not updated, a renewed cookie keeps its place in the jar's order.
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO cookies (domain, include_subdomains, path, secure, expires, name, value, http_only, created_at)\n"
        "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)\n"
        "         ON CONFLICT(domain, path, name) DO UPDATE SET\n"
        "           include_subdomains = excluded.include_subdomains, secure = excluded.secure,\n"
        "           expires = excluded.expires, value = excluded.value, http_only = excluded.http_only"));
    statement.bind(1, cookie.domain)
        .bind(2, cookie.include_subdomains)
        .bind(3, cookie.path)
        .bind(4, cookie.secure)
        .bind(5, cookie.expires)
        .bind(6, cookie.name)
        .bind(7, cookie.value)
        .bind(8, cookie.http_only)
        .bind(9, now_unix_ms());
    return statement.run();
}

VoidResult delete_cookie(Connection& connection, std::string_view domain, std::string_view path, std::string_view name)
{
    auto statement = TRY(
        Statement::prepare(connection, "DELETE FROM cookies WHERE domain = ?1 AND path = ?2 AND name = ?3"));
    // A key that matches no row is no error: the statement just deletes nothing.
    statement.bind(1, domain).bind(2, path).bind(3, name);
    return statement.run();
}

VoidResult clear_cookies(Connection& connection, const std::optional<std::string>& domain)
{
    // Only an absent domain clears everything. An empty one is searched like any other and matches
    // just the stored domains "" and ".".
    if (!domain)
        return connection.exec("DELETE FROM cookies");
    std::string_view bare = *domain;
    // ".example.com" becomes "example.com", which then matches both spellings in the table but not
    // "api.example.com".
    while (!bare.empty() && bare.front() == '.')
        bare.remove_prefix(1);
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM cookies WHERE domain = ?1 OR domain = '.' || ?1"));
    statement.bind(1, bare);
    return statement.run();
}

} // namespace lk::db
