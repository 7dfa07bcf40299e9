/*
 * Converts the parts of a parsed request (parameters, URL and body) into Postman JSON and finds
 * the files that accompany a request. The parameter conversion is shared by the query, the path
 * variables and urlencoded bodies. Nothing here returns an error: an unexpected shape becomes an
 * empty value, is skipped, or is converted with a note in the context. The file lookup works on
 * the map of texts already read, not on the disk.
 */
#include "postman/v3_request_parts.h"

#include "postman/json_texts.h"
#include "support/utf8.h"
#include "yaml/yaml_json.h"

namespace lk::postman {

using yaml::yaml_bool;
using yaml::yaml_text;
using yaml::YamlNode;

namespace {

// A missing key and a value that is no boolean both count as false.
bool member_true(const YamlNode& node, std::string_view key)
{
    const YamlNode* value = yaml_member(&node, key);
    return value && yaml_bool(*value) == true;
}

// Keeps a parameter value a string whatever its shape: a list or mapping becomes its JSON text.
std::string text_or_json(const YamlNode& node)
{
    if (auto text = yaml_text(node))
        return *text;
    return write_json(yaml::yaml_to_json(node));
}

// `disabled` is written only when true, and `v3_url_to_postman` relies on this: it takes the mere
// presence of the member as switched off.
Json param_object(const YamlNode& element)
{
    Json param = {{"key", yaml_member_text(&element, "key")}, {"value", yaml_member_text(&element, "value")}};
    if (auto description = yaml_member_text(&element, "description"); !description.empty())
        param["description"] = description;
    if (member_true(element, "disabled"))
        param["disabled"] = true;
    return param;
}

// Tells a missing list from an empty one. `queryParams: null` counts as not given, so the query in
// the URL stands; `queryParams: []` counts as given and removes it.
bool query_given(const YamlNode* node)
{
    if (!node)
        return false;
    return !node->is_plain() || !yaml::is_plain_null_text(node->text);
}

// Replaces the query of a URL and keeps its fragment. "/p?a=1#top" with the pairs b=2 and c
// without a value gives "/p?b=2&c#top". The pairs are written as they are, with no encoding.
std::string rebuilt_raw(std::string_view raw, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // The fragment is cut off before the search for the question mark, so one that stands after
    // the `#` is not taken for the start of a query.
    auto hash = raw.find('#');
    std::string_view base = raw.substr(0, hash);
    base = base.substr(0, base.find('?'));
    std::string out(base);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out += i == 0 ? '?' : '&';
        out += pairs[i].first;
        if (!pairs[i].second.empty())
            out += "=" + pairs[i].second;
    }
    if (hash != std::string_view::npos)
        out += "#" + std::string(raw.substr(hash + 1));
    return out;
}

std::string string_or_empty(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

} // namespace

// A missing node or a scalar gives an empty array, and list elements that are no mappings are
// dropped. A mapping is read as one row per entry, with a note; such rows carry neither a
// description nor `disabled`.
Json v3_params_to_postman(V3ReadContext& context, const YamlNode* node, std::string_view field, const Place& place)
{
    Json list = Json::array();
    if (!node || node->is_scalar())
        return list;
    if (node->is_sequence()) {
        for (const auto& element : node->items) {
            if (element.is_mapping())
                list.push_back(param_object(element));
        }
        return list;
    }
    add_v3_note(context, place, V3Note {.kind = V3NoteKind::MapForList, .field = std::string(field)});
    for (const auto& entry : node->entries)
        list.push_back({{"key", entry.key}, {"value", text_or_json(entry.value)}});
    return list;
}

// When the request has both a query in its URL and a parameter list, the list wins. With the URL
// "/p?a=1" and a list holding a=2, `raw` becomes "/p?a=2" and a note records the mismatch.
Json v3_url_to_postman(V3ReadContext& context, const YamlNode* request, const Place& place)
{
    std::string raw = yaml_member_text(request, "url");
    const YamlNode* query_node = yaml_member(request, "queryParams");
    bool has_query = query_given(query_node);
    Json query;
    if (has_query) {
        query = v3_params_to_postman(context, query_node, "queryParams", place);
        std::vector<std::pair<std::string, std::string>> enabled;
        for (const auto& param : query) {
            // Disabled rows stay in `query` but take no part in the URL. Reading `key` and `value`
            // without a check relies on `v3_params_to_postman` setting both on each row.
            if (!param.contains("disabled"))
                enabled.emplace_back(string_or_empty(param["key"]), string_or_empty(param["value"]));
        }
        std::vector<std::pair<std::string, std::string>> in_url;
        for (const auto& row : query_params_from_url(raw))
            in_url.emplace_back(row.key, row.value);
        // Compares pairs in sequence, so the same parameters in another order also count as a
        // mismatch. When they agree, the URL text is left exactly as written.
        if (enabled != in_url) {
            raw = rebuilt_raw(raw, enabled);
            add_v3_note(context, place, V3Note {.kind = V3NoteKind::UrlQueryMismatch});
        }
    }
    Json variables = v3_params_to_postman(context, yaml_member(request, "pathVariables"), "pathVariables", place);
    // Path variables carry no on or off state in the result, so the flag from the shared
    // conversion is removed; erasing a missing key does nothing.
    for (auto& variable : variables)
        variable.erase("disabled");
    Json url = {{"raw", raw}};
    // Depends on the list being given, not on its having rows, so an explicit empty list yields an
    // empty `query`.
    if (has_query)
        url["query"] = std::move(query);
    if (!variables.empty())
        url["variable"] = std::move(variables);
    return url;
}

// A body written as a YAML list or mapping instead of text becomes indented JSON text, with a
// note. If that cannot be produced the text is empty. GraphQL variables come through here too.
std::string v3_body_text(V3ReadContext& context, const YamlNode& node, const Place& place)
{
    if (auto text = yaml_text(node))
        return *text;
    add_v3_note(context, place, V3Note {.kind = V3NoteKind::MapForList});
    return pretty_json(yaml::yaml_to_json(node)).value_or("");
}

namespace {

Json form_field(const YamlNode& element)
{
    // An element that is no mapping becomes an empty text row, whereas `v3_params_to_postman`
    // drops it.
    if (!element.is_mapping())
        return {{"key", ""}, {"value", ""}, {"type", "text"}};
    Json field = {{"key", yaml_member_text(&element, "key")}};
    if (yaml_member_text(&element, "type") == "file") {
        field["type"] = "file";
        const YamlNode* source = yaml_member(&element, "src");
        // The shape of `src` is preserved: a list stays a list, even with one entry, and loses the
        // elements that are no scalars; a single path stays a string.
        if (source && source->is_sequence()) {
            Json list = Json::array();
            for (const auto& item : source->items) {
                if (item.is_scalar())
                    list.push_back(yaml_text(item).value_or(""));
            }
            field["src"] = std::move(list);
        } else {
            field["src"] = source ? yaml_text(*source).value_or("") : "";
        }
    } else {
        field["value"] = yaml_member_text(&element, "value");
        field["type"] = "text";
    }
    if (auto type = yaml_member_text(&element, "contentType"); !type.empty())
        field["contentType"] = type;
    if (auto description = yaml_member_text(&element, "description"); !description.empty())
        field["description"] = description;
    if (member_true(element, "disabled"))
        field["disabled"] = true;
    return field;
}

// The variables end up as text: a mapping such as `id: 1` is turned into JSON by `v3_body_text`.
// Content that is no mapping gives an empty query and empty variables.
Json graphql_object(V3ReadContext& context, const YamlNode& content, const Place& place)
{
    if (!content.is_mapping())
        return {{"query", ""}, {"variables", ""}};
    Json graphql = {{"query", yaml_member_text(&content, "query")}};
    const YamlNode* variables = yaml_member(&content, "variables");
    graphql["variables"] = variables ? v3_body_text(context, *variables, place) : "";
    if (auto name = yaml_member_text(&content, "operationName"); !name.empty())
        graphql["operationName"] = name;
    return graphql;
}

// Accepts the path either as the `src` of a mapping or as the content itself. A `src` that is a
// list gives an empty string, since this mode takes a single path.
std::string file_source(const YamlNode& content)
{
    const YamlNode* source = yaml_member(&content, "src");
    if (content.is_mapping())
        return source && source->is_scalar() ? yaml_text(*source).value_or("") : "";
    return yaml_text(content).value_or("");
}

} // namespace

// Null means no body: the node is missing, no mapping or empty, or its type is empty or "none".
Json v3_body_to_postman(V3ReadContext& context, const YamlNode* body, const Place& place)
{
    if (!body || !body->is_mapping() || body->entries.empty())
        return nullptr;
    std::string type = yaml_member_text(body, "type");
    const YamlNode* given = yaml_member(body, "content");
    // A named local, because `content` is a reference and may be bound to it until the function
    // returns.
    YamlNode empty = YamlNode::scalar("");
    const YamlNode& content = given ? *given : empty;
    if (type.empty() || type == "none")
        return nullptr;
    // These five types share the raw mode and differ only in the language option: "json" gives
    // mode "raw" with language "json".
    if (type == "text" || type == "json" || type == "html" || type == "xml" || type == "javascript") {
        return {{"mode", "raw"}, {"raw", v3_body_text(context, content, place)},
            {"options", {{"raw", {{"language", type}}}}}};
    }
    if (type == "urlencoded")
        return {{"mode", "urlencoded"}, {"urlencoded", v3_params_to_postman(context, &content, "urlencoded", place)}};
    if (type == "formdata") {
        Json fields = Json::array();
        if (content.is_sequence()) {
            for (const auto& element : content.items)
                fields.push_back(form_field(element));
        }
        return {{"mode", "formdata"}, {"formdata", std::move(fields)}};
    }
    if (type == "file")
        return {{"mode", "file"}, {"file", {{"src", file_source(content)}}}};
    if (type == "graphql")
        return {{"mode", "graphql"}, {"graphql", graphql_object(context, content, place)}};
    // An unknown type is passed through as the mode and its content is dropped.
    return {{"mode", type}};
}

namespace {

// Joins a relative path to a folder without leaving the root: "a/b" with "../x/./y" gives "a/x/y",
// and a ".." with nothing left to remove is ignored. A leading slash has no special meaning, so
// "/x" also resolves below the folder.
std::string resolve_folder(std::string_view folder, std::string_view relative)
{
    std::vector<std::string> segments;
    auto split = [](std::string_view text, auto&& each) {
        while (true) {
            auto slash = text.find('/');
            each(text.substr(0, slash));
            if (slash == std::string_view::npos)
                return;
            text.remove_prefix(slash + 1);
        }
    };
    split(folder, [&](std::string_view segment) {
        if (!segment.empty())
            segments.emplace_back(segment);
    });
    split(relative, [&](std::string_view segment) {
        if (segment.empty() || segment == ".")
            return;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            return;
        }
        segments.emplace_back(segment);
    });
    std::string joined;
    for (const auto& segment : segments)
        joined += (joined.empty() ? "" : "/") + segment;
    return joined;
}

// Returns the direct children of a folder that end in the suffix, in path order. The trailing
// slash and the ordered map confine the scan to that folder's keys; a further slash in the rest
// marks a deeper file, which is skipped.
std::vector<std::pair<std::string, std::string>> files_in(
    const V3FolderFiles& files, std::string_view folder, std::string_view suffix)
{
    std::vector<std::pair<std::string, std::string>> found;
    std::string prefix = std::string(folder) + "/";
    for (auto it = files.files.lower_bound(prefix); it != files.files.end() && it->first.starts_with(prefix); ++it) {
        std::string_view rest = std::string_view(it->first).substr(prefix.size());
        if (rest.find('/') == std::string_view::npos && rest.ends_with(suffix) && is_inside_path(it->first))
            found.emplace_back(it->first, it->second);
    }
    return found;
}

} // namespace

// A folder named by the request under `list_key` is tried first, relative to the request's own
// folder. If it is absent, blank or holds no matching file, the default place is used: for the
// folder "Users", the stem "Get" and the key "examples" that is
// "Users/.resources/Get.resources/examples".
std::vector<std::pair<std::string, std::string>> v3_example_files(const V3FolderFiles& files, const YamlNode& request,
    std::string_view folder, std::string_view stem, std::string_view list_key, std::string_view suffix)
{
    std::string text = yaml_member_text(&request, list_key);
    if (!trim_unicode_space(text).empty()) {
        auto found = files_in(files, resolve_folder(folder, text), suffix);
        if (!found.empty())
            return found;
    }
    std::string default_folder = folder.empty() ? "" : std::string(folder) + "/";
    default_folder += ".resources/" + std::string(stem) + ".resources/" + std::string(list_key);
    return files_in(files, default_folder, suffix);
}

} // namespace lk::postman
