#pragma once

#include <string>
#include <vector>

#include "load/load_plan.h"
#include "support/result.h"

namespace lk::load {

// Whether the plan may run: its schedule from time 0, or the message of the first
// rule it breaks (English only).
Result<std::vector<LoadPoint>, std::string> validate_load_plan(const LoadPlan& plan);

} // namespace lk::load
