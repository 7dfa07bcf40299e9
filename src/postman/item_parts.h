#pragma once

#include <cstdint>
#include <string_view>

#include "documents/request_data.h"
#include "postman/conversion_notes.h"
#include "support/json.h"

namespace lk::postman {

// The steps of the item conversion, each filling its part of the document.

// "url" as a text or a URL object: `url`, `params` and `pathVariables`.
void read_request_url(documents::RequestData& request, const Json* url);
// Adds the ":name" segments of the URL's path that no path variable has yet.
void add_path_variables_from_url(documents::RequestData& request);
// "body" by its mode; the headers must be read already (they may name the language).
void read_request_body(ConversionNotes& notes, documents::RequestData& request, const Json* body, const Place& place,
    std::uint64_t& file_references);

} // namespace lk::postman
