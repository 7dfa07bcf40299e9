/*
 * Turns a Postman environment or globals document into variables and stores them according to the
 * importer's merge mode. Globals go into the one global environment; other documents are first
 * paired with a stored environment by Postman id or name, and become a new environment when
 * nothing pairs. Direct mode writes at once, plan mode queues a MergePlan for a pair, and the
 * remaining mode merges by the decision found under the same key. The importer carries the shared
 * state: the globals counter, the ids created in this run, the plans and the report.
 */
#include "importers/environment_import.h"

#include <tuple>
#include <unordered_set>

#include "db/database.h"
#include "db/import_rows.h"
#include "db/postman_raw_store.h"
#include "importers/import_messages.h"
#include "importers/postman_items.h"
#include "postman/json_texts.h"

namespace lk::importers {

using documents::Variable;

// A document without a "values" array gives an empty list, and rows that are not objects are
// skipped. Row order and repeated keys are kept, so the merge and overlay steps have to cope with
// duplicates.
std::vector<Variable> environment_values_from_postman(const Json& document)
{
    std::vector<Variable> out;
    const Json* values = json_member(document, "values");
    if (!values || !values->is_array())
        return out;
    for (const auto& row : *values) {
        if (!row.is_object())
            continue;
        Variable variable;
        variable.key = postman::json_text(json_member(row, "key"));
        variable.value = postman::json_text(json_member(row, "value"));
        const Json* enabled = json_member(row, "enabled");
        // Only a real boolean can switch a variable off: a missing "enabled" or the text "false"
        // both leave it on.
        variable.enabled = enabled && enabled->is_boolean() ? enabled->get<bool>() : true;
        const Json* type = json_member(row, "type");
        variable.secret = type && type->is_string() && type->get_ref<const std::string&>() == "secret";
        const Json* description = json_member(row, "description");
        // The description may be plain or an object that holds its text under "content".
        variable.description = description && description->is_object()
            ? postman::json_text(json_member(*description, "content"))
            : postman::json_text(description);
        out.push_back(std::move(variable));
    }
    return out;
}

// Compares without writing. The target is the stored environment's id and name, while plan.name is
// the incoming name, so the two can differ when the pair was made by id.
static MergePlan environment_merge_plan(std::string key, const std::string& source, const std::string& name,
    const std::vector<Variable>& incoming, const db::Environment& existing)
{
    MergePlan plan;
    plan.key = std::move(key);
    plan.kind = "environment";
    plan.name = name;
    plan.source = source;
    plan.target = {existing.id, existing.name, ""};
    plan.same_id = true;
    auto comparison = match_item_lists(existing.variables, incoming);
    plan.variables = std::move(comparison.changed);
    plan.added_variables = std::move(comparison.added);
    return plan;
}

// Incoming variables win, and stored ones they don't mention stay in place. With a=1 stored and
// a=2, b=3, b=4 incoming, the result is a=2, b=4: the second b finds the one just appended and
// replaces it.
static std::vector<Variable> overlay_variables(std::vector<Variable> list, const std::vector<Variable>& incoming)
{
    for (const auto& variable : incoming) {
        auto listed = std::find_if(list.begin(), list.end(), [&](const Variable& v) { return v.key == variable.key; });
        if (listed == list.end())
            list.push_back(variable);
        else
            *listed = variable;
    }
    return list;
}

static VoidResult import_globals(Importer& importer, const std::string& source, const std::vector<Variable>& incoming)
{
    auto& connection = *importer.connection;
    // The global environment must exist before the next line loads it.
    TRY(db::ensure_globals_environment(connection));
    auto global = TRY(db::load_global_environment(connection));
    // The counter advances in each mode, before any branch, so the second globals document gets
    // "globals:1" both when planned and when decided. Moving this below a return would shift the
    // keys and attach decisions to the wrong document.
    auto key = "globals:" + std::to_string(importer.globals_counter++);
    auto globals_label = pick_message(importer.language, texts::globals_name);
    // With no stored globals there is nothing to conflict with, so the variables are written at
    // once even in a planning run.
    if (std::holds_alternative<DirectMode>(importer.merge_mode) || global.variables.empty()) {
        TRY(db::update_environment(connection, global.id, global.name, overlay_variables(global.variables, incoming)));
        importer.report.environments.push_back({global.id, globals_label, incoming.size(), true, source, std::nullopt});
        return {};
    }
    if (std::holds_alternative<PlanMode>(importer.merge_mode)) {
        auto plan = environment_merge_plan(key, source, globals_label, incoming, global);
        plan.kind = "globals";
        plan.target.name = globals_label;
        importer.plans.push_back(std::move(plan));
        return {};
    }
    // Without a decision the globals are still merged, with no choices per variable; an ordinary
    // environment without a decision becomes a new one instead.
    static const MergeDecision empty;
    const MergeDecision* decision = find_decision(importer, key);
    auto merged = merge_variables(global.variables, incoming, (decision ? *decision : empty).variables);
    TRY(db::update_environment(connection, global.id, global.name, merged.variables));
    importer.report.environments.push_back(
        {global.id, globals_label, merged.counts.added, true, source, merged.counts});
    return {};
}

struct EnvironmentMatch {
    std::string key;
    db::Environment environment;
};

// The Postman id takes precedence, and the name is tried only for documents that lack an id but
// carry "_postman_v3". With neither, the candidate list stays empty and there is no match.
static Result<std::optional<EnvironmentMatch>> find_environment_match(
    Importer& importer, const Json& document, const std::optional<std::string>& postman_id, const std::string& name)
{
    auto& connection = *importer.connection;
    std::vector<std::string> candidates;
    std::string key;
    if (postman_id) {
        candidates = TRY(db::environments_with_postman_id(connection, *postman_id));
        key = "env:" + *postman_id;
    } else if (json_member(document, "_postman_v3")) {
        std::tie(key, candidates) = environment_name_key(name, TRY(db::environments_named(connection, name)));
    }
    for (const auto& id : candidates)
        if (!importer.created_environment_ids.contains(id))
            return std::optional<EnvironmentMatch>(EnvironmentMatch {key, TRY(db::load_environment(connection, id))});
    return std::optional<EnvironmentMatch>();
}

// Remembers the new id, which find_environment_match relies on, and stores the whole document
// beside the variables.
static VoidResult insert_new(Importer& importer, const std::string& source, const std::string& name,
    const std::vector<Variable>& incoming, const Json& document)
{
    auto row = TRY(db::insert_environment(*importer.connection, name, incoming, write_json(document)));
    importer.created_environment_ids.insert(row.id);
    importer.report.environments.push_back({row.id, name, incoming.size(), false, source, std::nullopt});
    return {};
}

VoidResult import_environment(Importer& importer, const std::string& source, const Json& document, bool is_globals)
{
    auto incoming = environment_values_from_postman(document);
    if (is_globals)
        return import_globals(importer, source, incoming);

    auto name = postman::json_text_trimmed(json_member(document, "name"))
                    .value_or(pick_message(importer.language, texts::untitled_environment));
    auto postman_id = postman::json_text_trimmed(json_member(document, "id"));
    // Direct mode skips the match lookup, so importing the same document twice gives two
    // environments.
    if (std::holds_alternative<DirectMode>(importer.merge_mode))
        return insert_new(importer, source, name, incoming, document);

    auto match = TRY(find_environment_match(importer, document, postman_id, name));
    if (!match)
        return insert_new(importer, source, name, incoming, document);
    if (std::holds_alternative<PlanMode>(importer.merge_mode)) {
        importer.plans.push_back(environment_merge_plan(match->key, source, name, incoming, match->environment));
        return {};
    }
    const MergeDecision* decision = find_decision(importer, match->key);
    // A stored environment is changed only on an explicit decision that doesn't ask for a copy.
    if (!decision || decision->as_copy)
        return insert_new(importer, source, name, incoming, document);
    const auto& existing = match->environment;
    auto merged = merge_variables(existing.variables, incoming, decision->variables);
    // The stored name is kept even when the document brings another; the stored raw document is
    // replaced by the incoming one.
    TRY(db::update_environment(*importer.connection, existing.id, existing.name, merged.variables));
    TRY(db::set_postman_raw(*importer.connection, db::RawTable::Environments, existing.id, write_json(document)));
    importer.report.environments.push_back(
        {existing.id, existing.name, merged.counts.added, false, source, merged.counts});
    return {};
}

} // namespace lk::importers
