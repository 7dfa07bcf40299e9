#pragma once

#include "dispatch/command_table.h"

namespace lk::shell::gtk {

class GtkShell;

// Test-only commands for the end-to-end tests, registered only when the program
// was started to be driven by WebDriver; never part of the normal table:
// `automation_emit` {event, payload} emits an event to the window;
// `automation_stream` {count, onEvent} sends {index} messages 0..count-1 on the
// channel from a task; `automation_bytes` {size} answers that many raw bytes
// (0, 1, 2, ... modulo 256); `automation_copy` {text} puts the text on the clipboard;
// `automation_echo` {value} answers the value as it arrived;
// `automation_window` answers {zoom, clipboard, width, height, x, y}.
void register_automation_commands(dispatch::CommandTable& table, GtkShell& shell);

} // namespace lk::shell::gtk
