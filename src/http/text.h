#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/utf8.h"

namespace lk::http {

// ASCII text helpers of the send path; white space is trimmed by trim_unicode_space.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

} // namespace lk::http
