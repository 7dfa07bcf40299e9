#pragma once

#include <string>

#include "dispatch/command_table.h"
#include "support/json_record.h"

namespace lk::app {

// What the page shows of the program and where it keeps its data.
struct AppInfo {
    std::string version;
    std::string data_dir;
    std::string user_agent;
    std::string backup_dir;
};

// app_info, page_memory, set_language, postman_import_cancel.
void register_app_commands(dispatch::CommandTable& table);

} // namespace lk::app

namespace lk {

// {version, dataDir, userAgent, backupDir}.
LK_JSON_CODEC(app::AppInfo);

} // namespace lk
