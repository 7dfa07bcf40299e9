#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/cookie_store.h"

namespace lk::http {

// A header line for libcurl's list: CR/LF become spaces, the name is trimmed,
// and an empty value gives "Name;" (libcurl's form of an empty header).
std::string curl_header_line(std::string_view name, std::string_view value);
std::string_view trim_trailing_semicolons(std::string_view text);

// Cookie lines in the cookie engine's Netscape form.
std::string netscape_cookie_line(const db::Cookie& cookie);
std::optional<db::Cookie> parse_netscape_cookie_line(std::string_view line);

} // namespace lk::http
