#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// variable_usage: the `{{name}}` references of a collection.
void register_variable_usage_command(dispatch::CommandTable& table);

} // namespace lk::commands
