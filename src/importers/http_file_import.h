#pragma once

#include "importers/import_steps.h"
#include "importers/importer.h"

namespace lk::importers {

// The .http and .rest files of one source: converted into one collection, its
// notes reported in the run's language at the collection's name, and stored by
// the collection writer.
VoidResult import_http_files(Importer& importer, const DocumentStep& step);

} // namespace lk::importers
