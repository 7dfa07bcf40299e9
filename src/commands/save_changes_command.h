#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// save_changes: many documents in one transaction.
void register_save_changes_command(dispatch::CommandTable& table);

} // namespace lk::commands
