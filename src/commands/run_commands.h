#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// run_save, runs_list, run_steps, runs_clear.
void register_run_commands(dispatch::CommandTable& table);

} // namespace lk::commands
