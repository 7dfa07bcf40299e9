/*
 * Builds the YAML mapping of a request file from a stored request row. The row's fields become a
 * list of entries in a fixed order, and that list is then merged with the kept file's mapping.
 * Helpers for optional parts return none when there is nothing to write, which the main function
 * turns into an absent key. Kept data also steers some values before the merge: the spelling of
 * the method, whether a name is written, the auth, the scripts, and settings that have no field in
 * the row.
 */
#include "postman/v3_request_writer.h"

#include <charconv>
#include <cmath>

#include "postman/json_texts.h"
#include "postman/v3_auth_scripts_writer.h"
#include "postman/v3_context.h"
#include "support/ascii_text.h"
#include "support/utf8.h"
#include "yaml/yaml_emitter.h"
#include "yaml/yaml_merge.h"

namespace lk::postman {

using documents::RequestData;
using yaml::push_yaml_entry;
using yaml::yaml_plain;
using yaml::yaml_string;
using yaml::YamlEntry;
using yaml::YamlNode;

// 3.0 gives `3`, 2.5 gives `2.5`, and 1e20 gives a 1 with twenty zeros instead of an exponent. The
// bound of 1e15 keeps the cast well inside the 64-bit range.
YamlNode format_yaml_number(double number)
{
    if (std::trunc(number) == number && std::fabs(number) < 1e15)
        return yaml_plain(std::to_string(static_cast<std::int64_t>(number)));
    // Wide enough for a finite double in fixed notation, which takes fewer than 350 characters, so
    // the error code of `to_chars` is not looked at.
    char buffer[512];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed).ptr;
    // Fixed notation of the shortest round-trip digits.
    return yaml_plain(std::string(buffer, end));
}

// No rows give none and not an empty list, so that callers can leave the key out. `key` and
// `value` are written even when empty, `description` just when filled.
std::optional<YamlNode> key_values_yaml(const std::vector<documents::KeyValue>& rows, DisabledMark mark)
{
    if (rows.empty())
        return std::nullopt;
    YamlNode list = YamlNode::sequence();
    for (const auto& row : rows) {
        YamlNode item = YamlNode::mapping();
        item.entries.push_back({"key", yaml_string(row.key)});
        item.entries.push_back({"value", yaml_string(row.value)});
        if (!row.description.empty())
            item.entries.push_back({"description", yaml_string(row.description)});
        // An enabled row gets no `disabled: false`. With `Omit`, as used for path variables, the
        // row is written without the mark.
        if (mark == DisabledMark::Write && !row.enabled)
            item.entries.push_back({"disabled", yaml_plain("true")});
        list.items.push_back(std::move(item));
    }
    return list;
}

namespace {

// The keys that `merge_yaml_entries` is told belong to this writer. A part left out of the
// entries, such as an empty `headers`, is still named here, so the merge can tell it from a key
// the writer does not handle, such as `id`.
const std::vector<std::string_view> http_managed = {"name", "description", "url", "method", "order", "headers",
    "queryParams", "pathVariables", "body", "auth", "scripts", "settings", "examples"};
// `method`, `pathVariables`, `body` and `scripts` are not listed because a WebSocket request gets
// no entries for them.
const std::vector<std::string_view> websocket_managed = {
    "name", "description", "url", "order", "headers", "queryParams", "auth", "settings", "messages", "examples"};

YamlNode mapping_of(std::vector<YamlEntry> entries)
{
    YamlNode node = YamlNode::mapping();
    node.entries = std::move(entries);
    return node;
}

// A file field has its paths under `src`: plain text for exactly one, a list otherwise, so two
// files give a list of two and no files an empty list. A kind other than `file` is written as
// `text`.
YamlNode form_field_yaml(const documents::FormField& field)
{
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "key", yaml_string(field.key));
    if (field.kind == "file") {
        push_yaml_entry(entries, "type", yaml_string("file"));
        if (field.files.size() == 1) {
            push_yaml_entry(entries, "src", yaml_string(field.files.front()));
        } else {
            YamlNode list = YamlNode::sequence();
            for (const auto& file : field.files)
                list.items.push_back(yaml_string(file));
            push_yaml_entry(entries, "src", std::move(list));
        }
    } else {
        push_yaml_entry(entries, "type", yaml_string("text"));
        push_yaml_entry(entries, "value", yaml_string(field.value));
    }
    if (!field.content_type.empty())
        push_yaml_entry(entries, "contentType", yaml_string(field.content_type));
    if (!field.description.empty())
        push_yaml_entry(entries, "description", yaml_string(field.description));
    if (!field.enabled)
        push_yaml_entry(entries, "disabled", yaml_plain("true"));
    return mapping_of(std::move(entries));
}

