#pragma once

#include <cstdint>

#include "documents/request_data.h"
#include "postman/conversion_notes.h"
#include "support/json.h"

namespace lk::postman {

// One request item of a Postman v2.1 collection (v2.0 shapes too: a URL text,
// headers as lines, auth parameters as an object) as the stored request
// document. Never fails: what it cannot carry over becomes a warning or note in
// `notes` at `place` (the names leading to the item). `file_references` counts
// up for a file body with a path and for every file form field with files.
documents::RequestData postman_item_to_request(
    ConversionNotes& notes, const Json& item, const Place& place, std::uint64_t& file_references);

} // namespace lk::postman
