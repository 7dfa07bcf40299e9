#pragma once

#include "dispatch/command_table.h"

namespace lk::commands {

// import_paths, import_text, import_apply, import_discard.
void register_import_commands(dispatch::CommandTable& table);

} // namespace lk::commands
