#pragma once

namespace lk::app {

// Assembles the desktop application and runs its event loop; the exit code.
int run_app(int argc, char** argv);

} // namespace lk::app
