#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// similar_requests, find_duplicates.
void register_duplicate_commands(dispatch::CommandTable& table);

} // namespace lk::commands
