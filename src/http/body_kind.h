#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lk::http {

// How the page displays a body: "empty", "json", "xml", "image", "html", "text" or "binary".
std::string body_kind(std::string_view content_type, std::string_view bytes);
std::optional<std::string> content_type_charset(std::string_view content_type);
// The answer headers that may be passed on: no connection-level or CORS headers.
std::vector<std::pair<std::string, std::string>> forwardable_headers(
    const std::vector<std::pair<std::string, std::string>>& headers);

} // namespace lk::http
