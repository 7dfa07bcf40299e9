#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "postman_api/postman_client.h"
#include "support/json_record.h"

namespace lk::postman_api {

// The Postman ids of what was imported before.
struct StoredPostmanIds {
    std::set<std::string> collections;
    std::set<std::string> environments; // the global environment never counts
};
Result<StoredPostmanIds> stored_postman_ids(db::Connection& connection);

// A collection or environment of a workspace, and whether it was imported before.
struct ListedItem {
    std::string uid;
    std::string name;
    bool imported = false;
};

struct ListedWorkspace {
    std::string id;
    std::string name;
    std::string kind;
    std::vector<ListedItem> collections;
    std::vector<ListedItem> environments;
    std::size_t globals = 0;
};

struct AccountListing {
    std::string user;
    std::vector<ListedWorkspace> workspaces;
};

// The display name of a "/me" answer, or empty.
std::string account_user(const Json& me);
// Collections or environments of a workspace's details, sorted by name without regard to case.
std::vector<ListedItem> listed_items(const Json* items, const std::set<std::string>& stored);
// One workspace of the listing from its list element, its details and its number of globals.
ListedWorkspace workspace_entry(const std::string& id, const Json& element, const Json* detail, std::size_t globals,
    const StoredPostmanIds& stored);

using ListingDone = std::function<void(Result<AccountListing, std::string>)>;

// Lists the account: the user, then each workspace with its items and globals,
// one call after another. `done` gets the listing or the message that ended it.
void list_account(PostmanClient client, StoredPostmanIds stored, const CallRoad& road, ListingDone done);

} // namespace lk::postman_api

namespace lk {
LK_JSON_CODEC(postman_api::ListedItem);
LK_JSON_CODEC(postman_api::ListedWorkspace);
LK_JSON_CODEC(postman_api::AccountListing);
} // namespace lk
