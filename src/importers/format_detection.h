#pragma once

#include <optional>
#include <string>

#include "importers/import_steps.h"
#include "support/json.h"

namespace lk::importers {

// What a parsed JSON document is; `document` points into the value given.
struct DetectedFormat {
    enum class Outcome { Document, PostmanV1Collection, PostmanV1Dump, Ignored, Unrecognized };
    Outcome outcome = Outcome::Unrecognized;
    DocumentKind kind = DocumentKind::PostmanCollection;
    const Json* document = nullptr;
};

DetectedFormat detect_import_format(const Json& value);

bool is_postman_v2_collection(const Json& value);
std::optional<std::string> openapi_version_label(const Json& value);
// Whether a JSON value is a Charles session by its content.
bool looks_like_charles_session(const Json& value);

} // namespace lk::importers
