#pragma once

#include <string_view>

#include "dispatch/command_table.h"

namespace lk::commands {

// Whether the page may hand the address to the desktop: http, https or mailto
// in any letter case, with no control or white-space character in it.
bool is_web_address(std::string_view address);

// open_url, reveal_file, copy_load_report, save_load_report, save_text_file.
void register_file_commands(dispatch::CommandTable& table);

} // namespace lk::commands
