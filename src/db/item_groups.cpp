/*
 * Reads a collection's items with one statement and groups them by parent as indexes into a single
 * row vector, so that a walk of the tree needs no further queries. load gathers the rows first,
 * then the groups, then sorts each group; children only looks one up.
 */
#include "db/item_groups.h"

#include <algorithm>

namespace lk::db {

Result<ItemGroups> ItemGroups::load(Connection& connection, std::string_view collection_id)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id, parent_id, kind, name, sort, data, postman_raw FROM items WHERE collection_id = ?1"));
    statement.bind(1, collection_id);
    ItemGroups groups;
    while (TRY(statement.step())) {
        groups.m_rows.push_back(RawItemRow {statement.text(0), statement.optional_text(1), statement.text(2),
            statement.text(3), statement.int64(4), statement.text(5), statement.optional_text(6)});
    }
    // Grouping goes by the stored parent_id alone. A row whose parent is not among the rows still
    // gets a group, but a walk from the top level never reaches it.
    for (std::size_t i = 0; i < groups.m_rows.size(); ++i) {
        const auto& parent = groups.m_rows[i].parent_id;
        (parent ? groups.m_by_parent[*parent] : groups.m_top).push_back(i);
    }
    auto by_sort = [&](std::size_t a, std::size_t b) { return groups.m_rows[a].sort < groups.m_rows[b].sort; };
    std::stable_sort(groups.m_top.begin(), groups.m_top.end(), by_sort);
    for (auto& [parent, children] : groups.m_by_parent)
        std::stable_sort(children.begin(), children.end(), by_sort);
    return groups;
}

const std::vector<std::size_t>& ItemGroups::children(const std::optional<std::string>& parent_id) const
{
    // Gives leaves and unknown ids an empty list that outlives the call, since the method returns
    // a reference.
    static const std::vector<std::size_t> none;
    if (!parent_id)
        return m_top;
    auto found = m_by_parent.find(*parent_id);
    return found == m_by_parent.end() ? none : found->second;
}

} // namespace lk::db
