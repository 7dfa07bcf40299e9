#pragma once

#include "dispatch/command_table.h"

namespace lk::updater {

// update_status, update_check, update_install.
void register_update_commands(dispatch::CommandTable& table);

} // namespace lk::updater
