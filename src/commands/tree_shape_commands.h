#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// move_item, duplicate_item, rename_node, reorder_collections, delete_node.
void register_tree_shape_commands(dispatch::CommandTable& table);

} // namespace lk::commands
