#include "commands/variable_scan.h"

#include <algorithm>

namespace lk::commands {

namespace {

// Finds the names of one text, calling `record` for each.
template <typename Record>
void scan_text(std::string_view text, Record&& record)
{
    std::size_t from = 0;
    while (true) {
        std::size_t open = text.find("{{", from);
        if (open == std::string_view::npos)
            return;
        std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos)
            return;
        std::string_view candidate = text.substr(open + 2, close - open - 2);
        // Braces are ASCII: a byte test equals a test of whole UTF-8 characters.
        if (!candidate.empty() && candidate.find_first_of("{}") == std::string_view::npos) {
            record(candidate);
            from = close + 2;
        } else {
            from = open + 1;
        }
    }
}

} // namespace

void scan_variable_names(VariableUsageMap& usage, const std::vector<std::string_view>& texts)
{
    std::set<std::string_view> seen;
    for (std::string_view text : texts) {
        scan_text(text, [&](std::string_view name) {
            auto entry = usage.find(name);
            if (entry == usage.end())
                entry = usage.emplace(std::string(name), VariableCount {}).first;
            entry->second.count += 1;
            // The set holds views of the map's keys, which stay put.
            if (seen.insert(entry->first).second)
                entry->second.items += 1;
        });
    }
}

std::vector<VariableUse> sorted_variable_usage(const VariableUsageMap& usage)
{
    std::vector<VariableUse> out;
    out.reserve(usage.size());
    for (const auto& [name, count] : usage)
        out.push_back(VariableUse {name, count});
    std::stable_sort(out.begin(), out.end(),
        [](const VariableUse& a, const VariableUse& b) { return a.usage.items > b.usage.items; });
    return out;
}

} // namespace lk::commands
