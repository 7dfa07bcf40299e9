#include "importers/merge_types.h"

#include <unordered_set>

namespace lk::importers {

using documents::Variable;

Json merge_counts_json(const MergeCounts& counts)
{
    Json out = Json::object();
    out["added"] = counts.added;
    out["updated"] = counts.updated;
    out["kept"] = counts.kept;
    out["same"] = counts.same;
    out["onlyYours"] = counts.only_yours;
    return out;
}

Json merge_plan_json(const MergePlan& plan)
{
    Json out = Json::object();
    out["key"] = plan.key;
    out["kind"] = plan.kind;
    out["name"] = plan.name;
    out["source"] = plan.source;
    out["target"] = Json{{"id", plan.target.id}, {"name", plan.target.name}, {"location", plan.target.location}};
    out["sameId"] = plan.same_id;
    out["items"] = plan.items;
    out["same"] = plan.same;
    out["onlyYours"] = plan.only_yours;
    Json variables = Json::array();
    for (const auto& change : plan.variables)
        variables.push_back(
            Json{{"key", change.key}, {"old", change.old_value}, {"new", change.new_value}, {"secret", change.secret}});
    out["variables"] = std::move(variables);
    out["addedVariables"] = plan.added_variables;
    return out;
}

static Result<std::map<std::string, std::string>, ValueError> read_text_map(const Json& value, std::string_view what)
{
    std::map<std::string, std::string> out;
    if (value.is_null())
        return out;
    if (!value.is_object())
        return ValueError{std::string(what) + ": " + json_invalid_type(value, "a map")};
    for (const auto& [key, choice] : value.items()) {
        if (!choice.is_string())
            return ValueError{std::string(what) + ": " + json_invalid_type(choice, "a string")};
        out[key] = choice.get<std::string>();
    }
    return out;
}

Result<MergeDecision, ValueError> read_merge_decision(const Json& value)
{
    if (!value.is_object())
        return ValueError{json_invalid_type(value, "struct MergeDecision")};
    MergeDecision decision;
    auto key = value.find("key");
    if (key == value.end())
        return ValueError{json_missing_field("key")};
    if (!key->is_string())
        return ValueError{json_invalid_type(*key, "a string")};
    decision.key = key->get<std::string>();
    if (auto as_copy = value.find("asCopy"); as_copy != value.end() && !as_copy->is_null()) {
        if (!as_copy->is_boolean())
            return ValueError{json_invalid_type(*as_copy, "a boolean")};
        decision.as_copy = as_copy->get<bool>();
    }
    if (auto choices = value.find("choices"); choices != value.end())
        decision.choices = TRY(read_text_map(*choices, "choices"));
    if (auto variables = value.find("variables"); variables != value.end())
        decision.variables = TRY(read_text_map(*variables, "variables"));
    return decision;
}

static const Variable* find_variable(const std::vector<Variable>& list, std::string_view key)
{
    for (const auto& variable : list)
        if (variable.key == key)
            return &variable;
    return nullptr;
}

VariableComparison match_item_lists(const std::vector<Variable>& stored, const std::vector<Variable>& incoming)
{
    VariableComparison out;
    std::unordered_set<std::string> added;
    for (const auto& variable : incoming) {
        if (variable.key.empty())
            continue;
        const Variable* existing = find_variable(stored, variable.key);
        if (!existing) {
            if (added.insert(variable.key).second)
                out.added.push_back(variable.key);
        } else if (existing->value != variable.value || existing->enabled != variable.enabled) {
            out.changed.push_back({variable.key, existing->value, variable.value, existing->secret || variable.secret});
        }
    }
    return out;
}

MergedVariables merge_variables(const std::vector<Variable>& existing, const std::vector<Variable>& incoming,
    const std::map<std::string, std::string>& choices)
{
    MergedVariables out{existing, {}};
    for (const auto& variable : incoming) {
        if (variable.key.empty())
            continue;
        auto listed = std::find_if(out.variables.begin(), out.variables.end(),
            [&](const Variable& candidate) { return candidate.key == variable.key; });
        if (listed == out.variables.end()) {
            out.variables.push_back(variable);
            ++out.counts.added;
        } else if (listed->value == variable.value && listed->enabled == variable.enabled) {
            ++out.counts.same;
        } else if (auto choice = choices.find(variable.key); choice != choices.end() && choice->second == "new") {
            *listed = variable;
            ++out.counts.updated;
        } else {
            ++out.counts.kept;
        }
    }
    for (const auto& variable : existing)
        if (!find_variable(incoming, variable.key))
            ++out.counts.only_yours;
    return out;
}

} // namespace lk::importers
