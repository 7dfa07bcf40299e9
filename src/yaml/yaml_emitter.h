#pragma once

#include <string>
#include <string_view>

#include "yaml/yaml_node.h"

namespace lk::yaml {

// The whole document in block layout, ending with one line feed. Scalars read
// from a file keep their form where it reads back the same; scalars a writer
// builds as texts (style TaggedString) are written plain when safe, else quoted
// or as literal blocks, so that the loader reads back exactly the same text.
std::string emit_yaml(const YamlNode& node);

// Whether a text may be written as a plain scalar (or key) and read back as
// the same string.
bool yaml_plain_ok(std::string_view text);

// A text scalar a writer builds; `yaml_plain` a scalar written exactly as given.
YamlNode yaml_string(std::string text);
YamlNode yaml_plain(std::string text);

} // namespace lk::yaml
