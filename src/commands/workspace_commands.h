#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// Every workspace and record command of this folder except kv.
void register_workspace_commands(dispatch::CommandTable& table);

} // namespace lk::commands
