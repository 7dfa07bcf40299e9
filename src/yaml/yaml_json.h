#pragma once

#include <string_view>

#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::yaml {

// The JSON value of a node: quoted, block and `!!str` scalars stay strings;
// plain scalars are typed by `yaml_scalar_to_json`; a repeated mapping key
// replaces the earlier value at the earlier position. Never fails.
Json yaml_to_json(const YamlNode& node);

// The typing of one plain scalar: "", "~" and the three nulls give null;
// true/True/TRUE and false/False/FALSE booleans; signed 64-bit decimal integers
// (leading zeros allowed); finite decimal floats; any other text a string.
Json yaml_scalar_to_json(std::string_view text);

} // namespace lk::yaml
