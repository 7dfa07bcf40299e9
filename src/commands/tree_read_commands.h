#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// load_workspace, records, get_folder, get_request.
void register_tree_read_commands(dispatch::CommandTable& table);

} // namespace lk::commands
