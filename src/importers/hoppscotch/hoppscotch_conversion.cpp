/*
 * Maps a parsed export onto the shared client-export helpers. The collection path hands name,
 * items and variables to the common collection builder, while the environment path assembles its
 * own object and appends it to the conversion state.
 */
#include "importers/hoppscotch/hoppscotch_conversion.h"

#include "importers/client_exports/environment_values.h"
#include "importers/client_exports/item_walkers.h"

namespace lk::importers::hoppscotch {

using namespace client_exports;

void convert_hoppscotch_collection(ConversionState& state, const Json& document)
{
    // Used when "folders" is absent or not an array. Both sides of the choice below are const
    // lvalues, so the folder tree is not copied.
    static const Json no_folders = Json::array();
    const Json* folders = member(document, "folders");
    auto items = nested_list_items(state, document, folders && folders->is_array() ? *folders : no_folders, {}, 0);
    auto name = resource_name(document, "Hoppscotch");
    build_collection_document(
        state, document, std::move(name), "hoppscotch", std::move(items), hoppscotch_variables(state.kind, document));
}

void convert_hoppscotch_environment(ConversionState& state, const Json& document)
{
    auto name = resource_name(document, "Hoppscotch");
    // The id is built from the name, so this must run before the name is moved into the document.
    auto id = environment_postman_id("hoppscotch-environment", resource_id(document), name);
    Json environment = Json::object();
    environment["name"] = std::move(name);
    environment["id"] = std::move(id);
    environment["values"] = Json(hoppscotch_variables(state.kind, document));
    state.environments.push_back(std::move(environment));
}

} // namespace lk::importers::hoppscotch
