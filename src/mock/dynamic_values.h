#pragma once

#include <string>
#include <string_view>

namespace lk::mock {

// Replaces "{{$guid}}", "{{$randomUUID}}", "{{$timestamp}}", "{{$isoTimestamp}}"
// and "{{$randomInt}}" with fresh values; every other placeholder stays.
std::string expand_dynamic_values(std::string_view text);

} // namespace lk::mock
