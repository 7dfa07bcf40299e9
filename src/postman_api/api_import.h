#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "importers/disk_reader.h"
#include "importers/import_report.h"
#include "postman_api/postman_client.h"
#include "support/json_record.h"

namespace lk::postman_api {

// One item the user picked in the listing.
struct PostmanPick {
    std::string kind; // "collection", "environment" or "globals"
    std::string uid; // for "globals" the workspace's id
    std::string name; // the label shown: workspace, " › ", item
};

// The part of the service's answer for a workspace's globals that the file keeps.
struct GlobalVariables {
    Json values = Json::array();
};

// A Postman globals file.
struct GlobalsDocument {
    std::string name = "Globals";
    Json values = Json::array();
    std::string scope = "globals";
};

// The picks without repeats of an earlier kind and uid, in order.
std::vector<PostmanPick> distinct_picks(std::vector<PostmanPick> picks);
// A Postman globals file made of a workspace's global variables: the answer's
// "values" as they are, none when the answer is not an object.
std::string globals_document(const Json& answer);

struct Downloads {
    std::vector<importers::NamedDocument> documents;
    std::vector<importers::SkippedSource> failures;
};

// How far the downloads have come: before each pick that is tried, and once at the
// end with no name.
struct DownloadProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::string name;
};

using ProgressEvent = std::function<void(const DownloadProgress&)>;
// The downloads, or the message that ends the import (a cancel).
using DownloadsDone = std::function<void(Result<Downloads, std::string>)>;

// Downloads the picks one after another; a failure that halts marks the rest
// as not downloaded. The run's cancel flag ends it between picks and during a transfer.
void download_picks(PostmanClient client, std::vector<PostmanPick> picks, const CallRoad& road, ProgressEvent progress,
    DownloadsDone done);

} // namespace lk::postman_api

namespace lk {

// Objects with the texts kind, uid and name, or arrays of the three.
LK_JSON_CODEC(postman_api::PostmanPick);
// {done, total, name}.
LK_JSON_CODEC(postman_api::DownloadProgress);
// {values?}: the values as they are.
LK_JSON_CODEC(postman_api::GlobalVariables);
// {name, values, _postman_variable_scope}.
LK_JSON_CODEC(postman_api::GlobalsDocument);

} // namespace lk
