/*
 * Builds YAML nodes and reads values back out of scalars. The readers stack: yaml_bool takes its
 * text from yaml_text, which asks is_plain_null_text about plain scalars, so quoting decides
 * whether null is a word or an absence.
 */
#include "yaml/yaml_node.h"

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::yaml {

YamlNode YamlNode::scalar(std::string text, ScalarStyle style)
{
    YamlNode node;
    node.text = std::move(text);
    node.style = style;
    return node;
}

YamlNode YamlNode::sequence()
{
    YamlNode node;
    node.kind = Kind::Sequence;
    return node;
}

YamlNode YamlNode::mapping()
{
    YamlNode node;
    node.kind = Kind::Mapping;
    return node;
}

const YamlNode* YamlNode::find(std::string_view key) const
{
    for (const auto& entry : entries) {
        if (entry.key == key)
            return &entry.value;
    }
    return nullptr;
}

bool YamlNode::operator==(const YamlNode& other) const
{
    // Style counts here, unlike in yaml_same: a plain a and a quoted a are unequal.
    return kind == other.kind && text == other.text && style == other.style && items == other.items &&
        entries == other.entries;
}

bool is_plain_null_text(std::string_view text)
{
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<std::string> yaml_text(const YamlNode& node)
{
    if (!node.is_scalar())
        return std::nullopt;
    if (node.is_plain() && is_plain_null_text(node.text))
        return std::string();
    return node.text;
}

std::optional<bool> yaml_bool(const YamlNode& node)
{
    auto text = yaml_text(node);
    if (!text)
        return std::nullopt;
    // The style is not looked at, so a quoted " True " also reads as true, while yes and 1 give
    // none.
    auto word = ascii_lower(trim_unicode_space(*text));
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    return std::nullopt;
}

} // namespace lk::yaml
