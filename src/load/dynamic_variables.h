#pragma once

// Placeholders "{{name}}" filled in passes: names beginning with "$" are dynamic values
// made afresh for every occurrence, other names are asked of the resolver; what has no
// value stays as written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lk::load {

using VariableResolver = std::function<std::optional<std::string>(std::string_view name)>;

// At most 20 passes, while the text still holds "{{". Never fails.
std::string expand_dynamic_variables(std::string_view text, const VariableResolver& resolve);

// The value of one dynamic variable ("$guid"...), none for an unknown name.
std::optional<std::string> dynamic_value(std::string_view name);

} // namespace lk::load
