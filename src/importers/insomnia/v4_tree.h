#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "importers/client_exports/request_items.h"

namespace lk::importers::insomnia {

using client_exports::ConversionState;
using client_exports::Inherited;

// The flat resource list of a v4 export as a tree: the resources under each
// parent id in sibling order, and the ids already converted. Views into the export.
struct V4Tree {
    std::unordered_map<std::string_view, std::vector<const Json*>> children_by_parent;
    std::unordered_set<std::string_view> visited_ids;

    const std::vector<const Json*>& children_of(std::string_view parent_id) const;
};

// One pass over the resources, then each sibling list sorted by `metaSortKey`.
V4Tree build_v4_tree(const Json& resources);

bool has_type(const Json& resource, std::string_view type);

// The items under a parent: requests and request groups, each id once; other
// resources noted. Nothing below the folder depth limit.
std::vector<Json> insomnia_v4_items(
    ConversionState& state, const Json& parent, V4Tree& tree, const Inherited& inherited, std::size_t depth);

} // namespace lk::importers::insomnia
