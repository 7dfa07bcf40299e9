#pragma once

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::insomnia {

// A v4 export: one collection per collection workspace, its base environments
// merged into the collection's variables; environments of environment
// workspaces and every sub-environment as environments; the rest noted.
void convert_insomnia_v4(client_exports::ConversionState& state, const Json& document);

// A v5 export: a collection or design document as one collection with the base
// environment's variables, an environment export as environments; each
// sub-environment as an environment.
void convert_insomnia_v5(client_exports::ConversionState& state, const Json& document);

} // namespace lk::importers::insomnia
