#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The rows of one collection's items grouped by parent, for the walks that
// build a collection's tree in memory from one statement.
struct RawItemRow {
    std::string id;
    std::optional<std::string> parent_id;
    std::string kind;
    std::string name;
    std::int64_t sort = 0;
    std::string data;
    std::optional<std::string> postman_raw;
};

class ItemGroups {
public:
    // "SELECT id, parent_id, kind, name, sort, data, postman_raw FROM items WHERE collection_id = ?1";
    // each group sorted by sort, stably (no ORDER BY: equal sorts keep the database's order).
    static Result<ItemGroups> load(Connection& connection, std::string_view collection_id);

    const std::vector<RawItemRow>& rows() const { return m_rows; }
    // Indexes into rows() of the children of a parent (none: the top level).
    const std::vector<std::size_t>& children(const std::optional<std::string>& parent_id) const;

private:
    std::vector<RawItemRow> m_rows;
    std::vector<std::size_t> m_top;
    std::unordered_map<std::string, std::vector<std::size_t>> m_by_parent;
};

} // namespace lk::db
