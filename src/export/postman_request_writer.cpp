/*
 * Writes a request, authorization and descriptions into Postman collection objects, laid over JSON
 * kept from an import. postman_request_json is the main path: it copies the kept "request" member,
 * replaces its method, headers, body and URL, puts it back and then applies the settings to the
 * item itself. The row helpers look at the kept rows while building the new ones, so members that
 * are not modelled survive where a row still matches. postman_auth_json and
 * set_postman_description also serve folders and collections.
 */
#include "export/postman_request_writer.h"

#include "export/json_member.h"

namespace lk::exporting {

namespace {

using documents::FormField;
using documents::KeyValue;

// ordered_json::erase closes the gap and keeps the order of the other members.
void remove(Json& object, std::string_view key)
{
    if (object.is_object())
        object.erase(std::string(key));
}

// Returns a copy, so callers can edit it and then store it back over the member it came from.
Json copy_object_or_empty(const Json* value) { return value && value->is_object() ? *value : Json::object(); }

Json auth_param_json(std::string_view key, std::string_view value)
{
    Json param = Json::object();
    param["key"] = key;
    param["value"] = value;
    param["type"] = "string";
    return param;
}

Json json_string_array(const std::vector<std::string>& texts)
{
    Json array = Json::array();
    for (const auto& text : texts)
        array.push_back(text);
    return array;
}

// The kept row at the same position when its "key" matches; else a new row.
Json kept_row_object(const Json* kept, std::size_t position, std::string_view key)
{
    // Rows match by position and key together. If the kept rows are a, b and a is deleted, b moves
    // to position 0, meets the kept a there and starts as a new row.
    if (!kept || !kept->is_array() || kept->size() <= position)
        return Json::object();
    const Json& row = (*kept)[position];
    if (!row.is_object())
        return Json::object();
    auto found = row.find("key");
    if (found == row.end())
        return Json::object();
    // A kept key that is no string, such as null, matches only an empty key.
    bool matches = found->is_string() ? found->get_ref<const std::string&>() == key : key.empty();
    return matches ? row : Json::object();
}

void set_postman_value(Json& object, std::string_view value)
{
    // A kept null stays null while the text is empty, because a null value and an empty string are
    // different things in the format.
    if (value.empty()) {
        auto found = object.find("value");
        if (found != object.end() && found->is_null())
            return;
    }
    object["value"] = value;
}

void set_postman_disabled(Json& object, bool enabled)
{
    // An enabled row has no "disabled" member at all instead of a false one.
    if (enabled)
        remove(object, "disabled");
    else
        object["disabled"] = true;
}

Json key_value_row_json(const KeyValue& row, Json object, const char* type)
{
    // Has to be read before the key is written. The type goes only into new rows; a kept row keeps
    // its own type, or the lack of one.
    bool was_empty = object.empty();
    object["key"] = row.key;
    set_postman_value(object, row.value);
    set_postman_disabled(object, row.enabled);
    set_postman_description(object, row.description);
    if (type && was_empty)
        object["type"] = type;
    return object;
}

// A null type means that no row gets a "type" member, as for query parameters. A null kept list
// makes every row a new one.
Json key_value_rows(const std::vector<KeyValue>& rows, const Json* kept, const char* type)
{
    Json array = Json::array();
    for (std::size_t i = 0; i < rows.size(); ++i)
        array.push_back(key_value_row_json(rows[i], kept_row_object(kept, i, rows[i].key), type));
    return array;
}

Json form_row_json(const FormField& field, const Json* kept, std::size_t position)
{
    Json row = kept_row_object(kept, position, field.key);
    row["key"] = field.key;
    if (field.kind == "file") {
        row["type"] = "file";
        // Without files, "src" becomes null only if the kept row had it; a new row gets no "src".
        if (field.files.empty()) {
            if (row.contains("src"))
                row["src"] = nullptr;
        } else if (field.files.size() == 1) {
            // A single file may be written as a string or as an array of one. The kept form is
            // preserved, and a string is used when there was no array.
            auto src = row.find("src");
            if (src != row.end() && src->is_array())
                row["src"] = json_string_array(field.files);
            else
                row["src"] = field.files[0];
        } else {
            row["src"] = json_string_array(field.files);
        }
    } else {
        auto type = row.find("type");
        // A kept text type other than "file" is carried over. A row that was a file and is now
        // text must not keep that type, so it gets "text" and loses "src".
        bool keep_type = type != row.end() && type->is_string() && type->get_ref<const std::string&>() != "file";
        row["type"] = keep_type ? type->get<std::string>() : std::string("text");
        set_postman_value(row, field.value);
        remove(row, "src");
    }
    set_postman_disabled(row, field.enabled);
    if (!field.content_type.empty())
        row["contentType"] = field.content_type;
    else
        remove(row, "contentType");
    set_postman_description(row, field.description);
    return row;
}

// Gives nothing for a mode not handled below, and the caller then removes "body". Otherwise the
// result starts from the kept body, so its other members survive.
std::optional<Json> body_json(const documents::Body& body, const Json& request)
{
    const Json* kept = json_member(request, "body");
    if (kept && !kept->is_object())
        kept = nullptr;
    Json kept_urlencoded = kept && json_member(*kept, "urlencoded") ? *json_member(*kept, "urlencoded") : Json();
    Json kept_formdata = kept && json_member(*kept, "formdata") ? *json_member(*kept, "formdata") : Json();
    const Json* kept_urlencoded_rows = kept && json_member(*kept, "urlencoded") ? &kept_urlencoded : nullptr;
    const Json* kept_formdata_rows = kept && json_member(*kept, "formdata") ? &kept_formdata : nullptr;

    Json out = kept ? *kept : Json::object();
    // The data of all modes is cleared first, so a body switched from "raw" to "formdata" does not
    // carry both.
    for (const char* key : {"raw", "urlencoded", "formdata", "file", "graphql", "disabled"})
        remove(out, key);

    if (body.mode == "raw") {
        out["mode"] = "raw";
        out["raw"] = body.raw;
        // Only the language is set, two levels down, so other kept options stay. The other modes
        // drop "options" altogether.
        Json options = copy_object_or_empty(json_member(out, "options"));
        Json raw_options = copy_object_or_empty(json_member(options, "raw"));
        raw_options["language"] = body.language;
        options["raw"] = std::move(raw_options);
        out["options"] = std::move(options);
    } else if (body.mode == "urlencoded") {
        out["mode"] = "urlencoded";
        out["urlencoded"] = key_value_rows(body.urlencoded, kept_urlencoded_rows, "text");
        remove(out, "options");
    } else if (body.mode == "formdata") {
        out["mode"] = "formdata";
        Json rows = Json::array();
        for (std::size_t i = 0; i < body.formdata.size(); ++i)
            rows.push_back(form_row_json(body.formdata[i], kept_formdata_rows, i));
        out["formdata"] = std::move(rows);
        remove(out, "options");
    } else if (body.mode == "file") {
        out["mode"] = "file";
        Json file = Json::object();
        // With no file chosen, "src" is written as null.
        file["src"] = body.file ? Json(*body.file) : Json();
        out["file"] = std::move(file);
        remove(out, "options");
    } else if (body.mode == "graphql") {
        out["mode"] = "graphql";
        Json graphql = Json::object();
        graphql["query"] = body.graphql_query;
        graphql["variables"] = body.graphql_variables;
        out["graphql"] = std::move(graphql);
        remove(out, "options");
    } else {
        return std::nullopt;
    }
    return out;
}

// Empty pieces count, so that the text can be joined again unchanged: "a//b" gives "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> split_keeping_empty(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// The non-empty "&"-separated pieces of a query text, in order.
std::vector<std::string_view> query_pieces(std::string_view query)
{
    // The pieces are views into the query text, which has to outlive them. "a=1&&flag" gives "a=1"
    // and "flag".
    std::vector<std::string_view> pieces;
    while (!query.empty()) {
        auto end = query.find('&');
        auto piece = query.substr(0, end);
        if (!piece.empty())
            pieces.push_back(piece);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return pieces;
}

// The enabled parameters stand in the URL's query in order; one typed there
// without "=" gets a null value, which is how the format tells "flag" from "flag=".
Json query_rows(const std::vector<KeyValue>& params, std::string_view query, const Json* kept)
{
    auto pieces = query_pieces(query);
    Json rows = key_value_rows(params, kept, nullptr);
    // Counts enabled parameters only, as disabled ones are not in the URL. With a=1, a disabled b
    // and an empty "flag", the query "a=1&flag" puts "flag" at piece 1, which equals its key, so
    // its value becomes null.
    std::size_t piece = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!params[i].enabled)
            continue;
        bool valueless = piece < pieces.size() && pieces[piece] == params[i].key;
        if (valueless && params[i].value.empty())
            rows[i]["value"] = nullptr;
        ++piece;
    }
    return rows;
}

// Absent and empty differ for the port: "h" has no port, while "h:" has an empty one, and url_json
// writes the latter.
struct HostAndPort {
    std::optional<std::string> host;
    std::optional<std::string> port;
};

HostAndPort split_host_and_port(std::string_view authority)
{
    // The search for the colon starts at a closing bracket if there is one, so "[::1]:8080" gives
    // the host "[::1]" and the port "8080" instead of being cut inside the address.
    auto bracket = authority.find(']');
    std::size_t b = bracket == std::string_view::npos ? 0 : bracket;
    auto c = authority.find(':', b);
    if (c == std::string_view::npos)
        return {std::string(authority), std::nullopt};
    auto split = [&]() -> HostAndPort {
        return {std::string(authority.substr(0, c)), std::string(authority.substr(c + 1))};
    };
    if (c == 0) {
        if (authority.find("}}") != std::string_view::npos)
            return {std::string(authority), std::nullopt};
        return {std::nullopt, std::string(authority.substr(1))};
    }
    // A colon may also stand inside a "{{...}}" variable. With no "}}" after the colon it is a
    // separator, as in "{{host}}:8080".
    if (authority.substr(c).find("}}") == std::string_view::npos)
        return split();
    // A variable that closes right before the colon also makes it a separator, so
    // "{{host}}:{{port}}" splits. "{{a:b}}" passes neither test and stays whole as the host.
    if (c >= 2 && authority.substr(c - 2, 2) == "}}")
        return split();
    return {std::string(authority), std::nullopt};
}

Json url_json(const documents::RequestData& data, const Json& request)
{
    std::string_view url = data.url;
    Json out = Json::object();
    out["raw"] = data.url;

    std::string_view base = url;
    std::string fragment;
    // The fragment has to go first, since a "?" after the "#" belongs to it and does not start a
    // query.
    if (auto hash = base.find('#'); hash != std::string_view::npos) {
        fragment = std::string(base.substr(hash + 1));
        base = base.substr(0, hash);
    }
    std::string_view query;
    if (auto question = base.find('?'); question != std::string_view::npos) {
        query = base.substr(question + 1);
        base = base.substr(0, question);
    }

    std::optional<std::string> protocol;
    std::string_view rest = base;
    if (auto scheme = base.find("://"); scheme != std::string_view::npos) {
        if (scheme == 0) {
            protocol = std::string();
            rest = base.substr(3);
        } else if (base.substr(0, scheme).find('/') == std::string_view::npos) {
            protocol = std::string(base.substr(0, scheme));
            rest = base.substr(scheme + 3);
        }
    }
    auto slash = rest.find('/');
    auto authority = rest.substr(0, slash);
    // Absent without a slash, but empty for a URL ending in the slash after its host, which is
    // written as a path of one empty piece.
    std::optional<std::string_view> path;
    if (slash != std::string_view::npos)
        path = rest.substr(slash + 1);
    auto [host, port] = split_host_and_port(authority);

    if (protocol)
        out["protocol"] = *protocol;
    if (host && !host->empty())
        out["host"] = json_string_array(split_keeping_empty(*host, '.'));
    if (port)
        out["port"] = *port;
    if (path)
        out["path"] = json_string_array(split_keeping_empty(*path, '/'));

    const Json* kept = json_member(request, "url");
    if (kept && !kept->is_object())
        kept = nullptr;
    // The rows come from the parameter list, disabled ones included; the query text only settles
    // which of them have no "=".
    if (!data.params.empty())
        out["query"] = query_rows(data.params, query, kept ? json_member(*kept, "query") : nullptr);
    if (!data.path_variables.empty()) {
        const Json* kept_variables = kept ? json_member(*kept, "variable") : nullptr;
        Json rows = Json::array();
        for (std::size_t i = 0; i < data.path_variables.size(); ++i) {
            const auto& variable = data.path_variables[i];
            Json row = kept_row_object(kept_variables, i, variable.key);
            row["key"] = variable.key;
            set_postman_value(row, variable.value);
            set_postman_description(row, variable.description);
            rows.push_back(std::move(row));
        }
        out["variable"] = std::move(rows);
    }
    if (!fragment.empty())
        out["hash"] = fragment;

    if (kept) {
        // These names belong to the current URL. One that is missing from the new object is not
        // copied from the kept URL, so a removed port or fragment does not return.
        static const char* const written[] = {"raw", "protocol", "host", "port", "path", "query", "variable", "hash"};
        for (auto it = kept->begin(); it != kept->end(); ++it) {
            bool is_written = false;
            for (const char* key : written)
                is_written = is_written || it.key() == key;
            if (!is_written)
                out[it.key()] = it.value();
        }
    }
    return out;
}

// Each setting is an optional boolean: unset removes its member, while false is written as false.
// Kept members under other names stay, and an object left empty is removed from the item.
void apply_settings(Json& item, const documents::RequestSettings& settings)
{
    Json behavior = copy_object_or_empty(json_member(item, "protocolProfileBehavior"));
    const std::pair<const char*, const std::optional<bool>*> pairs[] = {
        {"followRedirects", &settings.follow_redirects},
        {"strictSSL", &settings.strict_ssl},
        {"disableBodyPruning", &settings.disable_body_pruning},
        {"disableCookies", &settings.disable_cookies},
    };
    for (const auto& [key, value] : pairs) {
        if (*value)
            behavior[key] = **value;
        else
            remove(behavior, key);
    }
    if (!behavior.empty())
        item["protocolProfileBehavior"] = std::move(behavior);
    else
        remove(item, "protocolProfileBehavior");
}

} // namespace

