/*
 * Checks that workspace rows and history entries come out as the same JSON whether they are
 * written straight to text or first built as a JSON value. A sample workspace is written both
 * ways, read back and written again, and the texts are compared. Exact error and output strings
 * pin the field names and the handling of missing and non-finite values.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "db/history_queries.h"
#include "db/workspace_queries.h"

namespace lk::db {
namespace {

// The sample mixes quotes that need escaping, non-ASCII text, negative sort values, a child item
// with a parent, and optional fields that some rows set and others leave out.
Workspace small_workspace()
{
    documents::CollectionData shop;
    shop.description = "Shop \"API\"";
    documents::Scripts scripts;
    scripts.prerequest = "pm.test()";
    Workspace workspace;
    workspace.collections.push_back({.id = "c", .name = "Shop", .sort = -2, .data = shop});
    workspace.items.push_back({.id = "f",
        .collection_id = "c",
        .kind = "folder",
        .name = "Users",
        .sort = 3,
        .auth = documents::new_auth("bearer"),
        .scripts = scripts});
    workspace.items.push_back({.id = "r",
        .collection_id = "c",
        .parent_id = "f",
        .kind = "request",
        .name = "Ünïcode",
        .sort = 0,
        .method = "GET",
        .url = "https://x.io/?q=1"});
    workspace.environments.push_back({.id = "globals", .name = "Globals", .is_global = true, .sort = -1});
    workspace.environments.push_back(
        {.id = "e", .name = "Dev", .variables = {{.key = "k", .value = "v", .secret = true, .description = "d"}}});
    return workspace;
}

// The text a row is sent as and the value other answers hold it in are the same JSON,
// and the text reads back as the same row.
TEST(RowJson, TextAndValueAgreeAndReadBack)
{
    auto workspace = small_workspace();
    std::string text;
    write_workspace(workspace, text);
    EXPECT_EQ(write_json(write_json_value(workspace)), text);
    EXPECT_EQ(write_json(item_row_json(workspace.items[0])), write_json_text(workspace.items[0]));
    auto read = read_json_text<Workspace>(text);
    ASSERT_TRUE(read.ok()) << read.error().display();
    EXPECT_EQ(write_json_text(read.value()), text);

    // The input is 46 characters long, so column 46 is its closing brace: the absent field is
    // reported once the object ends.
    EXPECT_EQ(read_json_text<ItemRow>(R"({"id":"x","kind":"folder","name":"n","sort":1})").error().display(),
        "missing field `collectionId` at line 1 column 46");
}

TEST(RowJson, HistoryEntriesWriteAnUnmeasuredDurationAsNull)
{
    HistoryEntry entry {.id = 4, .created_at = 9, .method = "GET", .url = "u", .status = 200, .size = 0};
    // JSON has no notation for NaN or infinity, so both must become null in either writer.
    for (double duration : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        entry.duration_ms = duration;
        const char* expected = R"({"id":4,"createdAt":9,"itemId":null,"name":null,"method":"GET","url":"u",)"
                               R"("status":200,"durationMs":null,"size":0,"error":null})";
        EXPECT_EQ(write_json_text(entry), expected);
        EXPECT_EQ(write_json(write_json_value(entry)), expected);
    }
}

} // namespace
} // namespace lk::db
