#pragma once

#include "dispatch/command_table.h"

namespace lk::db_commands {

// similar_requests, find_duplicates.
void register_duplicate_commands(dispatch::CommandTable& table);

} // namespace lk::db_commands
