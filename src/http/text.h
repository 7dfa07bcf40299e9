#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/utf8.h"

namespace lk::http {

// Text helpers of the send path. White space is Unicode White_Space over UTF-8.
std::string_view trim_ws(std::string_view text);
std::string_view trim_ws_end(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

} // namespace lk::http
