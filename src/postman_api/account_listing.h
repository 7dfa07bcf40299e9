#pragma once

#include <functional>
#include <set>
#include <string>

#include "db/sqlite.h"
#include "postman_api/postman_client.h"

namespace lk::postman_api {

// The Postman ids of what was imported before.
struct StoredPostmanIds {
    std::set<std::string> collections;
    std::set<std::string> environments; // the global environment never counts
};
Result<StoredPostmanIds> stored_postman_ids(db::Connection& connection);

// The display name of a "/me" answer, or empty.
std::string account_user(const Json& me);
// Collections or environments of a workspace's details, sorted by name without regard to case.
Json listed_items(const Json* items, const std::set<std::string>& stored);
// One workspace of the listing from its list element, its details and its number of globals.
Json workspace_entry(const std::string& id, const Json& element, const Json* detail, std::size_t globals,
    const StoredPostmanIds& stored);

using ListingDone = std::function<void(Result<Json, std::string>)>;

// Lists the account: the user, then each workspace with its items and globals,
// one call after another. `done` gets the listing or the message that ended it.
void list_account(PostmanClient client, StoredPostmanIds stored, const CallRoad& road, ListingDone done);

} // namespace lk::postman_api
