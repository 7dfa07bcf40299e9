#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// Moves and copies of item subtrees. The caller holds the `Db` lock and runs
// each call inside its own transaction, rolling it back on failure: a failed
// move or copy then leaves no trace. Neither begins a transaction itself.

// Puts an item with everything below it under `parent_id` (absent: the top
// level) of `collection_id` at `index` among its new siblings (past the end:
// last), renumbering those siblings 0..n-1. Schedules and load runs of moved
// folders follow them into the new collection. Every refusal comes before the
// first write:
//   "A folder cannot be moved into itself", "Items can only be moved into folders",
//   "Target folder belongs to another collection",
//   "A folder cannot be moved into its own subfolder", "The folder tree contains a cycle";
//   NotFound "item {id}" / "collection {id}".
VoidResult move_item_into_folder(Connection& connection, std::string_view id, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::uint64_t index);

// The ids under a parent of a collection, in sibling order, without `except_id`.
Result<std::vector<std::string>> sibling_ids_except(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view except_id);

// Makes room for a new sibling right after the item: the later siblings move
// one place up. When the last sort value of the siblings has no room above it,
// they are first renumbered 0..n-1 in their order. Gives the new sibling's sort.
Result<std::int64_t> make_room_after(Connection& connection, std::string_view item_id);

struct CopyTarget {
    std::optional<std::string> collection_id; // absent: each copy keeps its source row's collection
    std::optional<std::string> parent_id; // absent: the top level
    std::int64_t sort = 0; // sort value of the top copy
    std::optional<std::string> name; // absent: the source's name
};

// Copies an item, its saved examples and its whole subtree depth-first; only
// the top copy takes the target's sort and name. Gives the top copy's id.
// A parent inside the copied subtree is refused with
// "A folder cannot be copied into itself or its own subfolder".
Result<std::string> copy_item_tree(Connection& connection, std::string_view source_id, const CopyTarget& target);

} // namespace lk::db
