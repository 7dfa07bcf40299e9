#include "commands/workspace_commands.h"

#include "commands/history_commands.h"
#include "commands/run_commands.h"
#include "commands/schedule_commands.h"

namespace lk::commands {

void register_workspace_commands(dispatch::CommandTable& table)
{
    register_schedule_commands(table);
    register_run_commands(table);
    register_history_commands(table);
}

} // namespace lk::commands
