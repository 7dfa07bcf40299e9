#pragma once

#include <optional>
#include <string_view>

#include "postman/v3_context.h"

namespace lk::postman {

// Where a request file lies and what the folder reader settled for it.
struct V3RequestFile {
    std::string_view path;
    std::string_view text;
    std::string_view dir;
    std::string_view stem;
    std::string_view name;
};

// One ".request.yaml" file, with its example or message files, as a Postman
// v2.1 item carrying `_postman_v3` (and `_larkspire` for WebSocket requests).
// None for a file that is not a request, or of a kind kept unread (then its
// file goes into the context's `kept_requests`).
std::optional<Json> v3_request_file_to_item(
    V3ReadContext& context, const yaml::YamlNode& root, const V3RequestFile& file, const Place& place);

} // namespace lk::postman
