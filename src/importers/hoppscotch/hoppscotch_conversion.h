#pragma once

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::hoppscotch {

// A collection export: its folders and requests as one collection with its variables.
void convert_hoppscotch_collection(client_exports::ConversionState& state, const Json& document);

// An environment export as one environment document with a stable id.
void convert_hoppscotch_environment(client_exports::ConversionState& state, const Json& document);

} // namespace lk::importers::hoppscotch
