/*
 * Exports collections through the export_collection command and checks the written file. Some
 * tests import a sample collection first, others build one from rows, and one edits stored scripts
 * directly in the database before exporting. The fixture helper runs the command and parses its
 * file, while the command's own answer is the number of WebSocket requests left out. Failed
 * exports must leave an earlier file as it was. The last test hands the exported file to a Node
 * script and checks the requests that newman then sent.
 */
#include "export/export_fixture.h"

#include "testing/command_output.h"

namespace lk::testing {
namespace {

using Unordered = nlohmann::json;

// The same document with members compared regardless of their order.
Unordered unordered(const Json& value) { return Unordered::parse(value.dump()); }

std::vector<std::string> item_ids(const Json& items)
{
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item.value("id", std::string("<none>")));
        if (item.contains("item"))
            for (auto& id : item_ids(item["item"]))
                ids.push_back("  " + id);
    }
    return ids;
}

class CollectionExport : public ExportFixture {
protected:
    // The command must succeed, since its answer comes from ok. The returned Json is the parsed
    // file; the answer itself, the number of skipped requests, is stored only when count is given.
    Json export_collection(const std::string& id, const std::string& file, Json* count = nullptr)
    {
        auto answer = ok("export_collection", {{"id", id}, {"path", out_path(file)}});
        if (count)
            *count = answer;
        return read_json(out_path(file));
    }
};

TEST_F(CollectionExport, AnImportedFileExportedUnchangedKeepsIdsOrderAndMembers)
{
    auto id = import_case("exchange.postman_collection.json");
    Json count;
    auto exported = export_collection(id, "out.json", &count);
    auto original = read_json(case_path("exchange.postman_collection.json"));

    EXPECT_EQ(count, 0);
    EXPECT_EQ(item_ids(exported["item"]), item_ids(original["item"]));
    // Member order inside objects is ignored by this comparison, but the order of array elements
    // still counts.
    EXPECT_EQ(unordered(exported), unordered(original)) << exported.dump(2);

    // Written the way the file is read back by people: two-space indent, no final line break.
    auto text = read_text(out_path("out.json"));
    // The comparison above cannot see layout or member order, so the raw text is checked for info
    // first and _postman_id as its first member.
    EXPECT_TRUE(text.starts_with("{\n  \"info\": {\n    \"_postman_id\": \"5b0f6a52")) << text.substr(0, 80);
    EXPECT_NE(text.back(), '\n');
}

TEST_F(CollectionExport, EditedScriptsAreWrittenAndDeletedOnesStayOut)
{
    auto id = import_case("exchange.postman_collection.json");
    // Edits the stored document in the database, without an app command. A doubled quote is SQL
    // for one quote, and \n arrives as a real line break, which the export must split into two
    // exec entries.
    exec("UPDATE items SET data = json_set(data, '$.scripts.test', 'pm.test(''edited'', () => "
         "{});\npm.expect(1).to.eql(1);') "
         "WHERE name = 'Inherited basic'");
    exec("UPDATE items SET data = json_set(data, '$.scripts.prerequest', '') WHERE name = 'Api key raw'");
    exec("UPDATE items SET data = json_set(data, '$.scripts.prerequest', 'console.log(1);') WHERE name = 'Graph'");
    auto exported = export_collection(id, "out.json");

    const auto& accounts = exported["item"][0];
    EXPECT_EQ(accounts["item"][0]["event"], Json::parse(R"([{"listen":"test","script":{"type":"text/javascript",
          "exec":["pm.test('edited', () => {});","pm.expect(1).to.eql(1);"]}}])"));
    // With its only script emptied, the request must lose the event key altogether and not keep an
    // empty list or a blank script.
    EXPECT_FALSE(exported["item"][1].contains("event")) << exported["item"][1].dump();
    EXPECT_EQ(exported["item"][3]["event"],
        Json::parse(R"([{"listen":"prerequest","script":{"type":"text/javascript","exec":["console.log(1);"]}}])"));
    // The collection's own script was not touched and is written as imported.
    EXPECT_EQ(exported["event"][0]["listen"], "test");
}

