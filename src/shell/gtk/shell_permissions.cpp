/*
 * Decides whether a window may call a shell command: the label must be the granted one, then the
 * command must be in the fixed list.
 */
#include "shell/gtk/shell_permissions.h"

#include <algorithm>

namespace lk::shell::gtk {

static constexpr std::string_view granted_window = "main";

static constexpr std::string_view granted[] = {
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:webview|set_zoom",
    "plugin:window|close",
    "plugin:window|set_theme",
    "plugin:window|start_dragging",
};

std::span<const std::string_view> allowed_shell_commands() { return granted; }

bool shell_command_allowed(std::string_view window_label, std::string_view command)
{
    if (window_label != granted_window)
        return false;
    // Whole names are compared: "plugin:window|close" passes, "plugin:window|close2" does not.
    return std::find(std::begin(granted), std::end(granted), command) != std::end(granted);
}

} // namespace lk::shell::gtk
