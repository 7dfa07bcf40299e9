#pragma once

#include <string>

#include "importers/client_exports/conversion_state.h"
#include "importers/importer.h"

namespace lk::importers {

// One Insomnia or Hoppscotch export: converted into collections and
// environments, its notes reported as warnings, then each document stored by
// the collection and environment writers, collections first. The first writer
// error ends the import of the export.
VoidResult import_insomnia_hoppscotch(
    Importer& importer, const std::string& source, const Json& document, client_exports::ExportKind kind);

} // namespace lk::importers