// A raw body's type is its language, so raw with `json` gives type `json`, and `text` when no
// language is set. A mode not handled here, the empty one included, gives none, and the request
// then has no `body` entry.
std::optional<YamlNode> body_yaml(const documents::Body& body)
{
    std::string type;
    YamlNode content;
    if (body.mode == "raw") {
        type = body.language.empty() ? "text" : body.language;
        content = yaml_string(body.raw);
    } else if (body.mode == "file") {
        type = "file";
        // Without a chosen file `src` is empty text, so the body still reads as type `file`.
        content = mapping_of({{"src", yaml_string(body.file.value_or(""))}});
    } else if (body.mode == "graphql") {
        type = "graphql";
        std::vector<YamlEntry> entries {{"query", yaml_string(body.graphql_query)}};
        if (!body.graphql_variables.empty())
            push_yaml_entry(entries, "variables", yaml_string(body.graphql_variables));
        content = mapping_of(std::move(entries));
    } else if (body.mode == "formdata") {
        type = "formdata";
        content = YamlNode::sequence();
        for (const auto& field : body.formdata)
            content.items.push_back(form_field_yaml(field));
    } else if (body.mode == "urlencoded") {
        type = "urlencoded";
        // `key_values_yaml` gives none for no rows; the empty list in its place keeps the body and
        // its type in the file.
        content = key_values_yaml(body.urlencoded, DisabledMark::Write).value_or(YamlNode::sequence());
    } else {
        return std::nullopt;
    }
    return mapping_of({{"type", yaml_string(type)}, {"content", std::move(content)}});
}

// No value removes the key, so a setting cleared in the row does not come back from the kept
// document. `false` is a value and is written.
void set_setting(Json& settings, const char* key, const std::optional<bool>& value)
{
    if (!value)
        settings.erase(key);
    else
        settings[key] = *value;
}

// Starts from the kept document's settings, so that those without a field in `stored` are carried
// over, then lays the three stored ones on top. In this order the row wins over the kept values.
std::optional<YamlNode> settings_yaml(const documents::RequestSettings& stored, const Json& kept_document)
{
    const Json* behavior = member(&kept_document, "protocolProfileBehavior");
    Json settings = behavior && behavior->is_object() ? *behavior : Json::object();
    // The request reader switches this on by itself for a GET or HEAD with a body, so it follows
    // from the method and body and stays out of the file.
    settings.erase("disableBodyPruning");
    set_setting(settings, "followRedirects", stored.follow_redirects);
    set_setting(settings, "strictSSL", stored.strict_ssl);
    set_setting(settings, "disableCookies", stored.disable_cookies);
    if (settings.empty())
        return std::nullopt;
    return json_to_yaml(settings);
}

// Returns the kept node itself when its trimmed text equals the method regardless of case, so a
// file that says `get` is not rewritten to `GET`. A real change, such as `get` to `POST`, gives a
// new node.
YamlNode method_yaml(const std::string& method, const YamlNode* kept)
{
    const YamlNode* kept_method = yaml_member(kept, "method");
    if (kept_method) {
        auto text = yaml::yaml_text(*kept_method);
        if (text && iequals_ascii(trim_unicode_space(*text), method))
            return *kept_method;
    }
    return yaml_string(method);
}

} // namespace

YamlNode v3_request_yaml(
    const db::RequestRow& row, const std::string& stem, double order, const Json& kept_document, const YamlNode* kept)
{
    const RequestData& data = row.data;
    bool websocket = data.protocol == documents::RequestProtocol::Websocket;
    // A kept root that is not a mapping has no keys to look up or merge, so it is treated as
    // absent.
    if (kept && !kept->is_mapping())
        kept = nullptr;
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "$kind", yaml_string(websocket ? "websocket-request" : "http-request"));
    // A name equal to the file's stem adds nothing and is left out, unless the kept file already
    // spells it out. A row named `a/b` in a file with stem `a_b` does get a `name`.
    if (row.name != stem || (kept && kept->find("name")))
        push_yaml_entry(entries, "name", yaml_string(row.name));
    if (!data.description.empty())
        push_yaml_entry(entries, "description", yaml_string(data.description));
    push_yaml_entry(entries, "url", yaml_string(data.url));
    if (!websocket)
        push_yaml_entry(entries, "method", method_yaml(data.method, kept));
    push_yaml_entry(entries, "order", format_yaml_number(order));
    if (auto headers = key_values_yaml(data.headers, DisabledMark::Write))
        push_yaml_entry(entries, "headers", std::move(*headers));
    if (auto params = key_values_yaml(data.params, DisabledMark::Write))
        push_yaml_entry(entries, "queryParams", std::move(*params));
    if (!websocket) {
        if (auto variables = key_values_yaml(data.path_variables, DisabledMark::Omit))
            push_yaml_entry(entries, "pathVariables", std::move(*variables));
        if (auto body = body_yaml(data.body))
            push_yaml_entry(entries, "body", std::move(*body));
    }
    // Auth is given the whole kept mapping, while the scripts below get just the kept `scripts`
    // node.
    if (auto auth = v3_auth_yaml(data.auth, kept))
        push_yaml_entry(entries, "auth", std::move(*auth));
    if (!websocket) {
        if (auto scripts = v3_scripts_yaml(data.scripts, ScriptPrefix::None, yaml_member(kept, "scripts")))
            push_yaml_entry(entries, "scripts", std::move(*scripts));
    }
    if (auto settings = settings_yaml(data.settings, kept_document))
        push_yaml_entry(entries, "settings", std::move(*settings));
    return yaml::merge_yaml_entries(kept, entries, websocket ? websocket_managed : http_managed);
}

} // namespace lk::postman