void set_postman_description(Json& object, std::string_view text)
{
    if (text.empty()) {
        remove(object, "description");
        return;
    }
    auto found = object.find("description");
    // The kept description may be an object with its text under "content"; only that text is
    // replaced, so its other members stay.
    if (found != object.end() && found->is_object())
        (*found)["content"] = text;
    else
        object["description"] = text;
}

// Gives nothing when no "auth" member is called for: type "none" at collection level, "inherit",
// or a type not handled here. Below the collection "none" has to be written as "noauth", because a
// missing member there stands for inheriting.
std::optional<Json> postman_auth_json(const documents::Auth& auth, bool collection_level)
{
    Json out = Json::object();
    if (auth.type == "none") {
        if (collection_level)
            return std::nullopt;
        out["type"] = "noauth";
        return out;
    }
    if (auth.type == "basic") {
        out["type"] = "basic";
        out["basic"] = Json::array(
            {auth_param_json("password", auth.basic_password), auth_param_json("username", auth.basic_username)});
        return out;
    }
    if (auth.type == "bearer") {
        out["type"] = "bearer";
        out["bearer"] = Json::array({auth_param_json("token", auth.bearer_token)});
        return out;
    }
    if (auth.type == "apikey") {
        out["type"] = "apikey";
        out["apikey"] = Json::array({auth_param_json("value", auth.apikey_value),
            auth_param_json("key", auth.apikey_key), auth_param_json("in", auth.apikey_in)});
        return out;
    }
    // An imported type that is not modelled is written back exactly as it was kept.
    if (auth.type == "unsupported" && auth.postman_raw)
        return *auth.postman_raw;
    return std::nullopt;
}

