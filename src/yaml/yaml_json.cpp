/*
 * Turns a YAML tree into JSON. The tree is walked recursively, and each plain scalar is typed by
 * trying null, booleans, integer and float in that order, with the text itself as the last resort.
 * The number readers first check the spelling and then convert with from_chars, so a value that
 * has the right form but does not fit falls through to the next type.
 */
#include "yaml/yaml_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace lk::yaml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars does not accept a leading plus. Callers check the spelling first, so a second sign
// cannot follow it.
std::string_view without_plus(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

// At least one digit is needed, so a lone sign is not an integer.
bool is_integer_text(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text) {
        if (!is_digit(c))
            return false;
    }
    return true;
}

std::size_t skip_digits(std::string_view text, std::size_t i)
{
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i;
}

// Optional sign; digits with an optional fraction, or a fraction alone;
// an optional exponent with an optional sign and at least one digit.
bool is_float_text(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t whole_end = skip_digits(text, i);
    bool whole = whole_end > i;
    i = whole_end;
    bool fraction = false;
    if (i < text.size() && text[i] == '.') {
        std::size_t fraction_end = skip_digits(text, i + 1);
        fraction = fraction_end > i + 1;
        i = fraction_end;
    }
    // A point needs a digit on one side: "1." and ".5" pass, "." does not.
    if (!whole && !fraction)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_end = skip_digits(text, i);
        // An exponent mark without digits, as in "1e" or "1e+", makes the whole text a string.
        if (exponent_end == i)
            return false;
        i = exponent_end;
    }
    return i == text.size();
}

std::optional<std::int64_t> read_integer(std::string_view text)
{
    if (!is_integer_text(text))
        return std::nullopt;
    text = without_plus(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range gives none, and the caller then tries a float: 9223372036854775808 is one above
    // the limit and becomes a double.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> read_float(std::string_view text)
{
    if (!is_float_text(text))
        return std::nullopt;
    text = without_plus(text);
    // from_chars wants a digit before the point: ".5" and "-.5" get a zero.
    std::string digits;
    // The sign is taken off so that the zero can go between it and the point: "-.5" becomes
    // "-0.5", and "+.5", whose plus is already gone, becomes "0.5".
    bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    if (negative)
        digits += '-';
    if (text.starts_with('.'))
        digits += '0';
    digits += text;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value too large for a double, such as "1e999", gives none and so stays a string.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

Json yaml_scalar_to_json(std::string_view text)
{
    if (is_plain_null_text(text))
        return nullptr;
    if (text == "true" || text == "True" || text == "TRUE")
        return true;
    if (text == "false" || text == "False" || text == "FALSE")
        return false;
    // Integers go before floats because the float spelling also accepts plain digits; the other
    // way round "12" would become a double.
    if (auto integer = read_integer(text))
        return *integer;
    if (auto number = read_float(text))
        return *number;
    return std::string(text);
}

Json yaml_to_json(const YamlNode& node)
{
    switch (node.kind) {
    // Only plain scalars are typed, so a quoted "12" stays text.
    case YamlNode::Kind::Scalar: return node.is_plain() ? yaml_scalar_to_json(node.text) : Json(node.text);
    case YamlNode::Kind::Sequence: {
        Json array = Json::array();
        for (const auto& item : node.items)
            array.push_back(yaml_to_json(item));
        return array;
    }
    case YamlNode::Kind::Mapping: {
        Json object = Json::object();
        for (const auto& entry : node.entries)
            object[entry.key] = yaml_to_json(entry.value);
        return object;
    }
    }
    // Reached only if the kind is none of the three cases above.
    return nullptr;
}

} // namespace lk::yaml
