#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "importers/client_exports/request_items.h"

namespace lk::importers::client_exports {

// Folders nested deeper than this are left empty.
inline constexpr std::size_t max_folder_depth = 56;

// The items of a nested list of folders (`children`, else `folders`) and
// requests; a Hoppscotch folder's `requests` follow its subfolders.
std::vector<Json> nested_list_items(
    ConversionState& state, const Json& parent, const Json& list, const Inherited& inherited, std::size_t depth);

// Appends one collection document: its info, items, variables, auth and kept source.
void build_collection_document(ConversionState& state, const Json& source, std::string name, std::string_view tag,
    std::vector<Json> items, std::vector<Json> variables);

} // namespace lk::importers::client_exports
