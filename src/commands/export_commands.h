#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// export_collection, export_environment.
void register_export_commands(dispatch::CommandTable& table);

} // namespace lk::commands
