/*
 * Chooses what a request shows from the described content: which media type, which example value,
 * and how the path is spelled. The example functions try a written example, then the first of
 * several, then one built from the schema; the pretty variant keeps that order but takes
 * schema-built text from its own maker. Paths are cut at slashes, rewritten segment by segment and
 * joined again. A chosen media type comes back as pointers into the content passed in, so that
 * content must outlive the choice.
 */
#include "importers/openapi/content_pickers.h"

#include <algorithm>
#include <functional>

#include "importers/openapi/json_access.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

// Expects a lower-case name. The prefix test lets parameters through, as in "application/json;
// charset=utf-8", and "+json" covers names such as "application/problem+json".
bool json_like(std::string_view name)
{
    return name.starts_with("application/json") || name.find("+json") != std::string_view::npos || name == "*/*";
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The segment with each "{name}" as ":name", the form the page reads back as a path
// variable: a name of letters, digits, "_" and "-", at the segment's start or after
// a character no name holds, and not followed by one. A segment that cannot be
// written so stays as it is.
std::string templated_segment(std::string_view segment)
{
    // For "{Sid}.json" the name runs from 1 to 3, the "." after the brace ends it, and ":Sid" plus
    // the tail ".json" comes out.
    std::string out;
    std::size_t at = 0;
    while (at < segment.size()) {
        std::size_t open = segment.find('{', at);
        if (open == std::string_view::npos)
            break;
        std::size_t close = segment.find('}', open);
        // An unclosed brace gives up the whole segment, including variables already rewritten into
        // the output, so no segment comes out half converted.
        if (close == std::string_view::npos)
            return std::string(segment);
        std::string_view name = segment.substr(open + 1, close - open - 1);
        // The "}" test is needed because a variable just rewritten ends in a name character:
        // "{a}{b}" would become ":a:b", so it stays as written. "v{id}" and "{id}x" stay too, as
        // the name would touch other name characters.
        bool fits = !name.empty() && std::all_of(name.begin(), name.end(), is_name_char) &&
            (open == 0 || (!is_name_char(segment[open - 1]) && segment[open - 1] != '}')) &&
            (close + 1 == segment.size() || !is_name_char(segment[close + 1]));
        if (!fits)
            return std::string(segment);
        out.append(segment.substr(at, open - at));
        out += ':';
        out.append(name);
        at = close + 1;
    }
    out.append(segment.substr(at));
    return out;
}

} // namespace

std::optional<MediaTypeChoice> pick_media_type(const Json& content)
{
    if (!content.is_object() || content.empty())
        return std::nullopt;
    // The cast reaches the sequence under the object, so that a position in the lowered names is
    // also the position of the member.
    const auto& members = static_cast<const Json::object_t::Container&>(content.get_ref<const Json::object_t&>());
    std::vector<std::string> lowered;
    lowered.reserve(members.size());
    for (const auto& entry : members)
        lowered.push_back(ascii_lower(entry.first));
    // The order of this list is the ranking, and the tests see lowered names while the caller gets
    // the name as written.
    const std::function<bool(std::string_view)> passes[] = {
        json_like,
        [](std::string_view name) { return name.starts_with("application/x-www-form-urlencoded"); },
        [](std::string_view name) { return name.starts_with("multipart/form-data"); },
        [](std::string_view name) { return name.find("xml") != std::string_view::npos; },
        [](std::string_view name) { return name.starts_with("text/"); },
    };
    // Rank goes before document order: with "text/plain" listed ahead of "application/json", the
    // first pass already picks the JSON. Document order decides between members that pass the same
    // test.
    for (const auto& pass : passes)
        for (std::size_t i = 0; i < members.size(); ++i)
            if (pass(lowered[i]))
                return MediaTypeChoice {&members[i].first, &members[i].second};
    return MediaTypeChoice {&members.front().first, &members.front().second};
}

std::optional<Json> first_example(OpenApiContext& context, const Json& examples)
{
    // A null element is still a found example: the result then holds a null value, which differs
    // from holding none.
    if (examples.is_array() && !examples.empty())
        return examples.front();
    if (!examples.is_object() || examples.empty())
        return std::nullopt;
    const Json* example = resolve_reference(context, examples.front());
    const Json* value = example ? member(*example, "value") : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

Json media_example(OpenApiContext& context, const Json& object, ExampleUse use)
{
    if (!object.is_object())
        return nullptr;
    if (const Json* example = member(object, "example"))
        return *example;
    // An empty or unusable "examples" falls through to the schema instead of ending the search.
    if (const Json* examples = member(object, "examples"))
        if (auto value = first_example(context, *examples))
            return std::move(*value);
    if (const Json* schema = member(object, "schema"))
        return example_from_schema(context, *schema, use);
    return nullptr;
}

std::string media_example_pretty(OpenApiContext& context, const Json& object, ExampleUse use)
{
    // Only an example made from the schema is kept as text; the others are written as found.
    const Json* schema = object.is_object() && !member(object, "example") ? member(object, "schema") : nullptr;
    if (schema && member(object, "examples"))
        if (auto value = first_example(context, *member(object, "examples")))
            return pretty_json(*value);
    if (schema)
        return pretty_example_from_schema(context, *schema, use);
    // Reached with an "example" present or without a schema, so nothing here is built from a
    // schema.
    return pretty_json(media_example(context, object, use));
}

std::vector<std::string> path_template_segments(std::string_view path_template)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        // "/pets/{id}" gives "", "pets" and ":id". The empty first segment stands for the leading
        // slash, and an empty template still gives one empty segment.
        std::size_t end = path_template.find('/', start);
        std::string_view segment = path_template.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        segments.push_back(templated_segment(segment));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return segments;
}

std::string postman_path(std::string_view path_template)
{
    std::string path;
    // A flag is used, not a test for an empty path: after the empty first segment of "/pets" the
    // path is still empty, and the slash would be lost.
    bool first = true;
    for (const auto& segment : path_template_segments(path_template)) {
        if (!first)
            path += '/';
        first = false;
        path += segment;
    }
    return path;
}

} // namespace lk::openapi
