#pragma once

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

// The picks without repeats of an earlier kind and uid, in order.
std::vector<PostmanPick> distinct_picks(std::vector<PostmanPick> picks);
// A Postman globals file made of a workspace's global variables.
std::string globals_document(const Json& answer);

struct Downloads {
    std::vector<importers::NamedDocument> documents;
    std::vector<importers::SkippedSource> failures;
};

// Called before each pick that is tried and once at the end ({done, total, name}).
using ProgressEvent = std::function<void(const Json&)>;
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

} // namespace lk
