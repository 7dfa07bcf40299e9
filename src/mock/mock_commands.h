#pragma once

#include <cstdint>

#include "dispatch/command_table.h"
#include "mock/route_table.h"
#include "support/json_record.h"

namespace lk::mock {

// What mock_start answers: the server's port and the routes it serves.
struct MockStarted {
    std::uint16_t port = 0;
    std::vector<ListedRoute> routes;
};

void register_mock_commands(dispatch::CommandTable& table);

} // namespace lk::mock

namespace lk {

// {port, routes}.
LK_JSON_CODEC(mock::MockStarted);

} // namespace lk
