#pragma once

#include "dispatch/command_table.h"

namespace lk::postman_api {

// postman_account, postman_import.
void register_postman_commands(dispatch::CommandTable& table);

} // namespace lk::postman_api
