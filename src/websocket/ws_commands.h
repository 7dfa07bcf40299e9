#pragma once

#include "dispatch/command_table.h"

namespace lk::websocket {

// ws_connect, ws_send, ws_close.
void register_websocket_commands(dispatch::CommandTable& table);

} // namespace lk::websocket
