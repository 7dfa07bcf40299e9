#pragma once

#include <string>

#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// Writes one Postman environment or globals document: a new environment, a
// merge into the global one or a matched one, or a plan in a planning run.
VoidResult import_environment(Importer& importer, const std::string& source, const Json& document, bool is_globals);

std::vector<documents::Variable> environment_values_from_postman(const Json& document);

} // namespace lk::importers
