#pragma once

#include <span>
#include <string_view>

namespace lk::shell::gtk {

// The shell's own page commands ("plugin:<facility>|<command>") that the page of
// the window may call: only those the page uses. Every other shell command (the
// clipboard, the updater, creating windows, setting size or position...) and
// any call from another window is refused.
bool shell_command_allowed(std::string_view window_label, std::string_view command);

std::span<const std::string_view> allowed_shell_commands();

// "plugin:" commands go to the shell; every other name to the core's dispatcher.
inline bool is_shell_command(std::string_view name) { return name.starts_with("plugin:"); }

} // namespace lk::shell::gtk