void postman_request_json(Json& item, std::string_view name, const documents::RequestData& data)
{
    // An item that is no object is replaced, so the member assignments below cannot fail on its
    // type.
    if (!item.is_object())
        item = Json::object();
    item["name"] = name;
    Json request = copy_object_or_empty(json_member(item, "request"));

    if (auto auth = postman_auth_json(data.auth, false))
        request["auth"] = std::move(*auth);
    request["method"] = data.method;

    Json kept_headers = json_member(request, "header") ? *json_member(request, "header") : Json();
    // Kept headers that are no array, such as the single string form, match no row, and the header
    // list is then built from new rows.
    request["header"] = key_value_rows(data.headers, json_member(request, "header") ? &kept_headers : nullptr, "text");

    // body_json reads the kept body out of request, so it has to run before that member is
    // replaced or removed.
    if (auto body = body_json(data.body, request))
        request["body"] = std::move(*body);
    else
        remove(request, "body");

    // The old "url" must still be in place here, as url_json takes the kept query rows, variables
    // and extra members from it.
    Json url = url_json(data, request);
    request["url"] = std::move(url);
    set_postman_description(request, data.description);
    item["request"] = std::move(request);
    // The settings live beside "request" on the item, not inside it.
    apply_settings(item, data.settings);
}

} // namespace lk::exporting
