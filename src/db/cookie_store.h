#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// One cookie of the jar; the same cookie means equal domain, path and name.
struct Cookie {
    std::string domain;
    bool include_subdomains = false;
    std::string path;
    bool secure = false;
    std::int64_t expires = 0; // Unix seconds; 0 for a session cookie
    std::string name;
    std::string value;
    bool http_only = false;

    bool operator==(const Cookie&) const = default;
};

// The caller holds the `Db` lock; none of these opens a transaction, and keys
// are stored and matched exactly as given.
// Deletes expired cookies, then answers the jar ordered by domain, path, created_at.
Result<std::vector<Cookie>> load_cookie_jar(Connection& connection);
// Inserts the cookie, or updates the one with its key (created_at stays).
VoidResult upsert_cookie(Connection& connection, const Cookie& cookie);
VoidResult delete_cookie(Connection& connection, std::string_view domain, std::string_view path, std::string_view name);
// Deletes every cookie, or those of one domain (its leading dots aside) with or without a leading dot.
VoidResult clear_cookies(Connection& connection, const std::optional<std::string>& domain);

} // namespace lk::db
