/*
 * Helpers for reading YAML files of a collection folder: they gather notes on the shared context,
 * pull typed values out of nodes, order siblings and check relative paths. The lookups build on
 * `yaml_member`, which accepts a null or non-mapping node, so `yaml_member_text`, `given_name` and
 * `given_order` need no check before the call. A missing or malformed value adds no note here; it
 * comes back as none or as empty text.
 */
#include "postman/v3_context.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "support/utf8.h"

namespace lk::postman {

using yaml::YamlNode;

void add_v3_note(V3ReadContext& context, const Place& place, V3Note note)
{
    note.place = place;
    context.notes.push_back(std::move(note));
}

void note_unknown_v3_keys(
    V3ReadContext& context, const YamlNode& node, const std::vector<std::string_view>& known, const Place& place)
{
    if (!node.is_mapping())
        return;
    std::vector<std::string> unknown;
    for (const auto& entry : node.entries) {
        if (std::find(known.begin(), known.end(), entry.key) == known.end())
            unknown.push_back(entry.key);
    }
    if (!unknown.empty())
        add_v3_note(context, place, V3Note {.kind = V3NoteKind::UnknownKeys, .keys = std::move(unknown)});
}

std::optional<double> yaml_number(const YamlNode& node)
{
    auto text = yaml::yaml_text(node);
    if (!text)
        return std::nullopt;
    std::string_view trimmed = trim_unicode_space(*text);
    // `from_chars` takes no leading plus, so `+5` is read as `5`; `+-5` keeps its plus and is
    // therefore refused below.
    if (trimmed.starts_with('+') && !trimmed.starts_with("+-"))
        trimmed.remove_prefix(1);
    std::string digits;
    if (trimmed.starts_with('-')) {
        digits += '-';
        trimmed.remove_prefix(1);
    }
    if (trimmed.starts_with('.'))
        digits += '0';
    digits += trimmed;
    double value = 0;
    auto [end, error] = std::from_chars(
        digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // The whole text must be consumed, so `12px` gives none, and `inf`, which `from_chars`
    // accepts, is refused as not finite.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const YamlNode* yaml_member(const YamlNode* node, std::string_view key)
{
    return node && node->is_mapping() ? node->find(key) : nullptr;
}

std::string yaml_member_text(const YamlNode* node, std::string_view key)
{
    const YamlNode* value = yaml_member(node, key);
    return value ? yaml::yaml_text(*value).value_or("") : "";
}

std::optional<std::string> given_name(const YamlNode* node)
{
    std::string name = yaml_member_text(node, "name");
    if (trim_unicode_space(name).empty())
        return std::nullopt;
    return name;
}

std::optional<double> given_order(const YamlNode* node)
{
    const YamlNode* order = yaml_member(node, "order");
    return order ? yaml_number(*order) : std::nullopt;
}

void sort_v3_entries(std::vector<V3SortEntry>& entries)
{
    // An order must not be NaN, or this would be no strict ordering; `given_order` yields finite
    // values only.
    std::stable_sort(entries.begin(), entries.end(), [](const V3SortEntry& a, const V3SortEntry& b) {
        if (a.order.has_value() != b.order.has_value())
            return a.order.has_value();
        if (a.order && *a.order != *b.order)
            return *a.order < *b.order;
        return a.name < b.name;
    });
}

bool is_inside_path(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return false;
    while (true) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        // `/a` fails on the empty segment before its slash, `a/` on the one after it.
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

} // namespace lk::postman
