#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// create_collection, create_folder, create_request, save_collection, save_folder, save_request.
void register_tree_edit_commands(dispatch::CommandTable& table);

} // namespace lk::commands
