/*
 * Turns the variables of Insomnia and Hoppscotch exports into Postman-style value entries and
 * builds the Insomnia environment documents. Insomnia values come from table rows or from nested
 * data flattened to dotted keys, have their templates rewritten, and are then laid over the base
 * values. EnvironmentValues does the laying over, for both flattening and merging: the later value
 * wins but the first position stays. Hoppscotch lists are converted entry by entry, with no
 * merging of repeated keys.
 */
#include "importers/client_exports/environment_values.h"

#include "importers/client_exports/template_tags.h"
#include "importers/client_exports/templates.h"
#include "postman/json_texts.h"

namespace lk::importers::client_exports {

namespace {

bool is_listed(const std::vector<Json>& names, std::string_view name)
{
    // Entries that are not texts are skipped, since get_ref on another type would throw.
    for (const auto& listed : names)
        if (listed.is_string() && listed.get_ref<const std::string&>() == name)
            return true;
    return false;
}

Json variable(std::string key, std::string value, bool secret)
{
    return Json {{"key", std::move(key)}, {"value", std::move(value)}, {"enabled", true},
        {"type", secret ? "secret" : "default"}};
}

Json table_row(ExportKind kind, const Json& row)
{
    const auto* name = string_member(row, "name");
    const Json* enabled_member = member(row, "enabled");
    // A row counts as enabled unless it holds a real boolean false; a text "false" or a null
    // leaves it on.
    bool enabled = enabled_member && enabled_member->is_boolean() ? enabled_member->get<bool>() : true;
    const Json* confidential = member(row, "isConfidential");
    const auto* type = string_member(row, "type");
    // Either mark is enough to make the row secret: `isConfidential` true or the type "secret".
    bool secret = (confidential && confidential->is_boolean() && confidential->get<bool>()) ||
        (type && *type == "secret");
    // The state is written both ways, as `enabled` and as its opposite `disabled`, and the two
    // must stay in step.
    return Json {{"key", name ? *name : std::string()},
        {"value", rewrite_template(kind, postman::json_text(member(row, "value")))}, {"enabled", enabled},
        {"disabled", !enabled}, {"type", secret ? "secret" : "default"}};
}

std::vector<Json> to_list(const Json& array)
{
    return array.is_array() ? std::vector<Json>(array.begin(), array.end()) : std::vector<Json>();
}

} // namespace

void EnvironmentValues::insert(std::string key, Json value)
{
    // m_values.size() is the index the value gets if the key is new, so the two containers must
    // grow together. take() moves the list out but leaves m_places filled, so it has to be the
    // last call on the object.
    auto [place, added] = m_places.try_emplace(key, m_values.size());
    if (added)
        m_values.push_back(std::move(value));
    else
        m_values[place->second] = std::move(value);
}

void flatten_environment_data(ExportKind kind, const Json& data, const std::string& prefix,
    const std::vector<Json>& secret_names, EnvironmentValues& values)
{
    for (const auto& [name, value] : data.items()) {
        auto full_key = prefix + name;
        // Listed names mark a member secret at any depth; listed full keys only there.
        bool secret = is_listed(secret_names, name) || is_listed(secret_names, full_key);
        // The object's own value goes in before its members, so {"a": {"b": 1}} gives "a" and then
        // "a.b". A member literally named "a.b" shares the slot of that nested one, and whichever
        // is visited later sets the value.
        values.insert(full_key, variable(full_key, rewrite_template(kind, postman::json_text(value)), secret));
        // Members of a secret object would become variables of their own, of type "default" unless
        // listed themselves, and so show what the secret holds. Arrays are not opened either; they
        // stay one value.
        if (value.is_object() && !secret)
            flatten_environment_data(kind, value, full_key + ".", secret_names, values);
    }
}

std::vector<Json> insomnia_environment_variables(ExportKind kind, const Json& environment)
{
    std::vector<Json> variables;
    // Rows win over `data` as soon as there is one; an empty list falls through to `data`.
    // Repeated keys are kept here and collapse later in merge_variable_lists.
    if (const Json* rows = member(environment, "kvPairData"); rows && rows->is_array() && !rows->empty()) {
        for (const auto& row : *rows)
            variables.push_back(table_row(kind, row));
        return variables;
    }
    const Json* data = member(environment, "data");
    if (!data || !data->is_object())
        return variables;
    const Json* confidential = member(environment, "confidentialKeys");
    EnvironmentValues values;
    // Without a list of confidential keys nothing is marked secret. The empty prefix makes
    // top-level keys plain names.
    flatten_environment_data(kind, *data, "", confidential ? to_list(*confidential) : std::vector<Json>(), values);
    return values.take();
}

std::vector<Json> merge_variable_lists(const std::vector<Json>& base, std::vector<Json> own)
{
    EnvironmentValues merged;
    // Entries without a text key all count as the key "", so they share one slot and the last one
    // stays.
    auto key_of = [](const Json& entry) {
        const auto* key = string_member(entry, "key");
        return key ? *key : std::string();
    };
    for (const auto& entry : base)
        merged.insert(key_of(entry), entry);
    for (auto& entry : own) {
        // The key is copied out in its own statement because the next one moves the entry, and
        // argument evaluation order is not fixed. With base a=1, b=2 and own b=3, c=4 the result
        // is a=1, b=3, c=4.
        auto key = key_of(entry);
        merged.insert(std::move(key), std::move(entry));
    }
    return merged.take();
}

std::vector<Json> hoppscotch_variables(ExportKind kind, const Json& document)
{
    std::vector<Json> variables;
    const Json* list = member(document, "variables");
    if (!list || !list->is_array())
        return variables;
    for (const auto& element : *list) {
        std::string source;
        // An empty `currentValue` counts as not set and gives way to `initialValue`, then to
        // `value`. The choice between those two goes by presence: an `initialValue` that is no
        // text gives an empty value and `value` is not tried.
        const auto* current = string_member(element, "currentValue");
        if (current && !current->empty()) {
            source = *current;
        } else if (const Json* initial = member(element, "initialValue")) {
            source = initial->is_string() ? initial->get<std::string>() : std::string();
        } else if (const Json* value = member(element, "value")) {
            source = value->is_string() ? value->get<std::string>() : std::string();
        }
        const auto* key = string_member(element, "key");
        const Json* secret = member(element, "secret");
        variables.push_back(variable(key ? *key : std::string(), rewrite_template(kind, source),
            secret && secret->is_boolean() && secret->get<bool>()));
    }
    return variables;
}

std::string environment_postman_id(std::string_view tag, std::string_view id, std::string_view label)
{
    // With the tag "t", the id "abc" gives "t:abc", while "" or "__x" gives "t:name:" and the
    // label. The "name:" part keeps ids made from labels apart from ordinary ones.
    if (is_usable_id(id))
        return std::string(tag) + ":" + std::string(id);
    return std::string(tag) + ":name:" + std::string(label);
}

void push_insomnia_environment(
    ConversionState& state, const Json& environment, const std::vector<Json>& base_values, std::string_view prefix)
{
    auto name = resource_name(environment, "Insomnia");
    auto own = insomnia_environment_variables(state.kind, environment);
    // Runs before the merge, while the list holds just this environment's own variables;
    // afterwards the base values would be passed along and reported under this name too.
    note_variable_tags(state, name, own);
    auto values = merge_variable_lists(base_values, std::move(own));
    // The prefix keeps environments of the same name but different prefixes apart when the id has
    // to come from the label.
    auto label = std::string(prefix) + "/" + name;
    Json document = Json::object();
    document["name"] = name;
    document["id"] = environment_postman_id("insomnia-environment", resource_id(environment), label);
    document["values"] = Json(std::move(values));
    state.environments.push_back(std::move(document));
}

} // namespace lk::importers::client_exports
