#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lk::commands {

// How often a `{{name}}` reference occurs and in how many items.
struct VariableCount {
    std::uint64_t count = 0;
    std::uint64_t items = 0;
};

// Name -> usage, in name order.
using VariableUsageMap = std::map<std::string, VariableCount, std::less<>>;

// Scans the texts of one item: each `{{name}}` (name not empty, without braces)
// adds to its count; an item counts once per name.
void scan_variable_names(VariableUsageMap& usage, const std::vector<std::string_view>& texts);

struct VariableUse {
    std::string name;
    VariableCount usage;
};

// Most widely used first, then by name (byte order).
std::vector<VariableUse> sorted_variable_usage(const VariableUsageMap& usage);

} // namespace lk::commands
