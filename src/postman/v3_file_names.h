#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::postman {

// A record's name as a file stem: controls and / \ : * ? " < > | as "-", white
// space and dots trimmed at both ends, at most 120 characters, "Untitled" when
// nothing is left.
std::string sanitize_file_name(std::string_view name);
// The kept stem while the record's name is still the one its file recorded,
// else the name sanitized.
std::string v3_file_stem(
    std::string_view name, const std::optional<std::string>& kept_stem, const yaml::YamlNode* kept);
// The candidate, or the candidate with " (n)" for the first n from 2 whose
// full lower-case form is not taken; the chosen form joins `taken`.
std::string unique_file_stem(const std::string& candidate, std::set<std::string>& taken);
// A stored raw text as JSON; null when there is none or it does not parse.
Json parse_raw_json(const std::optional<std::string>& raw);
// The mapping of a kept `_postman_v3` record's `yaml`; none when it does not load
// or is no mapping.
std::optional<yaml::YamlNode> kept_v3_yaml(const Json* kept);
// The last path segment with every trailing `suffix` removed.
std::string stem_of_path(std::string_view path, std::string_view suffix);

} // namespace lk::postman
