/*
 * Checks how the examples of a request are gathered from two places, the imported JSON in
 * items.postman_raw and the rows of the examples table, and how a kept OpenAPI description is read
 * from a collection. The fixture builds one collection in which a single request has examples. The
 * tests then change the raw columns by SQL, since imported text may be missing, broken or of
 * another shape.
 */
#include <gtest/gtest.h>

#include "workspace_fixture.h"

namespace lk {
namespace {

class Examples : public testing::WorkspaceFixture {
protected:
    // "nested" lies inside the folder "f" and has two imported examples and a saved one. "plain"
    // and "none" have no examples, to show that such requests are left out of the map.
    void SetUp() override
    {
        add_collection("c");
        add_item("f", "c", "", "folder");
        add_item("nested", "c", "f", "request");
        add_item("plain", "c", "", "request");
        add_item("none", "c", "", "request");
        exec(
            R"(UPDATE items SET postman_raw = '{"response":[{"name":"imported one","code":200},{"name":"imported two","code":404}]}' WHERE id = 'nested')");
        exec(
            R"(INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('saved', 'nested', 0, '{"name":"saved one","code":201}', 1))");
    }

    static std::vector<std::string> names(const Json& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row["name"]);
        return out;
    }
};

TEST_F(Examples, ImportedExamplesComeBeforeSavedOnes)
{
    auto rows = ok("request_examples", {{"id", "nested"}});
    EXPECT_EQ(names(rows), (std::vector<std::string> {"imported one", "imported two", "saved one"}));
    // An imported example has no row of its own and so no id.
    EXPECT_TRUE(rows[0]["id"].is_null());
    EXPECT_EQ(rows[2]["id"], "saved");
    EXPECT_EQ(rows[1]["code"], 404);
    EXPECT_EQ(ok("request_examples", {{"id", "ghost"}}), Json::array());
    // Raw text that is not JSON counts as having no imported examples; the saved one is still
    // returned.
    exec("UPDATE items SET postman_raw = 'broken' WHERE id = 'nested'");
    EXPECT_EQ(names(ok("request_examples", {{"id", "nested"}})), (std::vector<std::string> {"saved one"}));
}

TEST_F(Examples, CollectionExamplesHaveOneKeyPerRequestWithExamples)
{
    auto map = ok("collection_examples", {{"id", "c"}});
    ASSERT_TRUE(map.is_object());
    // Only "nested" gets a key, so the search reaches into folders and skips requests with nothing
    // to show.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map["nested"].size(), 3u);
    EXPECT_EQ(ok("collection_examples", {{"id", "ghost"}}), Json::object());
}

TEST_F(Examples, KeptOpenApiDescription)
{
    struct Case {
        const char* raw; // SQL literal
        const char* expected;
    };
    // The answer is whatever stands under "_larkspire_openapi" in an object, even a plain string.
    // Any other content, from NULL to an array or broken text, gives null. The SQL literals bring
    // their own quotes, as NULL must stand without them.
    const Case cases[] = {
        {"NULL", "null"},
        {"'{\"info\":{}}'", "null"},
        {"'[1,2]'", "null"},
        {"'not json'", "null"},
        {"'{\"_larkspire_openapi\":\"text\"}'", "\"text\""},
        {"'{\"_larkspire_openapi\":{\"openapi\":\"3.0.0\",\"components\":{\"schemas\":{}},\"operations\":[]}}'",
            R"({"openapi":"3.0.0","components":{"schemas":{}},"operations":[]})"},
    };
    for (const auto& c : cases) {
        exec(std::string("UPDATE collections SET postman_raw = ") + c.raw);
        // Compared as written text, so the order of the keys counts too: "openapi" must stay
        // before "components".
        EXPECT_EQ(write_json(ok("collection_openapi", {{"id", "c"}})), c.expected) << c.raw;
    }
    EXPECT_TRUE(ok("collection_openapi", {{"id", "ghost"}}).is_null());
}

} // namespace
} // namespace lk
