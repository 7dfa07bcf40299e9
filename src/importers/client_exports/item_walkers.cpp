/*
 * Walks nested folders and requests into Postman items and assembles the finished collection
 * document. nested_list_items calls itself for each subfolder, building the contents first and
 * then wrapping them with folder_to_item, while inherited settings are worked out once per level
 * and passed down. build_collection_document takes items that are already built, adds what belongs
 * to the collection itself and appends the result to the state.
 */
#include "importers/client_exports/item_walkers.h"

#include "importers/client_exports/authorization.h"
#include "importers/client_exports/import_source.h"

namespace lk::importers::client_exports {

namespace {

inline constexpr std::string_view collection_schema =
    "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// The child list of a folder; null when the element is not a folder.
const Json* folder_children(const Json& element)
{
    // `folders` is tried only when `children` is absent. A `children` that is not a list gives
    // null, and the element is then handled as a request.
    const Json* children = member(element, "children");
    if (!children)
        children = member(element, "folders");
    return children && children->is_array() ? children : nullptr;
}

void append_request(ConversionState& state, std::vector<Json>& items, const Json& request, const Inherited& inherited)
{
    // The conversion may yield no item, and the request is then left out of the list.
    if (auto item = request_to_item(state, request, inherited))
        items.push_back(std::move(*item));
}

} // namespace

std::vector<Json> nested_list_items(
    ConversionState& state, const Json& parent, const Json& list, const Inherited& inherited, std::size_t depth)
{
    std::vector<Json> items;
    const auto handed_down = inherited_by_children(state.kind, parent, inherited);
    // Stops the recursion before a deeply nested export can exhaust the stack. Counting from 0,
    // lists at depths 0 to 55 are read; at 56 the note names the folder and its list comes back
    // empty, but the caller still adds the folder.
    if (depth >= max_folder_depth) {
        add_conversion_note(state, resource_name(parent, "Folder"), NoteKind::UnsupportedItem);
        return items;
    }
    if (list.is_array())
        for (const auto& element : list) {
            if (const Json* children = folder_children(element)) {
                auto below = nested_list_items(state, element, *children, handed_down, depth + 1);
                // The element's own data is read here, after its contents were built, so notes on
                // the contents come before those folder_to_item may add.
                items.push_back(folder_to_item(state, element, std::move(below)));
            } else {
                append_request(state, items, element, handed_down);
            }
        }
    // Hoppscotch keeps requests beside the subfolders, so they are read from the parent rather
    // than from `list`, and also when `list` is no array.
    if (is_hoppscotch(state.kind))
        if (const Json* requests = member(parent, "requests"); requests && requests->is_array())
            for (const auto& request : *requests)
                append_request(state, items, request, handed_down);
    return items;
}

void build_collection_document(ConversionState& state, const Json& source, std::string name, std::string_view tag,
    std::vector<Json> items, std::vector<Json> variables)
{
    Json info = Json::object();
    info["name"] = std::move(name);
    info["description"] = description_of(source);
    info["schema"] = collection_schema;
    // An internal or missing id is left out, so such a collection has no `_postman_id` at all.
    if (auto id = resource_id(source); is_usable_id(id))
        info["_postman_id"] = std::string(tag) + ":" + std::string(id);
    Json document = Json::object();
    document["info"] = std::move(info);
    document["item"] = Json(std::move(items));
    document["variable"] = Json(std::move(variables));
    if (auto auth = auth_to_postman(state.kind, source))
        document["auth"] = std::move(*auth);
    // `name` was moved into info above and must not be read again, so the note takes it from the
    // document. Skip leaves the source's variables out of the kept data; they arrive converted in
    // `variables`.
    if (auto kept = collect_import_source(state, source, document["info"]["name"].get<std::string>(), FolderData::Skip);
        !kept.empty())
        document["_larkspire_import_source"] = std::move(kept);
    if (auto events = review_script_events(state, source); !events.empty())
        document["event"] = std::move(events);
    state.collections.push_back(std::move(document));
}

} // namespace lk::importers::client_exports
