#pragma once

// The secret values a run's kept answers must not show: error samples have them
// replaced in their header values and body.

#include <string>
#include <vector>

#include "load/wire_sample.h"

namespace lk::load {

constexpr std::string_view redacted_text = "[secret]";

// Every non-empty secret, longest first, so that one holding another goes whole.
std::vector<std::string> secret_list(std::vector<std::string> values);
void redact_sample(ErrorSample& sample, const std::vector<std::string>& secrets);

} // namespace lk::load
