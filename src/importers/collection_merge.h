#pragma once

#include <optional>
#include <string>

#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// The stored collection an incoming one would merge into.
struct CollectionTarget {
    std::string id;
    std::string name;
    bool by_postman_id = false;
};

// By Postman id first, then by the same name with at least half of the incoming
// request keys; collections made in this run are never targets.
Result<std::optional<CollectionTarget>> find_merge_target(
    Importer& importer, const Json& document, const std::string& name, const std::optional<std::string>& postman_id);

// What merging the document into the target would change, for the user to decide.
Result<MergePlan> plan_merge(Importer& importer, std::string key, const std::string& source, const Json& document,
    const CollectionTarget& target, bool same_id);

// Applies the user's decision to the stored collection and reports its counts.
VoidResult apply_merge(Importer& importer, const std::string& source, const Json& document,
    const CollectionTarget& target, const MergeDecision& decision, std::string schema);

} // namespace lk::importers
