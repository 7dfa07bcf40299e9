#pragma once

#include <functional>
#include <variant>
#include <vector>

#include "db/database.h"
#include "importers/converters.h"
#include "importers/decoder.h"
#include "importers/import_report.h"
#include "importers/importer.h"

namespace lk::importers {

// A committed run's report, or the plans of a run rolled back for the user's decisions.
using RunOutcome = std::variant<ImportReport, std::vector<MergePlan>>;

struct RunOptions {
    Lang language = Lang::En;
    MergeMode mode = PlanMode {};
    ArchiveBudget budget;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// One import run. What was read is decoded first without the database; only
// the writing holds the `Db` lock, in one transaction. A run that ends with
// plans is rolled back; any failure leaves the database as it was.
Result<RunOutcome> run_import(db::Db& db, const ReadSources& sources, const RunOptions& options);

} // namespace lk::importers
