#include "documents/auth.h"

#include <array>

namespace lk::documents {

bool Auth::operator==(const Auth& other) const
{
    auto raw_text = [](const std::optional<Json>& raw) { return raw ? std::optional(write_json(*raw)) : std::nullopt; };
    return type == other.type && bearer_token == other.bearer_token && basic_username == other.basic_username &&
           basic_password == other.basic_password && apikey_key == other.apikey_key &&
           apikey_value == other.apikey_value && apikey_in == other.apikey_in && postman_type == other.postman_type &&
           raw_text(postman_raw) == raw_text(other.postman_raw);
}

Auth new_auth(std::string_view type)
{
    Auth auth;
    auth.type = std::string(type);
    return auth;
}

namespace {

void member(std::string& out, std::string_view key, std::string_view text, bool first = false)
{
    if (!first)
        out += ',';
    append_json_string(out, key);
    out += ':';
    append_json_string(out, text);
}

constexpr std::array auth_fields {
    json_field<&Auth::type>("type"),
    json_field<&Auth::bearer_token>("bearerToken"),
    json_field<&Auth::basic_username>("basicUsername"),
    json_field<&Auth::basic_password>("basicPassword"),
    json_field<&Auth::apikey_key>("apikeyKey"),
    json_field<&Auth::apikey_value>("apikeyValue"),
    json_field<&Auth::apikey_in>("apikeyIn"),
    json_field<&Auth::postman_type>("postmanType"),
    json_field<&Auth::postman_raw>("postmanRaw"),
};

constexpr std::array scripts_fields {
    json_field<&Scripts::prerequest>("prerequest"),
    json_field<&Scripts::test>("test"),
};

} // namespace

void serialize_auth(const Auth& auth, std::string& out)
{
    out += '{';
    member(out, "type", auth.type, true);
    member(out, "bearerToken", auth.bearer_token);
    member(out, "basicUsername", auth.basic_username);
    member(out, "basicPassword", auth.basic_password);
    member(out, "apikeyKey", auth.apikey_key);
    member(out, "apikeyValue", auth.apikey_value);
    member(out, "apikeyIn", auth.apikey_in);
    if (auth.postman_type)
        member(out, "postmanType", *auth.postman_type);
    if (auth.postman_raw) {
        out += ",\"postmanRaw\":";
        append_json(out, *auth.postman_raw);
    }
    out += '}';
}

void serialize_scripts(const Scripts& scripts, std::string& out)
{
    out += '{';
    member(out, "prerequest", scripts.prerequest, true);
    member(out, "test", scripts.test);
    out += '}';
}

Result<Auth, JsonError> parse_auth(std::string_view text) { return read_json_text<Auth>(text); }
Result<Scripts, JsonError> parse_scripts(std::string_view text) { return read_json_text<Scripts>(text); }
Result<Auth, ValueError> read_auth(const Json& value) { return read_json_value<Auth>(value); }
Result<Scripts, ValueError> read_scripts(const Json& value) { return read_json_value<Scripts>(value); }

} // namespace lk::documents

namespace lk {

Result<documents::Auth, JsonError> JsonRead<documents::Auth>::read(JsonSource& source)
{
    return read_json_record(source, "struct Auth", documents::auth_fields);
}

Result<documents::Scripts, JsonError> JsonRead<documents::Scripts>::read(JsonSource& source)
{
    return read_json_record(source, "struct Scripts", documents::scripts_fields);
}

} // namespace lk
