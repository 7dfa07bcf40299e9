#pragma once

#include <string>

#include "shell/gtk/pending_reply.h"
#include "support/json.h"

namespace lk::shell::gtk {

class ShellWindow;

// Runs one of the shell's own page commands ("plugin:...") on the window, within
// the page's permissions, and answers it.
void run_window_command(ShellWindow& window, const std::string& name, const Json& args, const PendingPtr& pending);

} // namespace lk::shell::gtk
