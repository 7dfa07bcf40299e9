#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "postman/v3_context.h"

namespace lk::postman {

// The parts of a request file as Postman v2.1 JSON. None fails; irregular forms
// that can still be read are noted.

// A list of param items (or a mapping of key: value, noted with `field`) as
// Postman {key, value, description?, disabled?} objects.
Json v3_params_to_postman(
    V3ReadContext& context, const yaml::YamlNode* node, std::string_view field, const Place& place);
// The URL object {raw, query?, variable?} of the mapping holding `url`,
// `queryParams` and `pathVariables`; a query that disagrees with the URL rebuilds it.
Json v3_url_to_postman(V3ReadContext& context, const yaml::YamlNode* request, const Place& place);
// The Postman body of a {type, content} mapping; null for no body.
Json v3_body_to_postman(V3ReadContext& context, const yaml::YamlNode* body, const Place& place);
// A body's text; YAML in its place becomes indented JSON text, noted.
std::string v3_body_text(V3ReadContext& context, const yaml::YamlNode& node, const Place& place);
// The example or message files of a request: from the folder its `list_key`
// names when that holds any, else from its resources folder.
std::vector<std::pair<std::string, std::string>> v3_example_files(const V3FolderFiles& files,
    const yaml::YamlNode& request, std::string_view folder, std::string_view stem, std::string_view list_key,
    std::string_view suffix);

} // namespace lk::postman
