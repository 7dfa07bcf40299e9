#pragma once

#include "dispatch/command_table.h"

namespace lk::db_commands {

// save_response_example, delete_response_example.
void register_example_commands(dispatch::CommandTable& table);

} // namespace lk::db_commands
