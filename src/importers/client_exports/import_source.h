#pragma once

#include <string_view>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

enum class FolderData { Skip, Keep };

// What the item keeps of its source unconverted: its script texts and, for a
// folder, its environment data. Empty when there is nothing to keep.
Json collect_import_source(ConversionState& state, const Json& source, std::string_view name, FolderData folder_data);

// The source's scripts as the item's own Postman events, every line commented
// out under a line that asks for a review, so that they show where the user
// edits scripts and run only once adapted. Empty when there are none.
Json review_script_events(const ConversionState& state, const Json& source);

} // namespace lk::importers::client_exports
