#pragma once

#include <string>
#include <vector>

#include "dispatch/command_table.h"
#include "importers/merge_types.h"

namespace lk::commands {

// import_paths, import_text, import_apply, import_discard.
void register_import_commands(dispatch::CommandTable& table);

// The answer of an import kept for the user's decisions: {merge: {token, plans}}.
Json merge_answer(const std::string& token, const std::vector<importers::MergePlan>& plans);

} // namespace lk::commands
