#pragma once

#include "dispatch/command_table.h"

namespace lk::notify {

// notify, notify_permission, notify_ask, notify_settings.
void register_notify_commands(dispatch::CommandTable& table);

} // namespace lk::notify
