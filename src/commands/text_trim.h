#pragma once

#include <string>
#include <string_view>

namespace lk::commands {

// The text without Unicode white space at either end (UTF-8).
std::string_view trim_unicode_space(std::string_view text);
// ASCII letters in lower case; every other byte unchanged.
std::string ascii_lower(std::string_view text);

} // namespace lk::commands
