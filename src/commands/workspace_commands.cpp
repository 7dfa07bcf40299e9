/*
 * Fills a command table by handing it to the registration function of one command group after
 * another, so that the caller needs a single call. A new group of this kind takes effect once its
 * header is included here and its function is called in the list below.
 */
#include "commands/workspace_commands.h"

#include "commands/cookie_commands.h"
#include "commands/environment_commands.h"
#include "commands/example_commands.h"
#include "commands/history_commands.h"
#include "commands/run_commands.h"
#include "commands/save_changes_command.h"
#include "commands/schedule_commands.h"
#include "commands/tree_edit_commands.h"
#include "commands/tree_read_commands.h"
#include "commands/tree_shape_commands.h"
#include "commands/variable_usage_command.h"

namespace lk::commands {

void register_workspace_commands(dispatch::CommandTable& table)
{
    register_schedule_commands(table);
    register_run_commands(table);
    register_history_commands(table);
    register_cookie_commands(table);
    register_variable_usage_command(table);
    register_environment_commands(table);
    register_tree_read_commands(table);
    register_tree_edit_commands(table);
    register_tree_shape_commands(table);
    register_save_changes_command(table);
    register_example_commands(table);
}

} // namespace lk::commands
