/*
 * Converts the auth settings and event scripts of a Postman collection into the program's own Auth
 * and Scripts. Auth is chosen by its "type" text, and the values are read from the member of the
 * same name through auth_param, which hides the two layouts Postman uses. Scripts are gathered by
 * event name and then searched for modules that are not on the allowed list. What cannot be
 * carried over fully is reported through the shared ConversionNotes, and the conversion goes on.
 */
#include "postman/auth_scripts.h"

#include <utility>

#include "export/script_events.h"
#include "postman/conversion_messages.h"
#include "postman/json_texts.h"
#include "support/utf8.h"

namespace lk::postman {

using documents::Auth;
using documents::new_auth;
using documents::Scripts;

namespace {

// An unlisted type is its own label. The result may therefore point into the argument and must not
// outlive it.
std::string_view auth_kind_label(std::string_view type)
{
    static constexpr std::pair<std::string_view, std::string_view> labels[] = {
        {"oauth2", "OAuth 2.0"},
        {"oauth1", "OAuth 1.0"},
        {"digest", "Digest"},
        {"awsv4", "AWS Signature"},
        {"jwt", "JWT Bearer"},
        {"edgegrid", "Akamai EdgeGrid"},
        {"hawk", "Hawk"},
        {"ntlm", "NTLM"},
        {"asap", "ASAP (Atlassian)"},
    };
    for (const auto& [name, label] : labels) {
        if (name == type)
            return label;
    }
    return type;
}

Auth unsupported_auth(ConversionNotes& notes, const Json& auth, const std::string& type, const Place& place)
{
    // For the type "hawk" the English text becomes "Auth: Hawk".
    std::string feature = fill_placeholders(
        messages::auth_feature.in(notes.language()), {{"kind", auth_kind_label(type)}});
    notes.note_unsupported(std::move(feature), 1, messages::auth_kept_note, place);
    Auth result = new_auth("unsupported");
    // The type and the complete auth object are both stored, so no setting is lost although the
    // auth is not used.
    result.postman_type = type;
    result.postman_raw = auth;
    return result;
}

// No auth, keeping the values of the kinds written beside it (an auth that was turned off).
Auth turned_off_auth(const Json* auth)
{
    Auth result = new_auth("none");
    if (const Json* bearer = member(auth, "bearer"))
        result.bearer_token = auth_param(bearer, "token");
    if (const Json* basic = member(auth, "basic")) {
        result.basic_username = auth_param(basic, "username");
        result.basic_password = auth_param(basic, "password");
    }
    if (const Json* apikey = member(auth, "apikey")) {
        result.apikey_key = auth_param(apikey, "key");
        result.apikey_value = auth_param(apikey, "value");
        result.apikey_in = auth_param(apikey, "in") == "query" ? "query" : "header";
    }
    return result;
}

} // namespace

// Both [{"key": "token", "value": "abc"}] and {"token": "abc"} lead to "abc" for the name "token".
// In a list the first matching entry wins, and a name that is not there gives an empty string.
// Null params are passed on to member, so callers need not check for an auth kind without values.
std::string auth_param(const Json* params, std::string_view name)
{
    if (params && params->is_array()) {
        for (const auto& element : *params) {
            if (text_member(&element, "key") == name)
                return json_text(member(&element, "value"));
        }
        return "";
    }
    return json_text(member(params, name));
}

Auth auth_from_postman(ConversionNotes& notes, const Json* auth, AuthOwner owner, const Place& place)
{
    auto type = text_member(auth, "type");
    // A missing type and an empty one are treated alike. A collection has nothing above it to
    // inherit from, so it gets "none".
    if (!type || type->empty())
        return new_auth(owner == AuthOwner::Collection ? "none" : "inherit");
    // The values sit under a key named after the type: with "type": "basic" they are in the member
    // "basic".
    const Json* params = member(auth, *type);
    if (*type == "noauth")
        return turned_off_auth(auth);
    if (*type == "bearer") {
        Auth result = new_auth("bearer");
        result.bearer_token = auth_param(params, "token");
        return result;
    }
    if (*type == "basic") {
        Auth result = new_auth("basic");
        result.basic_username = auth_param(params, "username");
        result.basic_password = auth_param(params, "password");
        return result;
    }
    if (*type == "apikey") {
        Auth result = new_auth("apikey");
        result.apikey_key = auth_param(params, "key");
        result.apikey_value = auth_param(params, "value");
        // Anything but "query", a missing value included, means the key goes into a header.
        result.apikey_in = auth_param(params, "in") == "query" ? "query" : "header";
        return result;
    }
    // Dereferencing auth is sound here, because a type was read from it above.
    return unsupported_auth(notes, *auth, *type, place);
}

namespace {

// The line break goes only between pieces, so "a" and "b" give "a\nb". It also keeps a line
// comment at the end of one piece from swallowing the start of the next.
void append_code(std::string& script, const std::string& code)
{
    if (!script.empty())
        script += '\n';
    script += code;
}

// The search resumes at the same position, since the erased text has been replaced by what
// followed it. The pattern must not be empty, or the loop would not end.
void erase_all(std::string& text, const std::string& pattern)
{
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at))
        text.erase(at, pattern.size());
}

// Erases the accepted calls from its own copy of the script and looks whether any require call is
// left. From "require('lodash'); require('fs')" the second one remains, so the answer is true.
// This is a text match, not a parse: only the exact spellings built here are erased.
bool requires_other_modules(std::string script)
{
    for (std::string_view module : allowed_script_modules) {
        for (char quote : {'\'', '"', '`'}) {
            for (std::string_view prefix : {"require(", "require ("}) {
                std::string call = std::string(prefix) + quote + std::string(module) + quote + ")";
                erase_all(script, call);
            }
        }
    }
    return script.find("require(") != std::string::npos || script.find("require (") != std::string::npos;
}

} // namespace

Scripts scripts_from_postman_events(ConversionNotes& notes, const Json* events, const Place& place)
{
    Scripts scripts;
    if (!events || !events->is_array())
        return scripts;
    for (const auto& event : *events) {
        std::string listen = text_member(&event, "listen").value_or("");
        auto code = exporting::event_code(event);
        // Trimming serves only to detect blank code; what gets appended is the code as written.
        if (!code || trim_unicode_space(*code).empty())
            continue;
        // Events with the same name are joined in list order, and those with other names are
        // dropped.
        if (listen == "test")
            append_code(scripts.test, *code);
        else if (listen == "prerequest")
            append_code(scripts.prerequest, *code);
    }
    // The check runs on the joined scripts, so each yields at most one note however many modules
    // it asks for.
    for (const std::string* script : {&scripts.prerequest, &scripts.test}) {
        if (!requires_other_modules(*script))
            continue;
        std::string feature = fill_placeholders(
            messages::scripts_feature.in(notes.language()), {{"name", "require()"}});
        notes.note_unsupported(std::move(feature), 1, messages::scripts_require_note, place);
    }
    return scripts;
}

} // namespace lk::postman
