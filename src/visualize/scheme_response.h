#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "visualize/pages.h"

namespace lk::visualize {

inline constexpr const char* scheme_name = "lkviz";

// What the `lkviz` scheme answers: headers in order, the body as bytes.
struct SchemeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The id a request address names: its path without the query, every leading
// "/" removed, nothing else changed.
std::string page_id_of(std::string_view address);

// The answer to one request of the scheme, from its address alone: the kept
// page with a strict content security policy, or 404 with a short notice.
SchemeResponse serve_visualization(const Pages& pages, std::string_view address);

} // namespace lk::visualize
