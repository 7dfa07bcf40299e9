/*
 * Turns an OpenAPI security requirement list into one Postman authorization object.
 * security_to_auth picks a requirement, looks its first scheme up under the document's components,
 * and hands HTTP and API key schemes to their own functions. Credentials are written as variable
 * references obtained from the context. A scheme that cannot be expressed goes through `noted`,
 * which records its label in the context and yields no value.
 */
#include "importers/openapi/security_auth.h"

#include <string>

#include "importers/openapi/json_access.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

// The "type" here is the kind of the entry's value, not the kind of authorization.
Json auth_entry(std::string key, std::string value)
{
    return Json {{"key", std::move(key)}, {"value", std::move(value)}, {"type", "string"}};
}

// Returns none so that a caller can add the note and leave in one statement.
std::optional<Json> noted(OpenApiContext& context, std::string label)
{
    context.add_note({.kind = NoteKind::UnappliedAuth, .text = std::move(label)});
    return std::nullopt;
}

std::optional<Json> http_auth(OpenApiContext& context, const Json& scheme)
{
    const std::string* scheme_name = text_member(scheme, "scheme");
    if (!scheme_name)
        return noted(context, "http");
    // HTTP scheme names are case-insensitive, so "Bearer" and "bearer" are the same. The note for
    // an unsupported one carries the lowered name: "Digest" is noted as "digest".
    std::string lower = ascii_lower(*scheme_name);
    if (lower == "bearer")
        return Json {{"type", "bearer"},
            {"bearer", Json::array({auth_entry("token", variable_reference(context, "bearerToken"))})}};
    if (lower == "basic") {
        Json username = auth_entry("username", variable_reference(context, "basicUsername"));
        Json password = auth_entry("password", variable_reference(context, "basicPassword"));
        return Json {{"type", "basic"}, {"basic", Json::array({std::move(username), std::move(password)})}};
    }
    return noted(context, lower);
}

// An API key is sent in a header or the query. A cookie is not applied, and a
// scheme that says nowhere, or somewhere unknown, is named for what it is.
std::optional<Json> api_key_auth(OpenApiContext& context, const Json& scheme)
{
    const Json* in = member(scheme, "in");
    if (!in || !in->is_string())
        return noted(context, "API key without a location");
    const std::string& place = in->get_ref<const std::string&>();
    if (place == "cookie")
        return noted(context, "API key in a cookie");
    if (place != "header" && place != "query")
        return noted(context, "API key in \"" + place + "\"");
    const std::string* name = text_member(scheme, "name");
    // The header or parameter name is written literally; the secret itself is a variable
    // reference.
    Json key = auth_entry("key", name ? *name : std::string("X-API-Key"));
    Json value = auth_entry("value", variable_reference(context, "apiKey"));
    return Json {
        {"type", "apikey"}, {"apikey", Json::array({std::move(key), std::move(value), auth_entry("in", place)})}};
}

// An empty requirement object means in OpenAPI that anonymous access is allowed, so [{}, {"key":
// []}] gives the second element.
const Json* first_requirement(const Json& requirements)
{
    for (const auto& requirement : requirements)
        if (requirement.is_object() && !requirement.empty())
            return &requirement;
    return nullptr;
}

} // namespace

std::optional<Json> security_to_auth(OpenApiContext& context, const Json& requirements)
{
    if (!requirements.is_array())
        return std::nullopt;
    // An empty list switches security off explicitly, which differs from none, the result for a
    // list such as [{}].
    if (requirements.empty())
        return Json {{"type", "noauth"}};
    const Json* requirement = first_requirement(requirements);
    if (!requirement)
        return std::nullopt;
    // The requirement is known not to be empty, so begin() is valid. Further schemes in the same
    // requirement are not looked at.
    const std::string& name = requirement->begin().key();
    const Json* schemes = context.at_pointer("/components/securitySchemes");
    const Json* listed = schemes ? member(*schemes, name) : nullptr;
    const Json* scheme = listed ? resolve_reference(context, *listed) : nullptr;
    if (!scheme || !scheme->is_object())
        return noted(context, name);
    const std::string* type = text_member(*scheme, "type");
    if (!type || type->empty())
        return noted(context, name);
    if (*type == "http")
        return http_auth(context, *scheme);
    if (*type == "apiKey")
        return api_key_auth(context, *scheme);
    // These carry no credentials: the list stays empty and no note is added.
    if (*type == "oauth2" || *type == "openIdConnect")
        return Json {{"type", "oauth2"}, {"oauth2", Json::array()}};
    return noted(context, *type);
}

} // namespace lk::openapi
