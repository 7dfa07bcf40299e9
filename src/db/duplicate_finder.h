#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// Requests of one collection that call the same endpoint (equal duplicate keys).
// Both searches read the collection with `load_collection_requests`; the caller
// holds the `Db` lock. A collection id without a collection gives nothing.

struct DuplicateMember {
    std::string id;
    std::string name;
    std::string location;
    std::vector<std::string> differs; // against the group's first member; empty for it
    std::optional<std::string> copy_of; // the earliest earlier member with no differing part
};

struct DuplicateGroup {
    std::string endpoint; // the first member's key with its path segments in their own case
    std::vector<DuplicateMember> members; // two or more, in tree order
};

// Groups in the order their first members come in the tree; requests with a
// blank url take no part.
Result<std::vector<DuplicateGroup>> find_duplicate_groups(Connection& connection, std::string_view collection_id);
// [{"endpoint","members":[{"id","name","location","differs","copyOf"}]}]
std::string write_duplicate_groups(const std::vector<DuplicateGroup>& groups);

struct SimilarRequest {
    std::string id;
    std::string name;
    std::string location;
    bool identical = false; // equal in everything but the saved examples
};

// The stored requests with the same duplicate key as `data`, in tree order,
// without `except_id`; nothing when `data` has a blank url.
Result<std::vector<SimilarRequest>> find_similar_requests(Connection& connection, std::string_view collection_id,
    const documents::RequestData& data, const std::optional<std::string>& except_id);
// [{"id","name","location","identical"}]
std::string write_similar_requests(const std::vector<SimilarRequest>& requests);

} // namespace lk::db

namespace lk {
LK_JSON_CODEC(db::DuplicateMember);
LK_JSON_CODEC(db::DuplicateGroup);
LK_JSON_CODEC(db::SimilarRequest);
} // namespace lk