TEST_F(CollectionExport, WebSocketRequestsAreCountedAndLeftOut)
{
    add_collection("c1");
    add_item("f1", "c1", "", "folder");
    // One WebSocket request sits inside a folder and the other at the top level, so a count of 2
    // requires the whole tree to be walked.
    add_item("ws1", "c1", "f1", "request", 0, R"({"protocol":"websocket","url":"ws://127.0.0.1:1"})");
    add_item("ws2", "c1", "", "request", 1, R"({"protocol":"websocket","url":"ws://127.0.0.1:1"})");
    add_item("r1", "c1", "", "request", 2, R"({"method":"GET","url":"https://api.test/a"})");
    Json count;
    auto exported = export_collection("c1", "out.json", &count);

    EXPECT_EQ(count, 2);
    ASSERT_EQ(exported["item"].size(), 2u);
    // The folder stays, with an empty list, once its only request has been left out.
    EXPECT_EQ(exported["item"][0]["item"], Json::array());
    EXPECT_EQ(exported["item"][1]["name"], "r1");
    EXPECT_EQ(exported["item"][1]["response"], Json::array());
    // A request that was not imported is written without an id, while the collection still gets a
    // 36-character _postman_id.
    EXPECT_FALSE(exported["item"][1].contains("id"));
    EXPECT_EQ(exported["info"]["_postman_id"].get<std::string>().size(), 36u);
}

TEST_F(CollectionExport, AFailedExportLeavesThePreviousFile)
{
    add_collection("c1");
    auto path = out_path("kept.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command runs.
    std::ofstream(path) << "previous";

    EXPECT_EQ(fails("export_collection", {{"id", "missing"}, {"path", path}}), "Not found: collection missing");
    EXPECT_EQ(read_text(path), "previous");

    auto in_missing_folder = out_path("no/such/folder.json");
    EXPECT_EQ(fails("export_collection", {{"id", "c1"}, {"path", in_missing_folder}}),
        "No such file or directory (os error 2)");
    EXPECT_FALSE(std::filesystem::exists(in_missing_folder));

    ok("export_collection", {{"id", "c1"}, {"path", path}});
    EXPECT_EQ(read_json(path)["info"]["name"], "c1");
    // No file starting with .kept.json. may remain in this directory after the failed and the
    // successful exports.
    for (const auto& entry : std::filesystem::directory_iterator(app.dir().path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kept.json.")) << entry.path();
}

// Rows are initialised by position, so the field order matters. value is compared as a prefix of
// the named header, and body_part may occur anywhere in the body; an empty body_part matches every
// body.
struct SeenRequest {
    std::string method;
    std::string url;
    std::string header;
    std::string value;
    std::string body_part;
};

// The export passes the v2.1.0 schema; newman reads it, runs its scripts and
// sends what the stored requests say.
TEST_F(CollectionExport, NewmanRunsTheExportAgainstALoopbackServer)
{
    auto id = import_case("exchange.postman_collection.json");
    export_collection(id, "run.json");
    // The script path is relative, so the test has to run from the directory that contains tests/.
    // The captured output is parsed as a single JSON value, so the script may print nothing else
    // there.
    auto output = command_output("node tests/export/peers/run_export.mjs '" + out_path("run.json") + "'");
    ASSERT_TRUE(output.has_value()) << "the peer is missing: npm ci in tests/";
    auto run = Json::parse(*output);

    EXPECT_EQ(run["schemaErrors"], Json::array()) << "the export is a valid v2.1.0 collection";
    ASSERT_EQ(run["readBack"].size(), 5u) << run["readBack"].dump();
    EXPECT_EQ(run["readBack"][0]["id"], "r-inherit");
    EXPECT_EQ(run["readBack"][0]["url"], "{{baseUrl}}/accounts?page=2");
    EXPECT_EQ(run["assertions"]["failed"], 0) << run["failures"].dump();
    // Zero failures alone would also hold if no script had run; the total shows that the
    // assertions were executed.
    EXPECT_EQ(run["assertions"]["total"], 6);

    const std::vector<SeenRequest> expected = {
        {"GET", "/accounts?page=2", "authorization", "Basic YW5uOnMzY3JldA==", ""},
        {"POST", "/accounts", "authorization", "Bearer tok-1", "a=1&b=x%20y"},
        {"PUT", "/items/7", "x-api-key", "k-123", R"({"stamp": "from-script"})"},
        {"POST", "/upload", "content-type", "multipart/form-data", "name=\"field\"\r\n\r\nv1"},
        {"POST", "/graphql", "authorization", "Bearer col-token", R"({"query":"query { me { id } }")"},
    };
    // The sizes must match before the loop pairs both lists by index, which also makes the order
    // of sending part of the check.
    ASSERT_EQ(run["requests"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& seen = run["requests"][i];
        SCOPED_TRACE(expected[i].url);
        EXPECT_EQ(seen["method"], expected[i].method);
        EXPECT_EQ(seen["url"], expected[i].url);
        // A missing header yields an empty string and fails, because no expected value is empty. A
        // prefix is enough since a multipart content type goes on with its boundary after the part
        // listed here.
        EXPECT_TRUE(seen["headers"].value(expected[i].header, "").starts_with(expected[i].value)) << seen["headers"];
        EXPECT_NE(seen["body"].get<std::string>().find(expected[i].body_part), std::string::npos) << seen["body"];
    }
    EXPECT_EQ(run["requests"][0]["headers"]["x-trace"], "t-42");
    // Index 3 is the upload, the one listed request that must go out with no authorization header.
    EXPECT_FALSE(run["requests"][3]["headers"].contains("authorization"));
}

} // namespace
} // namespace lk::testing
