#pragma once

#include "dispatch/command_table.h"

namespace lk::app {

// app_info, set_language, postman_import_cancel.
void register_app_commands(dispatch::CommandTable& table);

} // namespace lk::app
