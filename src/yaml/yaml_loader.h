#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/result.h"
#include "yaml/yaml_node.h"

namespace lk::yaml {

struct YamlError {
    std::string message;
};

// What one load may build. Aliases are expanded into copies, so both the nodes
// and the text they copy are capped: a few aliases of a large anchor would
// otherwise copy gigabytes.
struct YamlLimits {
    std::size_t max_nodes = 1'000'000;
    std::size_t max_alias_bytes = 32u << 20;
    std::size_t max_depth = 127;
};

// Loads the first document of a YAML text into a tree (a leading UTF-8 byte-order
// mark skipped; no document gives an empty plain scalar). Fails with the parser's
// message and position, "an alias to an unknown anchor", "too many nodes",
// "aliases expand to too much text" or "nested deeper than N levels".
Result<YamlNode, YamlError> load_yaml(std::string_view text, const YamlLimits& limits = {});

} // namespace lk::yaml
