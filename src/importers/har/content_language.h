#pragma once

#include <string>
#include <string_view>

namespace lk::importers::har {

// The editor language of a body: json, xml, html, javascript or text.
std::string language_of_content_type(std::string_view content_type);

} // namespace lk::importers::har
