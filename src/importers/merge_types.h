#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/json_record.h"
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

// The stored request at an incoming one's place ("existing").
struct StoredRequestPlace {
    std::string id;
    std::vector<std::string> location; // folder names from the top
};

// A stored request with the same method and address as a new one ("similar").
struct SimilarRequest {
    std::string id;
    std::string name;
    std::vector<std::string> location;
};

// One item the page reviews: the collection's own settings or one incoming request.
struct MergeItem {
    std::string key;
    std::string kind; // "collection" or "request"
    std::string name;
    std::vector<std::string> location;
    std::string status; // "changed" or "new"
    std::vector<std::string> differs;
    std::string reason; // "nobase", "theirs", "yours" or "both"
    std::string suggested; // "old", "new", "both" or "add"
    std::optional<documents::RequestData> incoming;
    std::optional<StoredRequestPlace> existing;
    std::optional<SimilarRequest> similar;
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
    std::vector<MergeItem> items;
    std::vector<std::string> same;
    std::vector<std::string> only_yours;
    std::vector<VariableChange> variables;
    std::vector<std::string> added_variables;
};

// The user's answer to one plan.
struct MergeDecision {
    std::string key;
    bool as_copy = false;
    std::map<std::string, std::string> choices; // item key -> choice
    std::map<std::string, std::string> variables; // variable key -> "old" or "new"
};

// {key, asCopy?, choices?, variables?}: choices and variables map keys to texts; a
// null stands for an absent member.
Result<MergeDecision, ValueError> read_merge_decision(const Json& value);

// The changed (value or enabled flag) and the added variables of an incoming list.
struct VariableComparison {
    std::vector<VariableChange> changed;
    std::vector<std::string> added;
};
VariableComparison match_item_lists(
    const std::vector<documents::Variable>& stored, const std::vector<documents::Variable>& incoming);

// The stored list with the incoming variables merged by the user's choices.
struct MergedVariables {
    std::vector<documents::Variable> variables;
    MergeCounts counts;
};
MergedVariables merge_variables(const std::vector<documents::Variable>& existing,
    const std::vector<documents::Variable>& incoming, const std::map<std::string, std::string>& choices);

} // namespace lk::importers

namespace lk {

LK_JSON_CODEC(importers::MergeCounts);
LK_JSON_CODEC(importers::VariableChange);
LK_JSON_CODEC(importers::MergeTarget);
LK_JSON_CODEC(importers::StoredRequestPlace);
LK_JSON_CODEC(importers::SimilarRequest);
LK_JSON_CODEC(importers::MergeItem);
LK_JSON_CODEC(importers::MergePlan);
LK_JSON_CODEC(importers::MergeDecision);

} // namespace lk
