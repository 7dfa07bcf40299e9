#pragma once

#include "importers/import_steps.h"
#include "importers/importer.h"

namespace lk::importers {

// The .http and .rest files of one source: converted into one collection, its
// notes reported in the run's language at the collection's name, and stored by
// the collection writer.
VoidResult import_http_files(Importer& importer, const DocumentStep& step);

// The environments of the .http folders met in the decoded sources, each one
// imported like an environment file; values of the private files are secrets.
VoidResult import_http_environments(Importer& importer, const DecodedImport& decoded);

} // namespace lk::importers
