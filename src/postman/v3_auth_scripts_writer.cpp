/*
 * Writes the auth and scripts of a request document as YAML nodes, using the YAML kept from before
 * for what the document itself cannot hold. Auth kinds with fields of their own are built from
 * those fields, and other kinds from the Postman JSON stored with the auth. Scripts whose code is
 * unchanged are copied from the kept list, and changed ones are built anew. An empty result tells
 * the caller that there is no node to write.
 */
#include "postman/v3_auth_scripts_writer.h"

#include "postman/json_texts.h"
#include "postman/v3_context.h"
#include "yaml/yaml_emitter.h"

namespace lk::postman {

using yaml::yaml_plain;
using yaml::yaml_string;
using yaml::YamlEntry;
using yaml::YamlNode;

// Works through lists and objects by recursion and keeps the order in which the JSON gives their
// members.
YamlNode json_to_yaml(const Json& value)
{
    if (value.is_string())
        return yaml_string(value.get<std::string>());
    if (value.is_array()) {
        YamlNode list = YamlNode::sequence();
        for (const auto& item : value)
            list.items.push_back(json_to_yaml(item));
        return list;
    }
    if (value.is_object()) {
        YamlNode mapping = YamlNode::mapping();
        for (const auto& [key, item] : value.items())
            mapping.entries.push_back(YamlEntry {key, json_to_yaml(item)});
        return mapping;
    }
    // Numbers, booleans and null remain here and go out as plain scalars of their JSON text. The
    // text "true" has already taken the `yaml_string` path above, which keeps it apart from the
    // boolean.
    return yaml_plain(write_json(value));
}

// Keeps the order of the pairs and writes empty values too, so an auth with a blank password still
// lists its "password" key.
YamlNode credential_pairs_yaml(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    YamlNode list = YamlNode::sequence();
    for (const auto& [key, value] : pairs) {
        YamlNode pair = YamlNode::mapping();
        pair.entries.push_back({"key", yaml_string(key)});
        pair.entries.push_back({"value", yaml_string(value)});
        list.items.push_back(std::move(pair));
    }
    return list;
}

namespace {

// None leaves the "credentials" entry out, as for "noauth"; an empty list is still written as an
// entry.
YamlNode typed_auth(std::string type, std::optional<YamlNode> credentials)
{
    YamlNode auth = YamlNode::mapping();
    auth.entries.push_back({"type", yaml_string(std::move(type))});
    if (credentials)
        auth.entries.push_back({"credentials", std::move(*credentials)});
    return auth;
}

// The whole node is copied, with any further members it has. When the kept YAML did not spell out
// "inherit", the result is none and the auth entry is not added.
std::optional<YamlNode> kept_inherit(const YamlNode* kept_root)
{
    const YamlNode* auth = yaml_member(kept_root, "auth");
    if (auth && auth->is_mapping() && yaml_member_text(auth, "type") == "inherit" && auth->find("type"))
        return *auth;
    return std::nullopt;
}

// Rebuilds the credentials from the raw Postman object, where they sit under the type's name:
// {"type": "digest", "digest": [...]}. Just key and value are taken from each element, and a
// member that is no list gives an empty list.
std::optional<YamlNode> kept_kind_auth(const documents::Auth& auth)
{
    if (!auth.postman_raw)
        return std::nullopt;
    const Json& raw = *auth.postman_raw;
    auto type = text_member(&raw, "type");
    // The type inside the raw object comes first; the one stored beside it is the fallback, and
    // without either there is nothing to write.
    if (!type)
        type = auth.postman_type;
    if (!type)
        return std::nullopt;
    YamlNode list = YamlNode::sequence();
    const Json* params = member(&raw, *type);
    if (params && params->is_array()) {
        for (const auto& element : *params) {
            const Json* value = member(&element, "value");
            YamlNode pair = YamlNode::mapping();
            pair.entries.push_back({"key", yaml_string(json_text(member(&element, "key")))});
            // A pair without a value gets the same plain null as a pair whose JSON value is null.
            pair.entries.push_back({"value", value ? json_to_yaml(*value) : yaml_plain("null")});
            list.items.push_back(std::move(pair));
        }
    }
    return typed_auth(*type, std::move(list));
}

} // namespace

std::optional<YamlNode> v3_auth_yaml(const documents::Auth& auth, const YamlNode* kept_root)
{
    if (auth.type == "none")
        return typed_auth("noauth", std::nullopt);
    if (auth.type == "basic")
        return typed_auth(
            "basic", credential_pairs_yaml({{"username", auth.basic_username}, {"password", auth.basic_password}}));
    if (auth.type == "bearer")
        return typed_auth("bearer", credential_pairs_yaml({{"token", auth.bearer_token}}));
    if (auth.type == "apikey")
        return typed_auth("apikey",
            credential_pairs_yaml({{"key", auth.apikey_key}, {"value", auth.apikey_value}, {"in", auth.apikey_in}}));
    if (auth.type == "inherit")
        return kept_inherit(kept_root);
    // Reached by every type not handled above, so a new kind with fields of its own needs its
    // branch before this line.
    return kept_kind_auth(auth);
}

namespace {

// Finds the kept script for a slot by its type, with or without "http:", and by exactly equal
// code. One changed character means no match. The pointer leads into `kept`, and the first match
// wins.
const YamlNode* kept_slot(const YamlNode* kept, std::string_view slot, const std::string& code)
{
    if (!kept || !kept->is_sequence())
        return nullptr;
    for (const auto& element : kept->items) {
        if (!element.is_mapping() || !element.find("type"))
            continue;
        std::string type = yaml_member_text(&element, "type");
        bool same_slot = type == slot || type == "http:" + std::string(slot);
        if (same_slot && element.find("code") && yaml_member_text(&element, "code") == code)
            return &element;
    }
    return nullptr;
}

} // namespace

std::optional<YamlNode> v3_scripts_yaml(const documents::Scripts& scripts, ScriptPrefix prefix, const YamlNode* kept)
{
    YamlNode list = YamlNode::sequence();
    std::string type_prefix = prefix == ScriptPrefix::Http ? "http:" : "";
    // Fixes the order of the output: the script before the request comes first, whatever the order
    // in the kept list. The code is held by pointer, so the texts are not copied for the loop.
    for (auto [slot, code] : {std::pair<std::string_view, const std::string*> {"beforeRequest", &scripts.prerequest},
             {"afterResponse", &scripts.test}}) {
        if (code->empty())
            continue;
        // Copying the kept node preserves members the document has no field for, and also its own
        // spelling of the type, whatever `prefix` asks for.
        if (const YamlNode* found = kept_slot(kept, slot, *code)) {
            list.items.push_back(*found);
            continue;
        }
        YamlNode script = YamlNode::mapping();
        script.entries.push_back({"type", yaml_string(type_prefix + std::string(slot))});
        script.entries.push_back({"code", yaml_string(*code)});
        script.entries.push_back({"language", yaml_string("text/javascript")});
        list.items.push_back(std::move(script));
    }
    if (kept && kept->is_sequence()) {
        for (const auto& element : kept->items) {
            if (!element.is_mapping() || !element.find("type"))
                continue;
            std::string type = yaml_member_text(&element, "type");
            // Scripts of other request kinds, such as "x:beforeRequest", are carried over after
            // the two slots. Types without a colon or with "http:" are left out, because the
            // document's slots speak for them: a script emptied there must not come back from the
            // kept list.
            if (type.find(':') != std::string::npos && !type.starts_with("http:"))
                list.items.push_back(element);
        }
    }
    // None instead of an empty list, so the caller can leave the scripts entry out.
    if (list.items.empty())
        return std::nullopt;
    return list;
}

} // namespace lk::postman
