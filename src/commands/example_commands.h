#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// request_examples, collection_examples, collection_openapi, save_response_example,
// delete_response_example.
void register_example_commands(dispatch::CommandTable& table);

} // namespace lk::commands
