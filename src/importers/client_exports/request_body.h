#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

struct ConvertedBody {
    std::optional<Json> body;
    std::string content_type; // as read, empty when there is none
};

// The content type up to its first ";", trimmed, ASCII letters lower-cased.
std::string content_type_key(std::string_view content_type);

// A request's body as a Postman body, its mode chosen by the content type; each
// file the export only names is noted at the request's name.
ConvertedBody body_to_postman(ConversionState& state, const Json& request, std::string_view name);

} // namespace lk::importers::client_exports
