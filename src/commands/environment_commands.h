#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// create_environment, save_environment, delete_environment.
void register_environment_commands(dispatch::CommandTable& table);

} // namespace lk::commands
