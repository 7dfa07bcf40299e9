/*
 * Compares and merges variable lists by key, and maps the merge records to JSON. match_item_lists
 * reports what an incoming list would change or add without touching either list, while
 * merge_variables builds the merged list from the user's choices. Both treat two variables as
 * equal when value and enabled flag agree, so the preview and the merge must keep the same test.
 * The field tables at the end drive the codecs, including the one read_merge_decision reads
 * through.
 */
#include "importers/merge_types.h"

#include <array>
#include <unordered_set>

namespace lk::importers {

using documents::Variable;

Result<MergeDecision, ValueError> read_merge_decision(const Json& value)
{
    // The choice texts are not checked here; merge_variables takes a text other than "new" as
    // keeping the stored value.
    return read_json_value<MergeDecision>(value);
}

// A linear search in which the first of duplicate keys wins. The pointer goes into the list, so it
// holds only while the list is neither changed nor destroyed.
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
            // The set reports a key repeated in the incoming list once, at its first position.
            if (added.insert(variable.key).second)
                out.added.push_back(variable.key);
        } else if (existing->value != variable.value || existing->enabled != variable.enabled) {
            // When only the enabled flag differs, the old and new values here are equal. The
            // change is secret if either side is, so a value marked on one side only keeps the
            // mark.
            out.changed.push_back({variable.key, existing->value, variable.value, existing->secret || variable.secret});
        }
    }
    return out;
}

// Stored a=1, b=2 and incoming a=1, b=3, c=4, all enabled, with the choice b="new", give a=1, b=3,
// c=4 and the counts same 1, updated 1, added 1.
MergedVariables merge_variables(const std::vector<Variable>& existing, const std::vector<Variable>& incoming,
    const std::map<std::string, std::string>& choices)
{
    // Starting from a copy keeps the stored order; additions go to the end.
    MergedVariables out {existing, {}};
    for (const auto& variable : incoming) {
        if (variable.key.empty())
            continue;
        // Searches the growing result, not the stored list, so a repeated incoming key meets its
        // earlier entry. With x=1, x=2 incoming, no stored x and no choice, the first is added,
        // the second counts as kept, and x stays 1.
        auto listed = std::find_if(out.variables.begin(), out.variables.end(),
            [&](const Variable& candidate) { return candidate.key == variable.key; });
        if (listed == out.variables.end()) {
            out.variables.push_back(variable);
            ++out.counts.added;
        } else if (listed->value == variable.value && listed->enabled == variable.enabled) {
            // A difference in the secret flag alone lands here, and the stored variable stays as
            // it is.
            ++out.counts.same;
        } else if (auto choice = choices.find(variable.key); choice != choices.end() && choice->second == "new") {
            *listed = variable;
            // The whole variable was replaced, not just its value and enabled flag.
            ++out.counts.updated;
        } else {
            // Without an explicit "new" the stored value wins, also when the key has no choice at
            // all.
            ++out.counts.kept;
        }
    }
    // Runs over the original list, since the merged one also holds the additions.
    for (const auto& variable : existing)
        if (!find_variable(incoming, variable.key))
            ++out.counts.only_yours;
    return out;
}

} // namespace lk::importers

namespace lk {

namespace {

using namespace importers;

constexpr std::array merge_counts_fields {
    json_field<&MergeCounts::added>("added"),
    json_field<&MergeCounts::updated>("updated"),
    json_field<&MergeCounts::kept>("kept"),
    json_field<&MergeCounts::same>("same"),
    json_field<&MergeCounts::only_yours>("onlyYours"),
};

// The JSON names are set apart from the C++ ones; "new" could not be a member name, being a
// keyword.
constexpr std::array variable_change_fields {
    json_field<&VariableChange::key>("key"),
    json_field<&VariableChange::old_value>("old"),
    json_field<&VariableChange::new_value>("new"),
    json_field<&VariableChange::secret>("secret"),
};

constexpr std::array merge_target_fields {
    json_field<&MergeTarget::id>("id"),
    json_field<&MergeTarget::name>("name"),
    json_field<&MergeTarget::location>("location"),
};

constexpr std::array stored_request_place_fields {
    json_field<&StoredRequestPlace::id>("id"),
    json_field<&StoredRequestPlace::location>("location"),
};

constexpr std::array similar_request_fields {
    json_field<&SimilarRequest::id>("id"),
    json_field<&SimilarRequest::name>("name"),
    json_field<&SimilarRequest::location>("location"),
};

constexpr std::array merge_item_fields {
    json_field<&MergeItem::key>("key"),
    json_field<&MergeItem::kind>("kind"),
    json_field<&MergeItem::name>("name"),
    json_field<&MergeItem::location>("location"),
    json_field<&MergeItem::status>("status"),
    json_field<&MergeItem::differs>("differs"),
    json_field<&MergeItem::reason>("reason"),
    json_field<&MergeItem::suggested>("suggested"),
    json_field<&MergeItem::incoming>("incoming", JsonOmit::WhenEmpty),
    json_field<&MergeItem::existing>("existing", JsonOmit::WhenEmpty),
    json_field<&MergeItem::similar>("similar", JsonOmit::WhenEmpty),
};

constexpr std::array merge_plan_fields {
    json_field<&MergePlan::key>("key"),
    json_field<&MergePlan::kind>("kind"),
    json_field<&MergePlan::name>("name"),
    json_field<&MergePlan::source>("source"),
    json_field<&MergePlan::target>("target"),
    json_field<&MergePlan::same_id>("sameId"),
    json_field<&MergePlan::items>("items"),
    json_field<&MergePlan::same>("same"),
    json_field<&MergePlan::only_yours>("onlyYours"),
    json_field<&MergePlan::variables>("variables"),
    json_field<&MergePlan::added_variables>("addedVariables"),
};

// Only the key is required.
constexpr std::array merge_decision_fields {
    json_field<&MergeDecision::key>("key", JsonPresence::Required),
    json_field<&MergeDecision::as_copy>("asCopy", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&MergeDecision::choices>("choices", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&MergeDecision::variables>("variables", JsonPresence::Optional, JsonNull::IsAbsent),
};

} // namespace

// Each line ties a record declared with LK_JSON_CODEC in the header to its table above; a new
// member needs a table row to reach the JSON.
LK_JSON_RECORD_CODEC(MergeCounts, "struct MergeCounts", merge_counts_fields)
LK_JSON_RECORD_CODEC(VariableChange, "struct VariableChange", variable_change_fields)
LK_JSON_RECORD_CODEC(MergeTarget, "struct MergeTarget", merge_target_fields)
LK_JSON_RECORD_CODEC(StoredRequestPlace, "struct StoredRequestPlace", stored_request_place_fields)
LK_JSON_RECORD_CODEC(SimilarRequest, "struct SimilarRequest", similar_request_fields)
LK_JSON_RECORD_CODEC(MergeItem, "struct MergeItem", merge_item_fields)
LK_JSON_RECORD_CODEC(MergePlan, "struct MergePlan", merge_plan_fields)
LK_JSON_RECORD_CODEC(MergeDecision, "struct MergeDecision", merge_decision_fields)

} // namespace lk
