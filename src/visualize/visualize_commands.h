#pragma once

#include "dispatch/command_table.h"

namespace lk::visualize {

// visualization_page.
void register_visualize_commands(dispatch::CommandTable& table);

} // namespace lk::visualize
