#pragma once

#include "support/app_error.h"

namespace lk {

// SQLite's "database or disk is full" or the system's ENOSPC.
bool is_disk_full(const AppError& error);

} // namespace lk
