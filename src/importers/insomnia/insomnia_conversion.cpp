/*
 * Turns a parsed Insomnia export into collection and environment documents gathered in the
 * conversion state. A v4 export is a flat resource list: it is indexed by parent, each workspace
 * is walked through that index, and what no walk marked in the tree's visited_ids is handled at
 * the end. A v5 export is already nested, so its item list is walked directly and its type text
 * chooses the path. In both, item names are recorded before items are converted, and
 * sub-environments are passed the variables of their base.
 */
#include "importers/insomnia/insomnia_conversion.h"

#include "importers/client_exports/environment_values.h"
#include "importers/client_exports/item_walkers.h"
#include "importers/client_exports/template_tags.h"
#include "importers/insomnia/v4_tree.h"

namespace lk::importers::insomnia {

using namespace client_exports;

namespace {

// The base environments of a workspace and their sub-environments: environments
// of an environment workspace, variables of a collection workspace.
std::vector<Json> convert_workspace_environments(ConversionState& state, const Json& workspace,
    const std::string& workspace_name, bool environment_scope, V4Tree& tree)
{
    // Stays empty for an environment workspace, whose base environments are pushed as documents
    // instead of being merged.
    std::vector<Json> accumulated;
    for (const Json* child : tree.children_of(resource_id(workspace))) {
        if (!has_type(*child, "environment"))
            continue;
        // Marking the id keeps convert_orphans from pushing the same environment a second time.
        tree.visited_ids.insert(resource_id(*child));
        auto own = insomnia_environment_variables(state.kind, *child);
        if (environment_scope) {
            push_insomnia_environment(state, *child, {}, workspace_name);
        } else {
            note_variable_tags(state, workspace_name, own);
            accumulated = merge_variable_lists(accumulated, own);
        }
        for (const Json* sub : tree.children_of(resource_id(*child))) {
            if (!has_type(*sub, "environment"))
                continue;
            tree.visited_ids.insert(resource_id(*sub));
            // A sub-environment gets the variables of its own base, not those accumulated from
            // sibling bases.
            push_insomnia_environment(state, *sub, own, workspace_name);
        }
    }
    return accumulated;
}

void convert_workspace(ConversionState& state, const Json& workspace, V4Tree& tree)
{
    auto name = resource_name(workspace, "Insomnia");
    const auto* scope = string_member(workspace, "scope");
    const bool environment_scope = scope && *scope == "environment";
    auto variables = convert_workspace_environments(state, workspace, name, environment_scope, tree);
    // Other resources in an environment workspace are not walked, so they stay unvisited and
    // convert_orphans notes them.
    if (environment_scope)
        return;
    auto items = insomnia_v4_items(state, workspace, tree, {}, 0);
    build_collection_document(state, workspace, std::move(name), "insomnia", std::move(items), std::move(variables));
}

// What no workspace reached: environments of their own, every other resource noted.
void convert_orphans(ConversionState& state, const Json& resources, const V4Tree& tree)
{
    for (const auto& resource : resources) {
        // Workspaces are never marked as visited, yet each has had its own conversion by now, so
        // they are left out by type.
        if (tree.visited_ids.contains(resource_id(resource)) || has_type(resource, "workspace"))
            continue;
        // Environments nested below a sub-environment or inside a folder also arrive here, and are
        // pushed without base variables.
        if (has_type(resource, "environment"))
            push_insomnia_environment(state, resource, {}, "Insomnia");
        else
            add_conversion_note(state, resource_name(resource, "Insomnia"), NoteKind::UnsupportedItem);
    }
}

void name_request(ConversionState& state, const Json& resource)
{
    if (auto id = resource_id(resource); !id.empty())
        state.request_names.emplace(std::string(id), resource_name(resource, "HTTP"));
}

// Every item of a v5 collection list, at any depth, by id.
void name_v5_requests(ConversionState& state, const Json& list, std::size_t depth)
{
    // The depth limit bounds the recursion on deeply nested input; items below it get no recorded
    // name.
    if (!list.is_array() || depth >= max_folder_depth)
        return;
    for (const auto& element : list) {
        name_request(state, element);
        if (const Json* children = member(element, "children"))
            name_v5_requests(state, *children, depth + 1);
    }
}

} // namespace

void convert_insomnia_v4(ConversionState& state, const Json& document)
{
    // A static empty array lets `resources` be a reference in both cases. The tree keeps pointers
    // into the list, so it must not be a temporary copy.
    static const Json no_resources = Json::array();
    const Json* listed = member(document, "resources");
    const Json& resources = listed && listed->is_array() ? *listed : no_resources;
    // All names are recorded before the first workspace is converted, so a name is available
    // wherever its resource stands in the list.
    for (const auto& resource : resources)
        name_request(state, resource);
    auto tree = build_v4_tree(resources);
    // The workspaces share one tree and its visited ids, so an item reached from one is not
    // converted again from another.
    for (const auto& resource : resources)
        if (has_type(resource, "workspace"))
            convert_workspace(state, resource, tree);
    // Has to follow all workspaces, since it treats whatever is still unvisited as unreached.
    convert_orphans(state, resources, tree);
}

void convert_insomnia_v5(ConversionState& state, const Json& document)
{
    const auto* type_member = string_member(document, "type");
    const std::string type = type_member ? *type_member : std::string();
    const auto name = resource_name(document, "Insomnia");
    static const Json absent;
    const Json* base_member = member(document, "environments");
    const Json& base = base_member ? *base_member : absent;
    auto base_variables = insomnia_environment_variables(state.kind, base);

    // The prefixes include the dot, so a bare "environment" or a missing type falls through to the
    // unsupported note.
    if (type.starts_with("environment.")) {
        push_insomnia_environment(state, base, {}, name);
    } else if (type.starts_with("collection.") || type.starts_with("spec.")) {
        static const Json no_items = Json::array();
        const Json* listed = member(document, "collection");
        if (listed)
            name_v5_requests(state, *listed, 0);
        note_variable_tags(state, name, base_variables);
        auto items = nested_list_items(state, document, listed && listed->is_array() ? *listed : no_items, {}, 0);
        // The base variables are copied, not moved, because the sub-environments below still need
        // them.
        build_collection_document(state, document, name, "insomnia", std::move(items), base_variables);
    } else {
        add_conversion_note(state, name, NoteKind::UnsupportedItem);
        // Returning here leaves the sub-environments of an unrecognised type unconverted.
        return;
    }
    if (const Json* subs = member(base, "subEnvironments"); subs && subs->is_array())
        for (const auto& sub : *subs)
            push_insomnia_environment(state, sub, base_variables, name);
}

} // namespace lk::importers::insomnia
