#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "yaml/yaml_node.h"

namespace lk::yaml {

// Whether two nodes hold the same values: scalars by their `yaml_text`,
// sequences in order, mappings by key whatever their order.
bool yaml_same(const YamlNode& a, const YamlNode& b);

// Lays new entries over a kept mapping: unmanaged kept keys stay as written and
// where they were; a managed key takes the new value (the kept node when it is
// the same) or goes when there is none; new managed keys go after the nearest
// earlier new key the result holds. Without a kept mapping, the entries as given.
YamlNode merge_yaml_entries(
    const YamlNode* kept, const std::vector<YamlEntry>& entries, const std::vector<std::string_view>& managed);

void push_yaml_entry(std::vector<YamlEntry>& entries, std::string key, YamlNode node);

} // namespace lk::yaml
