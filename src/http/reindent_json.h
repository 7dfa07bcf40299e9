#pragma once

#include <string>
#include <string_view>

namespace lk::http {

// Re-indents JSON text in one forward pass (two spaces a level); answers the
// input unchanged when it fails the bracket and literal checks.
std::string reindent_json(std::string_view input);

// Nesting deeper than this is not indented further, so the output stays linear in the input.
inline constexpr std::size_t reindent_max_indent_levels = 32;

} // namespace lk::http
