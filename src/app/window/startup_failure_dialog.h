#pragma once

#include <string>

namespace lk::app {

// Shows a failure of the start in a native message box and waits until it is
// closed; GTK must be initialised. A user who started the program from the
// desktop sees no error output.
void show_startup_failure(const std::string& text);

} // namespace lk::app
