#pragma once

#include "dispatch/command_table.h"

namespace lk::app {

// app_info, set_language.
void register_app_commands(dispatch::CommandTable& table);

} // namespace lk::app
