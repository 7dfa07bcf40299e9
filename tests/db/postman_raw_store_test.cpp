/*
 * Covers the postman_raw column from storage to use: texts are written and read by table and id,
 * ids are picked out of the texts of several items at once, and the response list is taken from a
 * text. Raw text that is absent or of the wrong shape gives an empty result rather than an error.
 */
#include "db/postman_raw_store.h"

#include "store_fixture.h"

namespace lk::db {
namespace {

class PostmanRawStore : public testing::StoreFixture { };

TEST_F(PostmanRawStore, WritesAndReadsByTable)
{
    add_collection("c");
    add_item("i", "c", std::nullopt, "request", 0);
    exec("INSERT INTO environments (id, name, variables, created_at, updated_at) VALUES ('e', 'E', '[]', 1, 1)");
    struct Case {
        RawTable table;
        const char* id;
        const char* column_query;
    };
    const Case cases[] = {
        {RawTable::Collections, "c", "SELECT postman_raw, updated_at FROM collections WHERE id = 'c'"},
        {RawTable::Environments, "e", "SELECT postman_raw, updated_at FROM environments WHERE id = 'e'"},
        {RawTable::Items, "i", "SELECT postman_raw, updated_at FROM items WHERE id = 'i'"},
    };
    for (const auto& c : cases) {
        // A row whose column was never written gives an empty value, the same as a missing row
        // further down.
        EXPECT_EQ(load_postman_raw(connection(), c.table, c.id).value(), std::nullopt);
        // The value is the number of rows changed, so an unknown id shows up as 0 and not as an
        // error.
        EXPECT_EQ(set_postman_raw(connection(), c.table, c.id, std::string("{\"t\":\"") + c.id + "\"}").value(), 1);
        auto row = rows(c.column_query)[0];
        EXPECT_EQ(row[0], std::string("{\"t\":\"") + c.id + "\"}");
        EXPECT_EQ(row[1], "1"); // updated_at untouched
        EXPECT_EQ(load_postman_raw(connection(), c.table, c.id).value(), row[0]);
        EXPECT_EQ(set_postman_raw(connection(), c.table, "missing", "{}").value(), 0);
        EXPECT_EQ(load_postman_raw(connection(), c.table, "missing").value(), std::nullopt);
    }
}

TEST_F(PostmanRawStore, PostmanIdsOfItems)
{
    add_collection("c");
    add_item("string", "c", std::nullopt, "request", 0, 1, "{}", R"({"id":"pm-1"})");
    add_item("number", "c", std::nullopt, "request", 1, 1, "{}", R"({"id":5})");
    add_item("broken", "c", std::nullopt, "request", 2, 1, "{}", "{");
    add_item("array", "c", std::nullopt, "request", 3, 1, "{}", R"(["id"])");
    add_item("none", "c", std::nullopt, "request", 4);
    // Answers line up with the ids by position, so string, asked for twice, is answered twice. An
    // id that is not text, such as 5, counts as none.
    auto ids = load_item_postman_ids(
        connection(), {"number", "string", "broken", "array", "none", "missing", "string"});
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(ids.value(),
        (std::vector<std::optional<std::string>> {
            std::nullopt, "pm-1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "pm-1"}));
}

TEST(PostmanRawResponses, DropsIdsAndPostmanMembersOnly)
{
    struct Case {
        const char* raw;
        const char* responses;
    };
    // Members named id or starting with _postman are dropped, so _postmanX goes too; the rest keep
    // their order. Entries that are not objects pass through unchanged.
    const Case cases[] = {
        {R"({"response":[{"id":"1","name":"a","_postman_previewlanguage":"json","code":200,"_postmanX":1},)"
         R"({"code":201,"id":"2","name":"b"}]})",
            R"([{"name":"a","code":200},{"code":201,"name":"b"}])"},
        {R"({"response":[1,"x",null,{"_postman":1}]})", R"([1,"x",null,{}])"},
        {R"({"response":{"id":1}})", "[]"},
        {R"([{"response":[]}])", "[]"},
        {R"({})", "[]"},
    };
    for (const auto& c : cases) {
        Json out = Json::array();
        for (auto& response : postman_raw_responses(Json::parse(c.raw)))
            out.push_back(response);
        EXPECT_EQ(write_json(out), c.responses) << c.raw;
    }
    // Given as optional text, an unparsable or absent value counts as one without responses.
    EXPECT_TRUE(postman_raw_responses(std::optional<std::string>("not json")).empty());
    EXPECT_TRUE(postman_raw_responses(std::optional<std::string>()).empty());
}

} // namespace
} // namespace lk::db
