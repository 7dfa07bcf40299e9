#pragma once

#include "dispatch/command_table.h"

namespace lk::load {

// load_start, load_stop and the stored runs' commands.
void register_load_commands(dispatch::CommandTable& table);

} // namespace lk::load
