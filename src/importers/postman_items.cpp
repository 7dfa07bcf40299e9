#include "importers/postman_items.h"

#include "importers/import_messages.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers {

using namespace documents;

const Json* json_member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string json_text(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return value->get<std::string>();
    return write_json(*value);
}

std::optional<std::string> json_text_trimmed(const Json* value)
{
    auto text = std::string(trim_unicode_space(json_text(value)));
    if (text.empty())
        return std::nullopt;
    return text;
}

static bool is_true(const Json* value)
{
    return value && value->is_boolean() && value->get<bool>();
}

static std::string description_text(const Json* value)
{
    if (value && value->is_object())
        return json_text(json_member(*value, "content"));
    return json_text(value);
}

static std::vector<KeyValue> key_values(const Json* list)
{
    std::vector<KeyValue> out;
    if (!list || !list->is_array())
        return out;
    for (const auto& row : *list) {
        if (!row.is_object())
            continue;
        out.push_back({json_text(json_member(row, "key")), json_text(json_member(row, "value")),
            !is_true(json_member(row, "disabled")), description_text(json_member(row, "description"))});
    }
    return out;
}

std::vector<Variable> postman_variables(const Json* list)
{
    std::vector<Variable> out;
    if (!list || !list->is_array())
        return out;
    for (const auto& row : *list) {
        if (!row.is_object())
            continue;
        Variable variable;
        variable.key = json_text(json_member(row, "key"));
        variable.value = json_text(json_member(row, "value"));
        const Json* enabled = json_member(row, "enabled");
        variable.enabled = enabled && enabled->is_boolean() ? enabled->get<bool>() : !is_true(json_member(row, "disabled"));
        const Json* type = json_member(row, "type");
        variable.secret = type && type->is_string() && type->get_ref<const std::string&>() == "secret";
        variable.description = description_text(json_member(row, "description"));
        out.push_back(std::move(variable));
    }
    return out;
}

static std::string url_text(const Json* url)
{
    if (!url)
        return {};
    if (url->is_string())
        return url->get<std::string>();
    if (!url->is_object())
        return {};
    if (const Json* raw = json_member(*url, "raw"); raw && raw->is_string())
        return raw->get<std::string>();
    std::string out;
    if (const Json* protocol = json_member(*url, "protocol"); protocol && protocol->is_string())
        out += protocol->get<std::string>() + "://";
    auto join = [&](const Json* parts, std::string_view separator) {
        std::string text;
        if (parts && parts->is_array()) {
            for (const auto& part : *parts) {
                if (!text.empty())
                    text += separator;
                text += part.is_object() ? json_text(json_member(part, "value")) : json_text(&part);
            }
        } else {
            text = json_text(parts);
        }
        return text;
    };
    out += join(json_member(*url, "host"), ".");
    if (const Json* port = json_member(*url, "port"))
        out += ":" + json_text(port);
    auto path = join(json_member(*url, "path"), "/");
    if (!path.empty())
        out += (path.starts_with("/") ? "" : "/") + path;
    return out;
}

