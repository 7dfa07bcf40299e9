/*
 * Turns the auth, scripts and variables nodes of a YAML definition into JSON objects in the shape
 * of Postman's collections. Auth is settled in steps: pick one entry, read its type, then convert
 * the credentials in the way that type asks for. Scripts become events and variables become
 * objects, one element at a time, with unusable elements skipped. What the result cannot express
 * is noted on the shared read context at the given place, and the reading goes on.
 */
#include "postman/v3_auth_scripts.h"

#include "yaml/yaml_json.h"

namespace lk::postman {

using yaml::yaml_bool;
using yaml::yaml_text;
using yaml::YamlNode;

namespace {

bool member_true(const YamlNode& node, std::string_view key)
{
    const YamlNode* value = yaml_member(&node, key);
    return value && yaml_bool(*value) == true;
}

// A single value is used as it is, and of a list the first element is taken. The note is added
// when that loses something: with two or more elements, or with one that has a non-empty "rules"
// list. Null means that there is nothing to choose.
const YamlNode* chosen_auth(V3ReadContext& context, const YamlNode& node, const Place& place)
{
    if (!node.is_sequence())
        return &node;
    if (node.items.empty())
        return nullptr;
    const YamlNode* rules = yaml_member(&node.items[0], "rules");
    bool one_with_rules = node.items.size() == 1 && rules && rules->is_sequence() && !rules->items.empty();
    if (node.items.size() >= 2 || one_with_rules)
        add_v3_note(context, place, V3Note {.kind = V3NoteKind::AuthByRules});
    return node.items[0].is_mapping() ? &node.items[0] : nullptr;
}

Json credential(std::string key, const YamlNode& value, bool as_text)
{
    Json converted = v3_credential_value(value, as_text);
    // Asked before `converted` is moved into the result, where its kind decides between "string"
    // and "any".
    bool text = converted.is_string();
    return {{"key", std::move(key)}, {"value", std::move(converted)}, {"type", text ? "string" : "any"}};
}

Json credentials(V3ReadContext& context, const YamlNode* node, bool as_text, const Place& place)
{
    Json list = Json::array();
    if (!node || node->is_scalar())
        return list;
    // Stands in for a missing "value", so that such a credential is converted as an empty scalar
    // and keeps its place in the list. One shared node serves all calls and is only read.
    static const YamlNode empty = YamlNode::scalar("");
    if (node->is_sequence()) {
        for (const auto& element : node->items) {
            const YamlNode* value = yaml_member(&element, "value");
            list.push_back(credential(yaml_member_text(&element, "key"), value ? *value : empty, as_text));
        }
        return list;
    }
    // The credentials came as a map of names to values. They convert to the same list, in the
    // order of the entries, and the different shape is noted.
    add_v3_note(context, place, V3Note {.kind = V3NoteKind::MapForList, .field = "credentials"});
    for (const auto& entry : node->entries)
        list.push_back(credential(entry.key, entry.value, as_text));
    return list;
}

} // namespace

Json v3_credential_value(const YamlNode& node, bool as_text)
{
    if (!as_text)
        return yaml::yaml_to_json(node);
    // A node without a text of its own falls through and is written as JSON text, so with
    // `as_text` the result is a text in either case.
    if (auto text = yaml_text(node))
        return *text;
    return write_json(yaml::yaml_to_json(node));
}

Json v3_auth_to_postman(V3ReadContext& context, const YamlNode* node, const Place& place)
{
    if (!node || node->is_scalar())
        return nullptr;
    const YamlNode* auth = chosen_auth(context, *node, place);
    if (!auth)
        return nullptr;
    std::string type = yaml_member_text(auth, "type");
    // Null stands for "nothing said here" and covers a missing type as well as "inherit". "noauth"
    // below is a choice of its own and gets an object.
    if (type.empty() || type == "inherit")
        return nullptr;
    if (type == "noauth")
        return {{"type", "noauth"}};
    // For these three kinds every credential value becomes a text and so gets the type "string";
    // the other kinds keep the JSON type of their values.
    bool as_text = type == "basic" || type == "bearer" || type == "apikey";
    Json object = {{"type", type}};
    // Postman puts the credentials under a key named after the type: {"type": "bearer", "bearer":
    // [...]}.
    object[type] = credentials(context, yaml_member(auth, "credentials"), as_text, place);
    return object;
}

namespace {

// Splits at line feeds and keeps empty pieces, so joining with line feeds gives the code back:
// "a\nb\n" becomes "a", "b" and "". Empty code gives one empty line.
Json script_lines(const std::string& code)
{
    Json lines = Json::array();
    std::size_t start = 0;
    while (true) {
        auto end = code.find('\n', start);
        lines.push_back(code.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// The "http:" prefix is optional, so "http:afterResponse" and "afterResponse" both give "test".
// With another prefix, as in "x:afterResponse", the name matches neither slot and gives none.
std::optional<std::string> listen_name(std::string_view type)
{
    if (type.starts_with("http:"))
        type.remove_prefix(5);
    if (type == "beforeRequest")
        return "prerequest";
    if (type == "afterResponse")
        return "test";
    return std::nullopt;
}

} // namespace

Json v3_scripts_to_events(V3ReadContext& context, const YamlNode* node, ScriptOwner owner, const Place& place)
{
    Json events = Json::array();
    if (!node || !node->is_sequence())
        return events;
    for (const auto& element : node->items) {
        const YamlNode* type_node = yaml_member(&element, "type");
        auto type = type_node ? yaml_text(*type_node) : std::nullopt;
        if (!type)
            continue;
        auto listen = listen_name(*type);
        if (!listen) {
            auto colon = type->find(':');
            // Noted for definitions alone, with the part before the colon as detail:
            // "x:beforeRequest" gives "x". In either case the script produces no event.
            if (owner == ScriptOwner::Definition && colon != std::string::npos)
                add_v3_note(context, place,
                    V3Note {.kind = V3NoteKind::ScriptsOfOtherRequests, .detail = type->substr(0, colon)});
            continue;
        }
        // The linked requests are only noted; the script's own code still becomes an event below.
        const YamlNode* requests = yaml_member(&element, "requests");
        if (requests && requests->is_mapping() && !requests->entries.empty())
            add_v3_note(context, place, V3Note {.kind = V3NoteKind::RunRequestScript});
        Json script = {{"type", "text/javascript"}, {"exec", script_lines(yaml_member_text(&element, "code"))}};
        const YamlNode* packages = yaml_member(&element, "packages");
        // Copied only when there is something in it, so a plain script has no "packages" member.
        if (packages && packages->is_mapping() && !packages->entries.empty())
            script["packages"] = yaml::yaml_to_json(*packages);
        events.push_back({{"listen", *listen}, {"script", std::move(script)}});
    }
    return events;
}

// Key and value are written for every mapping; type, description and disabled appear only when
// they are set. Elements that are no mappings are skipped.
Json v3_variables_to_postman(V3ReadContext& context, const YamlNode& sequence, const Place& place)
{
    Json variables = Json::array();
    for (const auto& element : sequence.items) {
        if (!element.is_mapping())
            continue;
        Json variable = {{"key", yaml_member_text(&element, "key")}, {"value", yaml_member_text(&element, "value")}};
        bool secret = member_true(element, "secret");
        if (secret)
            variable["type"] = "secret";
        if (auto description = yaml_member_text(&element, "description"); !description.empty())
            variable["description"] = description;
        if (member_true(element, "disabled"))
            variable["disabled"] = true;
        // A secret with a "source" is noted with its provider, and the variable is still added
        // with whatever "value" the element holds.
        if (secret && element.find("source"))
            add_v3_note(context, place,
                V3Note {
                    .kind = V3NoteKind::VaultSecret, .detail = yaml_member_text(element.find("source"), "provider")});
        variables.push_back(std::move(variable));
    }
    return variables;
}

} // namespace lk::postman
