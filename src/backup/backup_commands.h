#pragma once

#include "dispatch/command_table.h"

namespace lk::backup {

// backup_create, backup_auto, backup_auto_state, backup_inspect, backup_restore.
void register_backup_commands(dispatch::CommandTable& table);

} // namespace lk::backup
