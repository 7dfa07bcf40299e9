#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::yaml {

// How a scalar was written. A plain scalar tagged `!!str` counts as quoted.
enum class ScalarStyle { Plain, SingleQuoted, DoubleQuoted, Literal, Folded, TaggedString };

struct YamlEntry;

// One node of a loaded YAML document. Mapping keys are texts; a repeated key
// stays in the list twice. Values own their children (aliases are copies).
struct YamlNode {
    enum class Kind { Scalar, Sequence, Mapping };

    Kind kind = Kind::Scalar;
    std::string text;
    ScalarStyle style = ScalarStyle::Plain;
    std::vector<YamlNode> items;
    std::vector<YamlEntry> entries;

    static YamlNode scalar(std::string text, ScalarStyle style = ScalarStyle::Plain);
    static YamlNode sequence();
    static YamlNode mapping();

    bool is_scalar() const { return kind == Kind::Scalar; }
    bool is_sequence() const { return kind == Kind::Sequence; }
    bool is_mapping() const { return kind == Kind::Mapping; }
    // A plain scalar that is not tagged as a string.
    bool is_plain() const { return kind == Kind::Scalar && style == ScalarStyle::Plain; }

    // The value of the first entry with exactly this key, or null.
    const YamlNode* find(std::string_view key) const;

    bool operator==(const YamlNode&) const;
};

struct YamlEntry {
    std::string key;
    YamlNode value;

    bool operator==(const YamlEntry&) const = default;
};

// A scalar's text; a plain empty, "~", "null", "Null" or "NULL" gives the empty
// text; a sequence or mapping gives none.
std::optional<std::string> yaml_text(const YamlNode& node);
// "true" or "false" after trimming and lower-casing ASCII letters; none otherwise.
std::optional<bool> yaml_bool(const YamlNode& node);
// A plain scalar's text that means null in the loader's key rules.
bool is_plain_null_text(std::string_view text);

} // namespace lk::yaml
