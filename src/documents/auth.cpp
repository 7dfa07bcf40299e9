/*
 * Maps the authorization and script records to and from JSON. One field table per record pairs
 * members with their keys, and the codecs at the end use it for both directions. The write, parse
 * and read functions are thin entries to those codecs, so a new member needs a table row to be
 * stored.
 */
#include "documents/auth.h"

#include <array>

namespace lk::documents {

bool Auth::operator==(const Auth& other) const
{
    // A missing value becomes nullopt and a stored JSON null becomes its text, so the two compare
    // as different.
    auto raw_text = [](const std::optional<Json>& raw) { return raw ? std::optional(write_json(*raw)) : std::nullopt; };
    return type == other.type && bearer_token == other.bearer_token && basic_username == other.basic_username &&
        basic_password == other.basic_password && apikey_key == other.apikey_key &&
        apikey_value == other.apikey_value && apikey_in == other.apikey_in && postman_type == other.postman_type &&
        raw_text(postman_raw) == raw_text(other.postman_raw);
}

Auth new_auth(std::string_view type)
{
    Auth auth;
    // Only the type changes; the other members keep their initialisers, such as "header" for
    // apikey_in.
    auth.type = std::string(type);
    return auth;
}

namespace {

constexpr std::array auth_fields {
    json_field<&Auth::type>("type"),
    json_field<&Auth::bearer_token>("bearerToken"),
    json_field<&Auth::basic_username>("basicUsername"),
    json_field<&Auth::basic_password>("basicPassword"),
    json_field<&Auth::apikey_key>("apikeyKey"),
    json_field<&Auth::apikey_value>("apikeyValue"),
    json_field<&Auth::apikey_in>("apikeyIn"),
    json_field<&Auth::postman_type>("postmanType", JsonOmit::WhenEmpty),
    json_field<&Auth::postman_raw>("postmanRaw", JsonOmit::WhenEmpty),
};

constexpr std::array scripts_fields {
    json_field<&Scripts::prerequest>("prerequest"),
    json_field<&Scripts::test>("test"),
};

} // namespace

void write_auth(const Auth& auth, std::string& out) { append_json_text(out, auth); }

void write_scripts(const Scripts& scripts, std::string& out) { append_json_text(out, scripts); }

// Text input reports a JsonError, while the already parsed values below report a ValueError.
Result<Auth, JsonError> parse_auth(std::string_view text) { return read_json_text<Auth>(text); }
Result<Scripts, JsonError> parse_scripts(std::string_view text) { return read_json_text<Scripts>(text); }
Result<Auth, ValueError> read_auth(const Json& value) { return read_json_value<Auth>(value); }
Result<Scripts, ValueError> read_scripts(const Json& value) { return read_json_value<Scripts>(value); }

} // namespace lk::documents

namespace lk {

// Placed in namespace lk, where the codec is declared, and in this source file, where the unnamed
// namespace's tables can be seen.
LK_JSON_RECORD_CODEC(documents::Auth, "struct Auth", documents::auth_fields)

LK_JSON_RECORD_CODEC(documents::Scripts, "struct Scripts", documents::scripts_fields)

} // namespace lk
