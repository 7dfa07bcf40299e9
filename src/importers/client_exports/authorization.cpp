/*
 * Maps the auth settings of Insomnia and Hoppscotch exports to Postman auth objects. Basic, bearer
 * and API key auths are rebuilt field by field with their templates rewritten, while other kinds
 * are kept whole under a Postman name. Bearer auths with a prefix of their own are also turned
 * into a plain authorization value that passes from folder to folder.
 */
#include "importers/client_exports/authorization.h"

#include "importers/client_exports/key_values.h"
#include "importers/client_exports/templates.h"
#include "postman/json_texts.h"
#include "support/ascii_text.h"

namespace lk::importers::client_exports {

namespace {

// A missing or non-boolean flag matches neither value, so the text "true" does not turn an auth
// off.
bool is_boolean(const Json* value, bool expected)
{
    return value && value->is_boolean() && value->get<bool>() == expected;
}

std::string rewritten(ExportKind kind, const Json& auth, const char* key)
{
    return rewrite_template(kind, postman::json_text(member(auth, key)));
}

std::string placement(const Json& auth)
{
    const auto* add_to = string_member(auth, "addTo");
    if (add_to && (*add_to == "query" || *add_to == "QUERY" || *add_to == "QUERY_PARAMS"))
        return "query";
    return "header";
}

// A kind without a different Postman name here passes through unchanged.
std::string kept_name(const std::string& kind_text)
{
    if (kind_text == "iam" || kind_text == "aws-signature")
        return "awsv4";
    if (kind_text == "jwt-bearer")
        return "jwt";
    if (kind_text == "oauth-2")
        return "oauth2";
    return kind_text;
}

// Basic, bearer and API key auths in their Postman form.
std::optional<Json> credentials_of(ExportKind kind, const Json& auth, const std::string& kind_text)
{
    if (kind_text == "basic")
        return Json {{"type", "basic"},
            {"basic",
                Json {
                    {"username", rewritten(kind, auth, "username")}, {"password", rewritten(kind, auth, "password")}}}};
    if (kind_text == "bearer")
        return Json {{"type", "bearer"}, {"bearer", Json {{"token", rewritten(kind, auth, "token")}}}};
    if (kind_text == "apikey" || kind_text == "api-key")
        return Json {{"type", "apikey"},
            {"apikey",
                Json {{"key", rewritten(kind, auth, "key")}, {"value", rewritten(kind, auth, "value")},
                    {"in", placement(auth)}}}};
    return std::nullopt;
}

} // namespace

// None means this level says nothing of its own, as with a missing auth or "inherit"; "noauth" is
// an explicit choice of no auth. Callers have to keep the two apart.
std::optional<Json> auth_to_postman(ExportKind kind, const Json& source)
{
    const bool hoppscotch = is_hoppscotch(kind);
    const Json* auth = member(source, hoppscotch ? "auth" : "authentication");
    if (!auth || !auth->is_object())
        return std::nullopt;
    const auto* kind_text = string_member(*auth, hoppscotch ? "authType" : "type");
    if (!kind_text || kind_text->empty() || *kind_text == "inherit")
        return std::nullopt;
    const bool turned_off = is_boolean(member(*auth, "disabled"), true) ||
        (hoppscotch && is_boolean(member(*auth, "authActive"), false));
    if (*kind_text == "none")
        return Json {{"type", "noauth"}};
    if (auto credentials = credentials_of(kind, *auth, *kind_text)) {
        // A turned-off auth sends nothing but keeps its values for when it is turned on again.
        if (turned_off)
            (*credentials)["type"] = "noauth";
        return credentials;
    }
    // Unlike the credentials above, the other kinds do not keep their values when turned off.
    if (turned_off)
        return Json {{"type", "noauth"}};
    auto name = kept_name(*kind_text);
    Json kept = Json::object();
    kept["type"] = name;
    // Copied as it stands, without template rewriting, under the key that "type" names:
    // "aws-signature" is stored under "awsv4".
    kept[name] = *auth;
    return kept;
}

std::optional<std::string> inherited_authorization_value(
    ExportKind kind, const Json& folder, const std::optional<std::string>& inherited)
{
    const Json* authentication = member(folder, "authentication");
    if (!authentication)
        return inherited;
    // Has to come before the general check, which also accepts bearer auths and would end in none.
    // Prefix "Token" with token "abc" gives "Token abc".
    if (auto prefix = bearer_prefix(*authentication); prefix && !iequals_ascii(*prefix, "bearer")) {
        const auto* token = string_member(*authentication, "token");
        return *prefix + " " + rewrite_template(kind, token ? *token : std::string());
    }
    // An auth of the folder's own, "noauth" included, ends the inherited value; only a folder that
    // defines none passes it on.
    if (auth_to_postman(kind, folder))
        return std::nullopt;
    return inherited;
}

} // namespace lk::importers::client_exports
