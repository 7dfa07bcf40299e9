#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/auth.h"
#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::postman {

enum class ScriptPrefix { None, Http };

// The `auth` value of a file for a stored auth; none when the file gets no
// `auth` (an inheriting one keeps a kept `type: inherit` mapping as written).
std::optional<yaml::YamlNode> v3_auth_yaml(const documents::Auth& auth, const yaml::YamlNode* kept_root);
// The `scripts` list of a file; kept elements with unchanged code stay as written,
// and kept scripts of other request kinds stay after them.
std::optional<yaml::YamlNode> v3_scripts_yaml(
    const documents::Scripts& scripts, ScriptPrefix prefix, const yaml::YamlNode* kept_scripts);
yaml::YamlNode credential_pairs_yaml(const std::vector<std::pair<std::string, std::string>>& pairs);
// Nulls, booleans and numbers as plain scalars, strings as text scalars.
yaml::YamlNode json_to_yaml(const Json& value);

} // namespace lk::postman
