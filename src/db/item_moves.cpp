/*
 * Moves and copies item subtrees along their parent_id links and keeps siblings in order by sort,
 * then created_at. A move checks the target, takes the subtree's rows to the new collection if
 * that differs, changes the one parent link and renumbers the new siblings. A copy checks that the
 * target lies outside the source, then inserts row by row in recursion. make_room_after frees a
 * sort value behind an item and renumbers the siblings first only when the values have run out.
 */
#include "db/item_moves.h"

#include <limits>
#include <unordered_set>

#include "db/examples_store.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

namespace {

// What a move needs to know of the item and of the target folder: the kind tells whether it may
// hold children, the collection whether stored collection ids have to change.
struct ItemPlace {
    std::string kind;
    std::string collection_id;
    std::optional<std::string> parent_id;
};

Result<ItemPlace> load_item_place(Connection& connection, std::string_view id)
{
    auto statement = TRY(
        Statement::prepare(connection, "SELECT kind, collection_id, parent_id FROM items WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("item " + std::string(id));
    return ItemPlace {statement.text(0), statement.text(1), statement.optional_text(2)};
}

VoidResult require_collection(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT 1 FROM collections WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("collection " + std::string(id));
    return {};
}

AppError cycle_error() { return AppError::msg("The folder tree contains a cycle"); }

// Whether `ancestor_id` is `start` or one of its ancestors. A missing row ends
// the walk like the top level; a parent chain that loops is refused instead of
// being walked for ever.
Result<bool> is_self_or_ancestor(Connection& connection, std::optional<std::string> start, std::string_view ancestor_id)
{
    // One prepared statement serves the whole walk, so it is reset before each new bind.
    auto parent_of = TRY(Statement::prepare(connection, "SELECT parent_id FROM items WHERE id = ?1"));
    std::unordered_set<std::string> seen;
    while (start) {
        // The comparison comes before the row is read. For c inside b inside a, asking about a
        // from c visits c, then b, then matches a.
        if (*start == ancestor_id)
            return true;
        // insert reports false for an id the walk has already met, which means the parent links
        // loop.
        if (!seen.insert(*start).second)
            return cycle_error();
        TRY(parent_of.reset());
        parent_of.bind(1, *start);
        if (!TRY(parent_of.step()))
            return false;
        start = parent_of.optional_text(0);
    }
    return false;
}

// The item and all below it. UNION (not UNION ALL) so that a damaged tree
// with a loop ends instead of growing without end.
constexpr const char* subtree_prefix = "WITH RECURSIVE sub(id) AS ("
                                       "SELECT ?1 UNION SELECT items.id FROM items JOIN sub ON items.parent_id = sub.id"
                                       ") ";

// The text given must be a statement that can follow the WITH clause, read its ids from sub and
// use ?2 for the collection; ?1 is taken by the prefix as the root of the subtree.
VoidResult run_on_subtree(
    Connection& connection, std::string_view statement_text, std::string_view id, std::string_view collection_id)
{
    auto statement = TRY(Statement::prepare(connection, std::string(subtree_prefix) + std::string(statement_text)));
    statement.bind(1, id).bind(2, collection_id);
    return statement.run();
}

// Copies one row under a new id, then its examples, then calls itself for each child with the new
// id as parent. The copied set is shared by the whole recursion and holds the source ids met so
// far; meeting one twice means the tree loops, and the error ends a recursion that would not stop
// by itself.
Result<std::string> copy_one(Connection& connection, std::string_view source_id, const CopyTarget& target,
    std::unordered_set<std::string>& copied)
{
    if (!copied.insert(std::string(source_id)).second)
        return cycle_error();
    std::string new_id = new_uuid_v4();
    auto now = now_unix_ms();
    {
        // INSERT ... SELECT copies the documents inside the database without reading them here. An
        // absent name or collection binds as NULL, and COALESCE then keeps the source's value.
        auto insert = TRY(Statement::prepare(connection,
            "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, postman_raw, "
            "created_at, updated_at) "
            "SELECT ?2, COALESCE(?7, collection_id), ?3, kind, COALESCE(?4, name), ?5, method, url, data, "
            "postman_raw, ?6, ?6 "
            "FROM items WHERE id = ?1"));
        insert.bind(1, source_id).bind(2, new_id).bind(3, target.parent_id).bind(4, target.name);
        insert.bind(5, target.sort).bind(6, now).bind(7, target.collection_id);
        TRY(insert.run());
        // A missing source is no SQL error: the SELECT gives no row and the INSERT succeeds with
        // nothing written, so the count is what reveals it.
        if (connection.changes() == 0)
            return AppError::not_found("item " + std::string(source_id));
    }
    for (const auto& example : TRY(load_examples(connection, source_id)))
        TRY(insert_example(connection, new_id, example.document));

    struct Child {
        std::string id;
        std::int64_t sort;
    };
    // The children are gathered before the first is copied, so no open SELECT reads items while
    // the recursion inserts into it.
    std::vector<Child> children;
    {
        auto list = TRY(Statement::prepare(
            connection, "SELECT id, sort FROM items WHERE parent_id = ?1 ORDER BY sort, created_at"));
        list.bind(1, source_id);
        while (TRY(list.step()))
            children.push_back({list.text(0), list.int64(1)});
    }
    for (const auto& child : children) {
        // The name stays unset, so each child keeps its own, and the source's sort is carried
        // over: children at 0 and 5 are copied to 0 and 5.
        CopyTarget below {.collection_id = target.collection_id, .parent_id = new_id, .sort = child.sort};
        TRY(copy_one(connection, child.id, below, copied));
    }
    return new_id;
}

} // namespace

Result<std::vector<std::string>> sibling_ids_except(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view except_id)
{
    // IS matches a NULL parent, the top level, where = would match nothing.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id FROM items WHERE collection_id = ?1 AND parent_id IS ?2 AND id != ?3 ORDER BY sort, created_at"));
    statement.bind(1, collection_id).bind(2, parent_id).bind(3, except_id);
    std::vector<std::string> ids;
    while (TRY(statement.step()))
        ids.push_back(statement.text(0));
    return ids;
}

VoidResult move_item_into_folder(Connection& connection, std::string_view id, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::uint64_t index)
{
    auto item = TRY(load_item_place(connection, id));
    TRY(require_collection(connection, collection_id));
    if (parent_id) {
        if (*parent_id == id)
            return AppError::msg("A folder cannot be moved into itself");
        auto target = TRY(load_item_place(connection, *parent_id));
        if (target.kind != "folder")
            return AppError::msg("Items can only be moved into folders");
        if (target.collection_id != collection_id)
            return AppError::msg("Target folder belongs to another collection");
        // The walk can start at the target's parent, because the target itself was compared with
        // id above. Moving a into c, where c is in b and b is in a, visits b and then a, and is
        // refused.
        if (TRY(is_self_or_ancestor(connection, target.parent_id, id)))
            return AppError::msg("A folder cannot be moved into its own subfolder");
    }

    // Each item row stores its own collection, so the change has to reach every row below, and the
    // schedules and load runs tied to folders among them. Within one collection the parent link
    // alone is enough.
    if (item.collection_id != collection_id) {
        TRY(run_on_subtree(
            connection, "UPDATE items SET collection_id = ?2 WHERE id IN (SELECT id FROM sub)", id, collection_id));
        TRY(run_on_subtree(connection,
            "UPDATE schedules SET collection_id = ?2 WHERE folder_id IN (SELECT id FROM sub)", id, collection_id));
        TRY(run_on_subtree(connection,
            "UPDATE load_runs SET collection_id = ?2 WHERE folder_id IN (SELECT id FROM sub)", id, collection_id));
    }
    {
        auto reparent = TRY(
            Statement::prepare(connection, "UPDATE items SET parent_id = ?2, updated_at = ?3 WHERE id = ?1"));
        reparent.bind(1, id).bind(2, parent_id).bind(3, now_unix_ms());
        TRY(reparent.run());
    }

    // The index counts places without the moved item: putting x at 1 among a, b, c gives a, x, b,
    // c with sorts 0 to 3, and an index of 9 is cut to 3. Siblings left under the old parent are
    // not renumbered; the gap does not change their order.
    auto siblings = TRY(sibling_ids_except(connection, collection_id, parent_id, id));
    auto position = index > siblings.size() ? siblings.size() : static_cast<std::size_t>(index);
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), std::string(id));
    auto renumber = TRY(Statement::prepare(connection, "UPDATE items SET sort = ?2 WHERE id = ?1"));
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        TRY(renumber.reset());
        renumber.bind(1, siblings[i]).bind(2, static_cast<std::int64_t>(i));
        TRY(renumber.run());
    }
    return {};
}