static std::vector<KeyValue> query_params_from_url(std::string_view url)
{
    std::vector<KeyValue> out;
    auto question = url.find('?');
    if (question == std::string_view::npos)
        return out;
    auto query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        auto piece = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) {
            auto equals = piece.find('=');
            out.push_back({std::string(piece.substr(0, equals)),
                equals == std::string_view::npos ? std::string() : std::string(piece.substr(equals + 1)), true, ""});
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

// The value of one key of a Postman auth's parameter list (v2.1) or object (v2.0).
static std::string auth_parameter(const Json& parameters, std::string_view key)
{
    if (parameters.is_object())
        return json_text(json_member(parameters, key));
    if (parameters.is_array())
        for (const auto& row : parameters)
            if (json_text(json_member(row, "key")) == key)
                return json_text(json_member(row, "value"));
    return {};
}

static Auth postman_auth(const Json* auth, std::string_view absent_type)
{
    if (!auth || !auth->is_object())
        return new_auth(absent_type);
    auto type = json_text(json_member(*auth, "type"));
    static const Json none = Json::array();
    const Json* parameters = json_member(*auth, type);
    const Json& list = parameters ? *parameters : none;
    if (type == "noauth")
        return new_auth("none");
    if (type == "bearer") {
        auto out = new_auth("bearer");
        out.bearer_token = auth_parameter(list, "token");
        return out;
    }
    if (type == "basic") {
        auto out = new_auth("basic");
        out.basic_username = auth_parameter(list, "username");
        out.basic_password = auth_parameter(list, "password");
        return out;
    }
    if (type == "apikey") {
        auto out = new_auth("apikey");
        out.apikey_key = auth_parameter(list, "key");
        out.apikey_value = auth_parameter(list, "value");
        out.apikey_in = auth_parameter(list, "in") == "query" ? "query" : "header";
        return out;
    }
    auto out = new_auth("unsupported");
    out.postman_type = type;
    out.postman_raw = *auth;
    return out;
}

static Scripts postman_scripts(const Json* events)
{
    Scripts out;
    if (!events || !events->is_array())
        return out;
    for (const auto& event : *events) {
        auto listen = json_text(json_member(event, "listen"));
        const Json* script = json_member(event, "script");
        const Json* exec = script ? json_member(*script, "exec") : nullptr;
        std::string text;
        if (exec && exec->is_array()) {
            for (std::size_t i = 0; i < exec->size(); ++i)
                text += (i ? "\n" : "") + json_text(&(*exec)[i]);
        } else {
            text = json_text(exec);
        }
        if (listen == "prerequest")
            out.prerequest = std::move(text);
        else if (listen == "test")
            out.test = std::move(text);
    }
    return out;
}

static void note_file(Importer& importer, const Place& place, const std::string& path)
{
    add_warning(importer, place, localized_message(importer.language, texts::file_reference_place, {{"path", path}}));
}

static Body postman_body(Importer& importer, const Json* body, const Place& place, ItemCounts& counts)
{
    Body out = default_body();
    if (!body || !body->is_object())
        return out;
    auto mode = json_text(json_member(*body, "mode"));
    if (mode == "raw") {
        out.mode = "raw";
        out.raw = json_text(json_member(*body, "raw"));
        out.language = "text";
        if (const Json* options = json_member(*body, "options"))
            if (const Json* raw = json_member(*options, "raw"))
                if (auto language = json_text(json_member(*raw, "language")); !language.empty())
                    out.language = language;
    } else if (mode == "urlencoded") {
        out.mode = "urlencoded";
        out.urlencoded = key_values(json_member(*body, "urlencoded"));
    } else if (mode == "formdata") {
        out.mode = "formdata";
        const Json* rows = json_member(*body, "formdata");
        for (const auto& row : rows && rows->is_array() ? *rows : Json::array()) {
            if (!row.is_object())
                continue;
            FormField field;
            field.key = json_text(json_member(row, "key"));
            field.enabled = !is_true(json_member(row, "disabled"));
            field.content_type = json_text(json_member(row, "contentType"));
            field.description = description_text(json_member(row, "description"));
            if (json_text(json_member(row, "type")) == "file") {
                field.kind = "file";
                const Json* src = json_member(row, "src");
                if (src && src->is_array()) {
                    for (const auto& path : *src)
                        if (path.is_string())
                            field.files.push_back(path.get<std::string>());
                } else if (src && src->is_string()) {
                    field.files.push_back(src->get<std::string>());
                }
                if (!field.files.empty())
                    ++counts.file_references;
                for (const auto& path : field.files)
                    note_file(importer, place, path);
            } else {
                field.value = json_text(json_member(row, "value"));
            }
            out.formdata.push_back(std::move(field));
        }
    } else if (mode == "file") {
        out.mode = "file";
        if (const Json* file = json_member(*body, "file"))
            if (const Json* src = json_member(*file, "src"); src && src->is_string() && !src->get_ref<const std::string&>().empty()) {
                out.file = src->get<std::string>();
                ++counts.file_references;
                note_file(importer, place, *out.file);
            }
    } else if (mode == "graphql") {
        out.mode = "graphql";
        if (const Json* graphql = json_member(*body, "graphql")) {
            out.graphql_query = json_text(json_member(*graphql, "query"));
            out.graphql_variables = json_text(json_member(*graphql, "variables"));
        }
    }
    return out;
}

static RequestSettings postman_settings(Importer& importer, const Json* behaviour, const Place& place)
{
    RequestSettings out;
    if (!behaviour || !behaviour->is_object())
        return out;
    bool kept_other = false;
    for (const auto& [key, value] : behaviour->items()) {
        std::optional<bool> flag;
        if (value.is_boolean())
            flag = value.get<bool>();
        if (key == "followRedirects")
            out.follow_redirects = flag;
        else if (key == "strictSSL")
            out.strict_ssl = flag;
        else if (key == "disableBodyPruning")
            out.disable_body_pruning = flag;
        else if (key == "disableCookies")
            out.disable_cookies = flag;
        else {
            importer.request_setting_keys.insert(key);
            kept_other = true;
        }
    }
    if (kept_other) {
        ++importer.request_settings_count;
        if (importer.request_settings_places.size() < max_places)
            importer.request_settings_places.push_back(join_place(place));
    }
    return out;
}

RequestData postman_item_to_request(Importer& importer, const Json& item, const Place& place, ItemCounts& counts)
{
    RequestData out = default_request_data();
    const Json* request = json_member(item, "request");
    if (request && request->is_string()) {
        out.url = request->get<std::string>();
        out.params = query_params_from_url(out.url);
        return out;
    }
    if (!request || !request->is_object())
        return out;
    if (auto method = json_text_trimmed(json_member(*request, "method")))
        out.method = ascii_upper(*method);
    const Json* url = json_member(*request, "url");
    out.url = url_text(url);
    const Json* query = url && url->is_object() ? json_member(*url, "query") : nullptr;
    out.params = query && query->is_array() ? key_values(query) : query_params_from_url(out.url);
    if (url && url->is_object())
        out.path_variables = key_values(json_member(*url, "variable"));
    out.headers = key_values(json_member(*request, "header"));
    out.body = postman_body(importer, json_member(*request, "body"), place, counts);
    out.auth = postman_auth(json_member(*request, "auth"), "inherit");
    out.description = description_text(json_member(*request, "description"));
    out.scripts = postman_scripts(json_member(item, "event"));
    out.settings = postman_settings(importer, json_member(item, "protocolProfileBehavior"), place);
    if (const Json* responses = json_member(item, "response"); responses && responses->is_array())
        out.examples = static_cast<std::uint32_t>(responses->size());
    return out;
}

CollectionData postman_collection_data(const Json& collection)
{
    CollectionData out;
    if (const Json* info = json_member(collection, "info"))
        out.description = description_text(json_member(*info, "description"));
    out.auth = postman_auth(json_member(collection, "auth"), "none");
    out.variables = postman_variables(json_member(collection, "variable"));
    out.scripts = postman_scripts(json_member(collection, "event"));
    return out;
}

FolderData postman_folder_data(const Json& folder)
{
    FolderData out;
    out.description = description_text(json_member(folder, "description"));
    out.auth = postman_auth(json_member(folder, "auth"), "inherit");
    out.scripts = postman_scripts(json_member(folder, "event"));
    return out;
}

} // namespace lk::importers
