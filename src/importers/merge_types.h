#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "documents/folder_data.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::importers {

// The counts of one merge, written as a report entry's "merge".
struct MergeCounts {
    std::uint64_t added = 0;
    std::uint64_t updated = 0;
    std::uint64_t kept = 0;
    std::uint64_t same = 0;
    std::uint64_t only_yours = 0;
};

struct VariableChange {
    std::string key;
    std::string old_value;
    std::string new_value;
    bool secret = false;
};

struct MergeTarget {
    std::string id;
    std::string name;
    std::string location;
};

// One incoming collection or environment that matches a stored one, shown to the
// user before anything is written.
struct MergePlan {
    std::string key;
    std::string kind; // "collection", "environment" or "globals"
    std::string name;
    std::string source;
    MergeTarget target;
    bool same_id = false;
    Json items = Json::array(); // the item objects the page reviews
    std::vector<std::string> same;
    std::vector<std::string> only_yours;
    std::vector<VariableChange> variables;
    std::vector<std::string> added_variables;
};

// The user's answer to one plan.
struct MergeDecision {
    std::string key;
    bool as_copy = false;
    std::map<std::string, std::string> choices;   // item key -> choice
    std::map<std::string, std::string> variables; // variable key -> "old" or "new"
};

Json merge_counts_json(const MergeCounts& counts);
Json merge_plan_json(const MergePlan& plan);
// {key, asCopy?, choices?, variables?}: choices and variables map keys to texts.
Result<MergeDecision, ValueError> read_merge_decision(const Json& value);

// The changed (value or enabled flag) and the added variables of an incoming list.
struct VariableComparison {
    std::vector<VariableChange> changed;
    std::vector<std::string> added;
};
VariableComparison match_item_lists(const std::vector<documents::Variable>& stored,
    const std::vector<documents::Variable>& incoming);

// The stored list with the incoming variables merged by the user's choices.
struct MergedVariables {
    std::vector<documents::Variable> variables;
    MergeCounts counts;
};
MergedVariables merge_variables(const std::vector<documents::Variable>& existing,
    const std::vector<documents::Variable>& incoming, const std::map<std::string, std::string>& choices);

} // namespace lk::importers
