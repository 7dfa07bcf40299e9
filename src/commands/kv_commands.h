#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// kv_get, kv_set.
void register_kv_commands(dispatch::CommandTable& table);

} // namespace lk::commands
