#include "importers/openapi/content_pickers.h"

#include <functional>

#include "importers/openapi/json_access.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

bool json_like(std::string_view name)
{
    return name.starts_with("application/json") || name.find("+json") != std::string_view::npos || name == "*/*";
}

// A whole segment of one "{name}". A segment of several, such as
// "{base}...{head}", is no one variable and stays as written.
bool is_single_template(std::string_view segment)
{
    return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}' &&
        segment.find_first_of("{}", 1) == segment.size() - 1;
}

} // namespace

std::optional<MediaTypeChoice> pick_media_type(const Json& content)
{
    if (!content.is_object() || content.empty())
        return std::nullopt;
    const auto& members = static_cast<const Json::object_t::Container&>(content.get_ref<const Json::object_t&>());
    std::vector<std::string> lowered;
    lowered.reserve(members.size());
    for (const auto& entry : members)
        lowered.push_back(ascii_lower(entry.first));
    const std::function<bool(std::string_view)> passes[] = {
        json_like,
        [](std::string_view name) { return name.starts_with("application/x-www-form-urlencoded"); },
        [](std::string_view name) { return name.starts_with("multipart/form-data"); },
        [](std::string_view name) { return name.find("xml") != std::string_view::npos; },
        [](std::string_view name) { return name.starts_with("text/"); },
    };
    for (const auto& pass : passes)
        for (std::size_t i = 0; i < members.size(); ++i)
            if (pass(lowered[i]))
                return MediaTypeChoice {&members[i].first, &members[i].second};
    return MediaTypeChoice {&members.front().first, &members.front().second};
}

std::optional<Json> first_example(OpenApiContext& context, const Json& examples)
{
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
    if (const Json* examples = member(object, "examples"))
        if (auto value = first_example(context, *examples))
            return std::move(*value);
    if (const Json* schema = member(object, "schema"))
        return example_from_schema(context, *schema, use);
    return nullptr;
}

std::vector<std::string> path_template_segments(std::string_view path_template)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path_template.find('/', start);
        std::string_view segment = path_template.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (is_single_template(segment))
            segments.push_back(":" + std::string(segment.substr(1, segment.size() - 2)));
        else
            segments.emplace_back(segment);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return segments;
}

std::string postman_path(std::string_view path_template)
{
    std::string path;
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
