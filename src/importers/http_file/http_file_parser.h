#pragma once

#include <string>
#include <utility>
#include <vector>

#include "importers/http_file/http_file_records.h"
#include "support/json.h"

namespace lk::importers::http_file {

struct ParsedHttpFiles {
    Json collection;
    HttpFileNotes notes;
};

// One or more .http or .rest files as one Postman v2.1 collection document, with
// everything the conversion did not carry over. No text is refused.
ParsedHttpFiles parse_http_file(std::vector<HttpFileSource> sources, const std::string& collection_name);

// Appends the items under the folders named by `parts`, making the folders that are missing.
void insert_items_at_path(Json& items, const std::vector<std::string>& parts, std::vector<Json> file_items);

} // namespace lk::importers::http_file
