#pragma once

#include "dispatch/app.h"
#include "support/result.h"

namespace lk::app {

// The start-up hook: data directory, database, language, menu, zoom, the
// application states in their order, then the background threads.
VoidResult setup_app(dispatch::App& app);

// "Failed to setup app: error encountered during setup hook: <text>".
std::string setup_failure_text(const AppError& error);

} // namespace lk::app