// Rewrites the sorts as places in the present order: 3, 7 and the largest value become 0, 1 and 2.
static VoidResult renumber_siblings(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id)
{
    auto siblings = TRY(sibling_ids_except(connection, collection_id, parent_id, ""));
    auto renumber = TRY(Statement::prepare(connection, "UPDATE items SET sort = ?2 WHERE id = ?1"));
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        TRY(renumber.reset());
        renumber.bind(1, siblings[i]).bind(2, static_cast<std::int64_t>(i));
        TRY(renumber.run());
    }
    return {};
}

// Tells whether a sibling already has the largest 64-bit sort. Adding 1 to it would leave the
// integer range, and SQLite would turn the sum into a floating-point value.
static Result<bool> siblings_reach_the_top(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id)
{
    auto top = TRY(Statement::prepare(
        connection, "SELECT 1 FROM items WHERE collection_id = ?1 AND parent_id IS ?2 AND sort = ?3 LIMIT 1"));
    top.bind(1, collection_id).bind(2, parent_id).bind(3, std::numeric_limits<std::int64_t>::max());
    return top.step();
}

struct SortPlace {
    std::string collection_id;
    std::optional<std::string> parent_id;
    std::int64_t sort = 0;
};

static Result<SortPlace> load_sort_place(Connection& connection, std::string_view id)
{
    auto statement = TRY(
        Statement::prepare(connection, "SELECT collection_id, parent_id, sort FROM items WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("item " + std::string(id));
    return SortPlace {statement.text(0), statement.optional_text(1), statement.int64(2)};
}

Result<std::int64_t> make_room_after(Connection& connection, std::string_view item_id)
{
    auto item = TRY(load_sort_place(connection, item_id));
    if (TRY(siblings_reach_the_top(connection, item.collection_id, item.parent_id))) {
        TRY(renumber_siblings(connection, item.collection_id, item.parent_id));
        // Renumbering may have changed this item's sort too, so the value read before it must not
        // be used for the shift.
        item = TRY(load_sort_place(connection, item_id));
    }
    // With siblings at 0, 1 and 2 and the item at 1, the last one goes to 3 and the answer is 2,
    // the value now free.
    auto shift = TRY(Statement::prepare(
        connection, "UPDATE items SET sort = sort + 1 WHERE collection_id = ?1 AND parent_id IS ?2 AND sort > ?3"));
    shift.bind(1, item.collection_id).bind(2, item.parent_id).bind(3, item.sort);
    TRY(shift.run());
    return item.sort + 1;
}

Result<std::string> copy_item_tree(Connection& connection, std::string_view source_id, const CopyTarget& target)
{
    // Without this check the copy would find its own new rows among the children it lists. Their
    // ids are new, so the copied set would not stop it and the recursion would go on. An absent
    // parent passes at once, since the top level has no ancestors.
    if (TRY(is_self_or_ancestor(connection, target.parent_id, source_id)))
        return AppError::msg("A folder cannot be copied into itself or its own subfolder");
    std::unordered_set<std::string> copied;
    return copy_one(connection, source_id, target, copied);
}

} // namespace lk::db
