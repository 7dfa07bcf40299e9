#pragma once

#include <filesystem>
#include <optional>

#include "importers/http_file/http_file_records.h"
#include "support/json.h"

namespace lk::importers::http_file {

// One request block as a Postman item: name, request (with Basic credentials as
// basic auth and the body) and the request settings Postman keeps.
Json build_http_request_item(
    HttpFileRequest request, const std::optional<std::filesystem::path>& directory, HttpFileNotes& notes);

} // namespace lk::importers::http_file
