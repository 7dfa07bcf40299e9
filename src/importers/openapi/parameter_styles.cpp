/*
 * Writes parameter and form values as text according to their style and explode setting. A style
 * is first read from a parameter or an encoding entry, with defaults filled in, and is then passed
 * with the value to one of two writers. styled_pairs serves places that hold names and values, and
 * styled_text serves places that hold a single text. Nothing is encoded here; callers do that
 * where their target needs it.
 */
#include "importers/openapi/parameter_styles.h"

#include "importers/openapi/json_access.h"
#include "importers/openapi/openapi_context.h"

namespace lk::openapi {

namespace {

bool explode_of(const Json* owner, const std::string& style)
{
    const Json* explode = owner ? member(*owner, "explode") : nullptr;
    // An "explode" that is not a boolean is ignored and the default for the style applies.
    if (explode && explode->is_boolean())
        return explode->get<bool>();
    return style == "form";
}

// The array's elements, or the object's members as name and value, as texts.
std::vector<std::string> element_texts(const Json& value)
{
    std::vector<std::string> texts;
    for (const auto& element : value)
        texts.push_back(value_text(element));
    return texts;
}

std::vector<NamedValue> member_texts(const Json& value)
{
    std::vector<NamedValue> members;
    // get_ref throws when the value is not an object, so callers check is_object first.
    for (const auto& [key, element] : value.get_ref<const Json::object_t&>())
        members.emplace_back(key, value_text(element));
    return members;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts[i];
    }
    return out;
}

// "a,1,b,2" or, exploded, "a=1<separator>b=2".
std::string members_joined(const Json& value, bool exploded, std::string_view separator)
{
    std::vector<std::string> parts;
    for (auto& [key, text] : member_texts(value)) {
        if (exploded) {
            parts.push_back(key + "=" + text);
        } else {
            parts.push_back(key);
            parts.push_back(text);
        }
    }
    // The separator counts only when exploded; otherwise commas are used, so {"a":1,"b":2} in
    // label style gives ".a,1,b,2" or, exploded, ".a=1.b=2".
    return joined(parts, exploded ? separator : ",");
}

// Used only for arrays that are not exploded: ["a","b"] gives "a|b" with pipeDelimited. Styles not
// named here fall back to a comma.
std::string_view array_separator(const std::string& style)
{
    if (style == "spaceDelimited")
        return " ";
    if (style == "pipeDelimited")
        return "|";
    return ",";
}

} // namespace

ParameterStyle parameter_style(const Json& parameter, std::string_view in)
{
    const std::string* style = text_member(parameter, "style");
    std::string name = style ? *style : (in == "query" || in == "cookie") ? "form" : "simple";
    return {name, explode_of(&parameter, name)};
}

ParameterStyle field_style(const Json* encoding)
{
    const std::string* style = encoding ? text_member(*encoding, "style") : nullptr;
    std::string name = style ? *style : "form";
    return {name, explode_of(encoding, name)};
}

std::vector<NamedValue> styled_pairs(const ParameterStyle& style, const std::string& name, const Json& value)
{
    std::vector<NamedValue> pairs;
    // An exploded empty array gives no pairs, while an unexploded one gives a single pair with
    // empty text.
    if (value.is_array()) {
        if (style.explode)
            for (auto& text : element_texts(value))
                pairs.emplace_back(name, std::move(text));
        else
            pairs.emplace_back(name, joined(element_texts(value), array_separator(style.style)));
    } else if (value.is_object()) {
        // deepObject is tested before explode, which therefore has no effect on it. For "filter"
        // with {"a":1} it gives filter[a]=1, while an exploded form gives a=1 and loses the name
        // "filter".
        if (style.style == "deepObject")
            for (auto& [key, text] : member_texts(value))
                pairs.emplace_back(name + "[" + key + "]", std::move(text));
        else if (style.explode)
            pairs = member_texts(value);
        else
            pairs.emplace_back(name, members_joined(value, false, ","));
    } else {
        pairs.emplace_back(name, value_text(value));
    }
    return pairs;
}

std::string styled_text(const ParameterStyle& style, const std::string& name, const Json& value)
{
    bool label = style.style == "label";
    bool matrix = style.style == "matrix";
    std::string prefix = label ? "." : matrix ? ";" : "";
    if (value.is_array()) {
        std::vector<std::string> texts = element_texts(value);
        if (matrix && style.explode) {
            for (auto& text : texts)
                text = name + "=" + text;
            // The prefix supplies the first ";" and the join supplies the rest, so "id" with [3,4]
            // gives ";id=3;id=4".
            return prefix + joined(texts, ";");
        }
        std::string separator = style.explode && label ? "." : ",";
        // Unexploded matrix writes the name once, as in ";id=3,4". Simple style uses commas
        // whether exploded or not.
        return prefix + (matrix ? name + "=" : "") + joined(texts, separator);
    }
    if (value.is_object()) {
        std::string separator = label ? "." : matrix ? ";" : ",";
        std::string members = members_joined(value, style.explode, separator);
        // An exploded matrix object leaves the name out, as its members bring their own:
        // ";a=1;b=2" against ";id=a,1,b,2".
        return prefix + (matrix && !style.explode ? name + "=" : "") + members;
    }
    return prefix + (matrix ? name + "=" : "") + value_text(value);
}

} // namespace lk::openapi
