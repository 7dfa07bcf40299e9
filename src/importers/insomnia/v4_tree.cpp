/*
 * Rebuilds the hierarchy of a flat v4 resource list and converts the part below a parent into
 * items. build_v4_tree groups pointers by parent id, so the list must outlive the tree unchanged.
 * insomnia_v4_items then descends through children_of, marking the ids it takes in visited_ids,
 * which the caller later uses to find what was not reached.
 */
#include "importers/insomnia/v4_tree.h"

#include "importers/client_exports/item_walkers.h"

namespace lk::importers::insomnia {

using namespace client_exports;

const std::vector<const Json*>& V4Tree::children_of(std::string_view parent_id) const
{
    // Static because a reference is returned; callers can loop over an unknown parent's children
    // without a check.
    static const std::vector<const Json*> none;
    auto it = children_by_parent.find(parent_id);
    return it == children_by_parent.end() ? none : it->second;
}

V4Tree build_v4_tree(const Json& resources)
{
    V4Tree tree;
    if (resources.is_array())
        for (const auto& resource : resources) {
            const auto* parent = string_member(resource, "parentId");
            // Resources without a text parentId are grouped under the empty id.
            tree.children_by_parent[parent ? std::string_view(*parent) : std::string_view()].push_back(&resource);
        }
    for (auto& [parent, children] : tree.children_by_parent)
        if (children.size() > 1)
            sort_by_meta_sort_key(children);
    return tree;
}

bool has_type(const Json& resource, std::string_view type)
{
    const auto* text = string_member(resource, "_type");
    return text && *text == type;
}

std::vector<Json> insomnia_v4_items(
    ConversionState& state, const Json& parent, V4Tree& tree, const Inherited& inherited, std::size_t depth)
{
    std::vector<Json> items;
    // Children below the limit stay unvisited, so the caller's final pass can still account for
    // them.
    if (depth >= max_folder_depth)
        return items;
    const auto handed_down = inherited_by_children(state.kind, parent, inherited);
    for (const Json* child : tree.children_of(resource_id(parent))) {
        // Skipped before being marked: an environment found here must stay visible to the pass
        // over unvisited resources.
        if (has_type(*child, "workspace") || has_type(*child, "environment"))
            continue;
        // A repeated id is converted once, and a group that is its own ancestor ends the descent
        // here.
        if (!tree.visited_ids.insert(resource_id(*child)).second)
            continue;
        if (has_type(*child, "request")) {
            if (auto item = request_to_item(state, *child, handed_down))
                items.push_back(std::move(*item));
        } else if (has_type(*child, "websocket_request")) {
            // Payloads become part of their request's item; marking them keeps them from being
            // noted as unsupported later.
            std::vector<const Json*> payloads;
            for (const Json* below : tree.children_of(resource_id(*child)))
                if (has_type(*below, "websocket_payload") && tree.visited_ids.insert(resource_id(*below)).second)
                    payloads.push_back(below);
            if (auto item = request_to_item(state, *child, handed_down, payloads))
                items.push_back(std::move(*item));
        } else if (has_type(*child, "request_group")) {
            auto below = insomnia_v4_items(state, *child, tree, handed_down, depth + 1);
            items.push_back(folder_to_item(state, *child, std::move(below)));
        } else {
            add_conversion_note(state, resource_name(*child, "Insomnia"), NoteKind::UnsupportedItem);
        }
    }
    return items;
}

} // namespace lk::importers::insomnia
