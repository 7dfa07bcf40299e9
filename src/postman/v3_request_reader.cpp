/*
 * Turns one parsed request file into a Postman v2.1 item. `$kind` is checked first and splits the
 * work: HTTP requests get a body, scripts and example responses, while WebSocket requests get
 * their messages and have their examples kept as raw text. The converted request is built before
 * the settings, because a setting can depend on its method and body. Beside the item grows a
 * record of the source files' texts, which ends up under `_postman_v3`. A message or example file
 * that does not parse becomes a note in the shared context and does not stop the conversion.
 */
#include "postman/v3_request_reader.h"

#include <cmath>
#include <limits>

#include "postman/v3_auth_scripts.h"
#include "postman/v3_request_parts.h"
#include "support/ascii_text.h"
#include "support/utf8.h"
#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {

using yaml::YamlNode;

namespace {

// The keys taken as known for an HTTP request. `uses` and `usedBy` are listed though nothing here
// reads them, so that they do not count as unknown.
const std::vector<std::string_view> http_keys = {"$kind", "id", "name", "description", "order", "url", "method",
    "headers", "queryParams", "pathVariables", "body", "auth", "settings", "scripts", "examples", "uses", "usedBy"};
// `method` and `body` are not among these: a WebSocket request's body is not read, its content
// comes from the message files.
const std::vector<std::string_view> websocket_keys = {"$kind", "id", "name", "description", "order", "url", "headers",
    "queryParams", "auth", "settings", "messages", "examples"};
const std::vector<std::string_view> message_keys = {
    "$kind", "id", "name", "description", "order", "content", "contentType"};
const std::vector<std::string_view> example_keys = {
    "$kind", "id", "name", "description", "order", "auth", "request", "response"};

// Trimmed and in capitals, so ` get ` gives `GET`; a missing or blank method counts as `GET`.
std::string method_of(const YamlNode* node)
{
    std::string method = ascii_upper(trim_unicode_space(yaml_member_text(node, "method")));
    return method.empty() ? "GET" : method;
}

// The last path segment with the suffix cut off as often as it repeats: `a/b.message.yaml` gives
// `b`. A path without a slash is taken whole, since `npos + 1` wraps to 0. The suffix must not be
// empty, or the loop would not end.
std::string file_name_without(std::string_view path, std::string_view suffix)
{
    std::string_view name = path.substr(path.rfind('/') + 1);
    while (name.ends_with(suffix))
        name.remove_suffix(suffix.size());
    return std::string(name);
}

Json file_record(std::string_view path, std::string_view text)
{
    return {{"file", std::string(path)}, {"yaml", std::string(text)}};
}

std::string name_or(const YamlNode& root, std::string fallback)
{
    std::string name = yaml_member_text(&root, "name");
    return name.empty() ? fallback : name;
}

// Works in two steps: a readable file becomes one sort entry holding both the converted message
// and the file's raw record, then the sorted entries are split into two lists. That keeps the
// item's messages and the record's files in the same order, index for index.
void read_messages(V3ReadContext& context, const YamlNode& root, const V3RequestFile& file, Json& item, Json& record,
    const Place& place)
{
    std::vector<V3SortEntry> entries;
    for (const auto& [path, text] :
        v3_example_files(context.files, root, file.dir, file.stem, "messages", ".message.yaml")) {
        auto loaded = yaml::load_yaml(text);
        // A file that does not parse is noted and left out of both lists; the others are still
        // read.
        if (loaded.is_error()) {
            add_v3_note(context, place,
                V3Note {.kind = V3NoteKind::BrokenFile, .path = path, .detail = loaded.error().message});
            continue;
        }
        const YamlNode& message = loaded.value();
        note_unknown_v3_keys(context, message, message_keys, place);
        std::string type = yaml_member_text(&message, "contentType");
        std::string name = name_or(message, file_name_without(path, ".message.yaml"));
        // A content type other than these three, or none, falls back to `text`. The comparison
        // minds case, so `JSON` gives `text` as well.
        Json object = {{"name", name}, {"body", yaml_member_text(&message, "content")},
            {"format", type == "hex" || type == "base64" || type == "json" ? type : "text"}};
        entries.push_back(
            {given_order(&message), name, {{"message", std::move(object)}, {"file", file_record(path, text)}}});
    }
    sort_v3_entries(entries);
    Json messages = Json::array();
    Json files = Json::array();
    for (auto& entry : entries) {
        messages.push_back(std::move(entry.value["message"]));
        files.push_back(std::move(entry.value["file"]));
    }
    if (!files.empty())
        record["messages"] = std::move(files);
    // Written even without messages, then with an empty list, so that the protocol mark is there
    // for any WebSocket item.
    item["_larkspire"] = {{"protocol", "websocket"}, {"messages", std::move(messages)}};
}

// WebSocket examples are not converted: one note gives their number, and their texts go into the
// record unparsed, so even a file that is not valid YAML is kept.
void keep_websocket_examples(
    V3ReadContext& context, const YamlNode& root, const V3RequestFile& file, Json& record, const Place& place)
{
    auto files = v3_example_files(context.files, root, file.dir, file.stem, "examples", ".example.yaml");
    if (files.empty())
        return;
    add_v3_note(context, place, V3Note {.kind = V3NoteKind::WebsocketExamples, .count = files.size()});
    Json list = Json::array();
    for (const auto& [path, text] : files)
        list.push_back(file_record(path, text));
    record["examples"] = std::move(list);
}

// `header` is set here even when the list is empty, unlike in the main request; `body` is left out
// when there is none.
Json original_request(V3ReadContext& context, const YamlNode& request, const Place& place)
{
    Json object = {{"method", method_of(&request)},
        {"header", v3_params_to_postman(context, yaml_member(&request, "headers"), "headers", place)}};
    Json body = v3_body_to_postman(context, yaml_member(&request, "body"), place);
    if (!body.is_null())
        object["body"] = std::move(body);
    object["url"] = v3_url_to_postman(context, &request, place);
    return object;
}

// Cuts the fraction toward zero and clamps to the 64-bit range, so 404.9 gives 404 and 1e30 gives
// the largest value. The clamp comes before the cast because casting a double that is out of range
// is undefined behaviour.
std::int64_t status_code(double number)
{
    double truncated = std::trunc(number);
    // As a double this literal rounds up to 2^63, one past the largest value, hence `>=` and not
    // `>`.
    if (truncated >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (truncated <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(truncated);
}

V3SortEntry example_entry(V3ReadContext& context, const YamlNode& example, std::string_view path, const Place& place)
{
    note_unknown_v3_keys(context, example, example_keys, place);
    std::string name = name_or(example, file_name_without(path, ".example.yaml"));
    Json response = Json::object();
    if (auto id = yaml_member_text(&example, "id"); !id.empty())
        response["id"] = id;
    response["name"] = name;
    if (const YamlNode* request = yaml_member(&example, "request"))
        response["originalRequest"] = original_request(context, *request, place);
    // Null when the example has no `response`. The lookups below are handed it unchecked, so they
    // have to accept a null node.
    const YamlNode* answer = yaml_member(&example, "response");
    response["status"] = yaml_member_text(answer, "statusText");
    // A status code that does not read as a number leaves `code` out of the response.
    if (const YamlNode* code = yaml_member(answer, "statusCode")) {
        if (auto number = yaml_number(*code))
            response["code"] = status_code(*number);
    }
    response["header"] = v3_params_to_postman(context, yaml_member(answer, "headers"), "headers", place);
    const YamlNode* body = yaml_member(answer, "body");
    const YamlNode* content = yaml_member(body, "content");
    response["body"] = content ? v3_body_text(context, *content, place) : "";
    if (auto type = yaml_member_text(body, "type"); !type.empty())
        response["_postman_previewlanguage"] = type;
    return {given_order(&example), name, std::move(response)};
}

// The responses are sorted, while the record lists the files in the order they were found, so the
// two lists need not match by index. A file that does not parse is noted, and its text is still
// listed beside the readable ones.
void read_examples(V3ReadContext& context, const YamlNode& root, const V3RequestFile& file, Json& item, Json& record,
    const Place& place)
{
    std::vector<V3SortEntry> entries;
    Json files = Json::array();
    for (const auto& [path, text] :
        v3_example_files(context.files, root, file.dir, file.stem, "examples", ".example.yaml")) {
        auto loaded = yaml::load_yaml(text);
        if (loaded.is_error())
            add_v3_note(context, place,
                V3Note {.kind = V3NoteKind::BrokenFile, .path = path, .detail = loaded.error().message});
        else
            entries.push_back(example_entry(context, loaded.value(), path, place));
        files.push_back(file_record(path, text));
    }
    if (entries.empty())
        return;
    sort_v3_entries(entries);
    Json responses = Json::array();
    for (auto& entry : entries)
        responses.push_back(std::move(entry.value));
    item["response"] = std::move(responses);
    record["examples"] = std::move(files);
}

// Tries a scalar as a flag, then as a number, then as text, so `true` becomes a JSON boolean and
// not a string. Lists and mappings are converted whole.
Json setting_value(const YamlNode& value)
{
    if (!value.is_scalar())
        return yaml::yaml_to_json(value);
    if (auto flag = yaml::yaml_bool(value))
        return *flag;
    if (yaml_number(value))
        return yaml::yaml_to_json(value);
    return yaml::yaml_text(value).value_or("");
}

// `request` must already hold its `method`, and its `body` if it has one, since both are read
// here.
Json request_settings(const YamlNode& root, const Json& request)
{
    Json settings = Json::object();
    const YamlNode* node = yaml_member(&root, "settings");
    if (node && node->is_mapping()) {
        for (const auto& entry : node->entries)
            settings[entry.key] = setting_value(entry.value);
    }
    std::string method = request["method"];
    // Postman drops the body of a GET or HEAD request unless this setting is on. It is therefore
    // switched on, over a value from the file, when such a request has a body; a GET without one
    // gets nothing added.
    if (request.contains("body") && (method == "GET" || method == "HEAD"))
        settings["disableBodyPruning"] = true;
    return settings;
}

// True for the bare suffix too, which is itself eight characters long. The caller has already
// ruled out the two kinds it converts.
bool is_other_request_kind(std::string_view kind) { return kind.size() >= 8 && kind.ends_with("-request"); }

} // namespace

std::optional<Json> v3_request_file_to_item(
    V3ReadContext& context, const YamlNode& root, const V3RequestFile& file, const Place& parent_place)
{
    // A copy, so that the caller's place stays unchanged for the next file.
    Place place = parent_place;
    place.emplace_back(file.name);
    std::string kind = yaml_member_text(&root, "$kind");
    bool websocket = kind == "websocket-request";
    if (!websocket && kind != "http-request") {
        // A request of another kind keeps its text in the context, so it is not lost; any other
        // `$kind`, or a missing one, is just noted.
        if (is_other_request_kind(kind)) {
            add_v3_note(context, place, V3Note {.kind = V3NoteKind::UnsupportedRequestKind, .detail = kind});
            context.kept_requests.push_back(file_record(file.path, file.text));
        } else {
            add_v3_note(context, place,
                V3Note {.kind = V3NoteKind::NotARequest, .path = std::string(file.path), .detail = kind});
        }
        return std::nullopt;
    }
    note_unknown_v3_keys(context, root, websocket ? websocket_keys : http_keys, place);

    // Set for WebSocket requests too, where a file without `method` gives `GET`.
    Json request = {{"method", method_of(&root)}};
    Json headers = v3_params_to_postman(context, yaml_member(&root, "headers"), "headers", place);
    if (!headers.empty())
        request["header"] = std::move(headers);
    if (!websocket) {
        Json body = v3_body_to_postman(context, yaml_member(&root, "body"), place);
        if (!body.is_null())
            request["body"] = std::move(body);
    }
    request["url"] = v3_url_to_postman(context, &root, place);
    Json auth = v3_auth_to_postman(context, yaml_member(&root, "auth"), place);
    if (!auth.is_null())
        request["auth"] = std::move(auth);
    if (auto description = yaml_member_text(&root, "description"); !description.empty())
        request["description"] = description;

    Json item = Json::object();
    if (auto id = yaml_member_text(&root, "id"); !id.empty())
        item["id"] = id;
    // The name settled by the caller is used, not the file's own `name` key.
    item["name"] = std::string(file.name);
    // Copied, not moved: `request_settings` still reads the method and body from `request` further
    // down.
    item["request"] = request;
    Json record = file_record(file.path, file.text);
    if (websocket) {
        read_messages(context, root, file, item, record, place);
        keep_websocket_examples(context, root, file, record, place);
    } else {
        Json events = v3_scripts_to_events(context, yaml_member(&root, "scripts"), ScriptOwner::Request, place);
        if (!events.empty())
            item["event"] = std::move(events);
        read_examples(context, root, file, item, record, place);
    }
    Json settings = request_settings(root, request);
    if (!settings.empty())
        item["protocolProfileBehavior"] = std::move(settings);
    // Moved in at the end, since the message and example readers above add their files to it.
    item["_postman_v3"] = std::move(record);
    return item;
}

} // namespace lk::postman
