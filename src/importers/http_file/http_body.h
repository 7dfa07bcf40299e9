#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "importers/http_file/http_file_records.h"
#include "support/json.h"

namespace lk::importers::http_file {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The boundary of the first Content-Type header when it is multipart/form-data.
std::optional<std::string> multipart_boundary(const HeaderList& headers);

// The request's "body" object: a file, form-data or raw body; nothing without a body.
std::optional<Json> http_request_body(
    const HttpFileRequest& request, const std::optional<std::filesystem::path>& folder, HttpFileNotes& notes);

// A body-file path made absolute against the file's folder when it is known;
// paths that name no regular file are noted, and returned all the same.
std::string resolve_body_file(
    std::string_view path, const std::optional<std::filesystem::path>& folder, HttpFileNotes& notes);

} // namespace lk::importers::http_file
