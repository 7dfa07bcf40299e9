#pragma once

#include <string_view>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

enum class FolderData { Skip, Keep };

// What the item keeps of its source unconverted: its script texts and, for a
// folder, its environment data. Empty when there is nothing to keep.
Json collect_import_source(ConversionState& state, const Json& source, std::string_view name, FolderData folder_data);

} // namespace lk::importers::client_exports
