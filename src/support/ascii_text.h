#pragma once

#include <string>
#include <string_view>

namespace lk {

// Letter case of ASCII letters only; every other byte is left as it is.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

} // namespace lk
