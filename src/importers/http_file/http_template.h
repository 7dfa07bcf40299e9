#pragma once

#include <string>
#include <string_view>

#include "importers/http_file/http_file_records.h"

namespace lk::importers::http_file {

// Rewrites the "{{...}}" templates of one text: dynamic variables that have a
// counterpart get its name; what stays as written is noted.
std::string convert_http_template(std::string_view text, HttpFileNotes& notes);

} // namespace lk::importers::http_file
