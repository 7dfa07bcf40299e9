#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// schedules_list, schedule_save, schedule_delete.
void register_schedule_commands(dispatch::CommandTable& table);

} // namespace lk::commands
