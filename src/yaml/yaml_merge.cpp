/*
 * Compares YAML nodes by meaning and merges new values into a mapping without disturbing the keys
 * around them. The merge runs in two passes: the first walks the kept entries and decides which
 * stay, change or drop, and the second inserts the managed keys that are still absent. The second
 * needs the finished result of the first, because it searches that list both for keys already
 * placed and for a place to insert.
 */
#include "yaml/yaml_merge.h"

#include <algorithm>

namespace lk::yaml {

bool yaml_same(const YamlNode& a, const YamlNode& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    // A plain ~ equals a quoted empty string here, while a quoted "null" differs from a plain
    // null.
    case YamlNode::Kind::Scalar: return yaml_text(a) == yaml_text(b);
    case YamlNode::Kind::Sequence:
        return a.items.size() == b.items.size() &&
            std::equal(a.items.begin(), a.items.end(), b.items.begin(), yaml_same);
    case YamlNode::Kind::Mapping:
        if (a.entries.size() != b.entries.size())
            return false;
        for (const auto& entry : a.entries) {
            const YamlNode* other = b.find(entry.key);
            if (!other || !yaml_same(entry.value, *other))
                return false;
        }
        return true;
    }
    return false;
}

void push_yaml_entry(std::vector<YamlEntry>& entries, std::string key, YamlNode node)
{
    entries.push_back(YamlEntry {std::move(key), std::move(node)});
}

namespace {

bool contains(const std::vector<std::string_view>& keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const YamlEntry* first_entry(const std::vector<YamlEntry>& entries, std::string_view key)
{
    for (const auto& entry : entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

} // namespace

YamlNode merge_yaml_entries(
    const YamlNode* kept, const std::vector<YamlEntry>& entries, const std::vector<std::string_view>& managed)
{
    YamlNode result = YamlNode::mapping();
    if (!kept || !kept->is_mapping()) {
        result.entries = entries;
        return result;
    }
    auto& merged = result.entries;
    for (const auto& entry : kept->entries) {
        if (!contains(managed, entry.key)) {
            merged.push_back(entry);
            continue;
        }
        const YamlEntry* fresh = first_entry(entries, entry.key);
        // An equal value keeps the old entry, so its quoting style survives.
        if (fresh)
            merged.push_back(yaml_same(entry.value, fresh->value) ? entry : *fresh);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (!contains(managed, entry.key) || first_entry(merged, entry.key))
            continue;
        auto before = [&](const YamlEntry& placed) {
            for (std::size_t j = 0; j < i; ++j) {
                if (entries[j].key == placed.key)
                    return true;
            }
            return false;
        };
        // The search runs backwards, and base() points just past the entry found: placing b from
        // [a, b] into [x, a, y] gives [x, a, b, y]. With no match it is begin(), so the key goes
        // first.
        auto after = std::find_if(merged.rbegin(), merged.rend(), before);
        merged.insert(after.base(), entry);
    }
    return result;
}

} // namespace lk::yaml
