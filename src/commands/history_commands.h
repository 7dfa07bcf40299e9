#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// history_list, history_get, history_delete, history_clear.
void register_history_commands(dispatch::CommandTable& table);

} // namespace lk::commands
