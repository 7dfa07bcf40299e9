#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace lk::platform {

enum class OpenMode {
    Open, // the desktop's default handler opens the address, file or folder
    Select, // the file manager shows the file selected in its folder
};

// Hands an address ("https://...", "mailto:...") or a path to the desktop's
// default handler. Selecting goes through the file manager's D-Bus interface
// and falls back to opening the containing folder. No shell is involved; a
// target nothing can open is a failure (an I/O error with the system's text).
// Blocks until the handler has been started, not until it exits.
VoidResult shell_open(std::string_view target, OpenMode mode);

// Shows the file selected in its folder through the file manager's D-Bus
// interface, else opens the folder that holds it. The path is always taken as
// a path, never as an address, and the file itself is never opened or run.
VoidResult reveal_in_folder(const std::filesystem::path& path);

// Opens the desktop's notification settings; a failure when no settings
// program for them is installed.
VoidResult open_notification_settings();

} // namespace lk::platform
