#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/item_store.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::postman {

enum class DisabledMark { Omit, Write };

// The mapping of a request's ".request.yaml" file, merged into the kept file's
// mapping so that its key order, its own keys and unchanged values stay.
yaml::YamlNode v3_request_yaml(const db::RequestRow& row, const std::string& stem, double order,
    const Json& kept_document, const yaml::YamlNode* kept);
// One {key, value, description?, disabled?} mapping per row; none for no rows.
std::optional<yaml::YamlNode> key_values_yaml(const std::vector<documents::KeyValue>& rows, DisabledMark mark);
// Whole numbers below 10^15 as integers, others in the fewest plain digits.
yaml::YamlNode format_yaml_number(double number);

} // namespace lk::postman
