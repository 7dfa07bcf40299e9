#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/command.h"
#include "dispatch/command_table.h"
#include "importers/import_report.h"
#include "importers/merge_types.h"

namespace lk::commands {

// How far a long import has come: the "import-progress" event.
struct ImportProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// The answer of an import that wrote what it read.
struct ReportAnswer {
    importers::ImportReport report;
};

// An import kept for the user's decisions.
struct MergeQuestion {
    std::string token;
    std::vector<importers::MergePlan> plans;
};

struct MergeAnswer {
    MergeQuestion merge;
};

// import_paths, import_text, import_apply, import_discard.
void register_import_commands(dispatch::CommandTable& table);

// The answer of an import that wrote what it read: {report}.
dispatch::CommandValue report_answer(importers::ImportReport report);
// The answer of an import kept for the user's decisions: {merge: {token, plans}}.
dispatch::CommandValue merge_answer(std::string token, std::vector<importers::MergePlan> plans);

} // namespace lk::commands

namespace lk {

// {done, total}.
LK_JSON_CODEC(commands::ImportProgress);
// {report}.
LK_JSON_CODEC(commands::ReportAnswer);
// {token, plans}.
LK_JSON_CODEC(commands::MergeQuestion);
// {merge}.
LK_JSON_CODEC(commands::MergeAnswer);

} // namespace lk
