/*
 * Fills one dispatch::CommandTable by passing it through the areas' registration functions in
 * turn, then hands it back by value. run_app calls this once before it constructs dispatch::App,
 * adds the automation commands to the result when that flag was given, and moves the table into
 * the App.
 */
#include "app/command_registry.h"

#include "app/app_commands.h"
#include "backup/backup_commands.h"
#include "commands/duplicate_commands.h"
#include "commands/export_commands.h"
#include "commands/file_commands.h"
#include "commands/import_commands.h"
#include "commands/kv_commands.h"
#include "http/http_commands.h"
#include "load/load_commands.h"
#include "mock/mock_commands.h"
#include "notify/notify_commands.h"
#include "postman_api/postman_commands.h"
#include "updater/update_commands.h"
#include "visualize/visualize_commands.h"
#include "websocket/ws_commands.h"
#include "commands/workspace_commands.h"

namespace lk::app {

dispatch::CommandTable build_command_table()
{
    dispatch::CommandTable table;
    // The calls share this one table, so a new area joins by adding its own call before the
    // return.
    register_app_commands(table);
    commands::register_kv_commands(table);
    http::register_http_commands(table);
    websocket::register_websocket_commands(table);
    updater::register_update_commands(table);
    visualize::register_visualize_commands(table);
    notify::register_notify_commands(table);
    commands::register_workspace_commands(table);
    backup::register_backup_commands(table);
    commands::register_duplicate_commands(table);
    commands::register_import_commands(table);
    commands::register_file_commands(table);
    commands::register_export_commands(table);
    postman_api::register_postman_commands(table);
    mock::register_mock_commands(table);
    load::register_load_commands(table);
    return table;
}

} // namespace lk::app
