#pragma once

#include <string>

#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// An OpenAPI 3 or Swagger 2.0 document: converted into a collection, its notes
// reported in the run's language at the collection's name, labelled with the
// document's version and stored by the collection writer.
VoidResult import_openapi(Importer& importer, const std::string& source, const Json& document);

} // namespace lk::importers
