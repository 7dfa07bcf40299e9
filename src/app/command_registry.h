#pragma once

#include "dispatch/command_table.h"

namespace lk::app {

// The one table of every command the page can call, from each area's registration.
dispatch::CommandTable build_command_table();

} // namespace lk::app
