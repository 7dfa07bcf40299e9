/*
 * Seeds one collection with nested folders, unreadable documents and stray rows, then reads it
 * with load_collection_requests and load_items_with_raw. Both are expected to give the requests in
 * the same tree order: siblings by sort, with a folder's contents at the folder's place. The first
 * gives a flat list with a location text, the second gives folders and requests with their paths
 * and raw sources.
 */
#include "db/collection_requests.h"
#include "db/collection_tree.h"

#include "documents/request_data.h"
#include "store_fixture.h"

namespace lk::db {
namespace {

std::string request_text(const std::string& url)
{
    auto data = documents::default_request_data();
    data.url = url;
    return documents::write_request_data(data);
}

// c: A (sort 2) holding C holding r-c; B (sort 1) holding r-b; top request r-top (sort 0, raw with
// responses); a request below a request and an orphan that the walks never reach.
class CollectionWalks : public testing::StoreFixture {
protected:
    void SetUp() override
    {
        add_collection("c");
        add_collection("d");
        add_item("A", "c", std::nullopt, "folder", 2, 1, R"({"description":"a"})");
        // This document does not parse, yet the folder must stay in the tree and r-b must still be
        // found under it.
        add_item("B", "c", std::nullopt, "folder", 1, 1, "{broken");
        add_item("C", "c", std::string("A"), "folder", 0);
        add_item("r-c", "c", std::string("C"), "request", 0, 1, request_text("x.io/c"));
        add_item("r-b", "c", std::string("B"), "request", 0, 1, "not a document");
        add_item("r-top", "c", std::nullopt, "request", 0, 1, request_text("x.io/top"),
            R"({"id":"pm","response":[{"id":"1","name":"one","_postman_previewlanguage":"json"},{"name":"two"}]})");
        // The parent is a request, and the walks go down through folders only.
        add_item("below-request", "c", std::string("r-top"), "request", 0);
        add_item("d-folder", "d", std::nullopt, "folder", 0);
        // The row belongs to c but its parent belongs to d, so a walk from the top level of c does
        // not meet it.
        add_item("cross", "c", std::string("d-folder"), "request", 0);
        // equal sorts keep the database's order
        add_item("tie1", "c", std::string("C"), "request", 5);
        add_item("tie2", "c", std::string("C"), "request", 5);
    }
};

TEST_F(CollectionWalks, CollectionRequestsInTreeOrder)
{
    auto requests = load_collection_requests(connection(), "c").release_value();
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& r : requests)
        seen.emplace_back(r.id, r.location);
    // r-top leads with sort 0, then comes B (sort 1) with r-b, then A (sort 2), whose folder C
    // holds the last three. The location joins the folder names from the top down.
    EXPECT_EQ(seen,
        (std::vector<std::pair<std::string, std::string>> {
            {"r-top", ""}, {"r-b", "B"}, {"r-c", "A \u203a C"}, {"tie1", "A \u203a C"}, {"tie2", "A \u203a C"}}));
    EXPECT_EQ(requests[0].examples.size(), 2u);
    // The id and the preview language of the raw response are dropped; the name stays.
    EXPECT_EQ(write_json(requests[0].examples[0]), R"({"name":"one"})");
    EXPECT_EQ(requests[1].data.url, ""); // unreadable document: the default request
    EXPECT_EQ(requests[2].data.url, "x.io/c");
    // An unknown collection is an empty list here, while load_items_with_raw reports it as not
    // found.
    EXPECT_TRUE(load_collection_requests(connection(), "nobody").value().empty());
}

TEST_F(CollectionWalks, TreeWithSourcesAndPaths)
{
    // An unreadable raw source must leave tree.raw empty and not fail the load.
    exec("UPDATE collections SET postman_raw = 'not json' WHERE id = 'c'");
    auto tree = load_items_with_raw(connection(), "c").release_value();
    EXPECT_FALSE(tree.raw.has_value());
    EXPECT_EQ(tree.collection.id, "c");
    std::vector<std::string> folders;
    // A folder's path ends with its own name, so C gives "A/C/".
    for (const auto& f : tree.folders) {
        std::string path;
        for (const auto& p : f.path)
            path += p + "/";
        folders.push_back(f.id + ":" + path);
    }
    EXPECT_EQ(folders, (std::vector<std::string> {"B:B/", "A:A/", "C:A/C/"}));
    EXPECT_EQ(tree.folders[0].data.auth.type, "inherit"); // unreadable folder document
    EXPECT_EQ(tree.folders[1].data.description, "a");

    std::vector<std::string> requests;
    for (const auto& r : tree.requests)
        requests.push_back(r.id + ":" + std::to_string(r.path.size()));
    // A request's path holds only the folders above it: r-c counts 2, for A and C.
    EXPECT_EQ(requests, (std::vector<std::string> {"r-top:0", "r-b:1", "r-c:2", "tie1:2", "tie2:2"}));
    EXPECT_EQ(tree.requests[0].responses.size(), 2u);
    EXPECT_EQ((*tree.requests[0].raw)["id"], "pm");
    EXPECT_EQ(tree.requests[2].parent_id, "C");

    EXPECT_EQ(load_items_with_raw(connection(), "zzz").error().display(), "Not found: collection zzz");
}

} // namespace
} // namespace lk::db
