#pragma once

#include "dispatch/command_table.h"

namespace lk::mock {

void register_mock_commands(dispatch::CommandTable& table);

} // namespace lk::mock
