#pragma once

#include "dispatch/command_table.h"

namespace lk::http {

// send_request, cancel_request, response_body, save_response_body, set_network, system_proxy.
void register_http_commands(dispatch::CommandTable& table);

} // namespace lk::http
