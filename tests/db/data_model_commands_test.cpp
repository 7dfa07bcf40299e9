/*
 * Runs find_duplicates, similar_requests, save_response_example and delete_response_example by
 * name on a TestApp. The tests seed collections, folders and requests by SQL, call a command with
 * JSON arguments and mostly compare the answer as exact JSON text, so the order of members and
 * explicit nulls count. The SQL helpers throw on failure, which stops a test at once instead of
 * letting it go on with wrong rows.
 */
#include <gtest/gtest.h>

#include "documents/request_data.h"
#include "testing/test_app.h"

namespace lk {
namespace {

using testing::TestApp;

// Requests written straight into the database of a real app, then read
// through the real dispatcher.
class DataModelCommands : public ::testing::Test {
protected:
    void exec(const std::string& sql)
    {
        // The guard ends with this function, so the lock is free again before the next command
        // needs it.
        auto guard = m_app.db()->lock().release_value();
        auto result = guard.connection().exec(sql);
        if (result.is_error())
            throw std::runtime_error(result.error().display() + " in " + sql);
    }

    // Returns column 0 of the first row, and throws when there is none, so a test cannot take a
    // missing row for an empty text.
    std::string text(const std::string& sql)
    {
        auto guard = m_app.db()->lock().release_value();
        auto statement = db::Statement::prepare(guard.connection(), sql).release_value();
        if (!statement.step().value())
            throw std::runtime_error("no row from " + sql);
        return statement.text(0);
    }

    // Makes an SQL literal by doubling each single quote: it's becomes 'it''s'. Documents go
    // through it because their text may hold quotes, while ids are spliced in as they are and must
    // hold none.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text) {
            out += c;
            if (c == '\'')
                out += '\'';
        }
        return out + "'";
    }

    void add_collection(const std::string& id)
    {
        exec("INSERT INTO collections (id, name, data, created_at, updated_at) VALUES ('" + id + "', '" + id +
            "', '{}', 1, 1)");
    }

    // The id serves as the name too, which is why the expected locations below read "F". Without a
    // parent the folder is at the top level.
    void add_folder(const std::string& id, const std::string& collection, std::optional<std::string> parent, int sort)
    {
        exec("INSERT INTO items (id, collection_id, parent_id, kind, name, sort, data, created_at, updated_at) VALUES "
             "('" +
            id + "', '" + collection + "', " + (parent ? quoted(*parent) : "NULL") + ", 'folder', '" + id + "', " +
            std::to_string(sort) + ", '{}', 1, 1)");
    }

    // Method and url go both into their own columns and into the document, so the two always agree
    // in these tests. Without raw, postman_raw is NULL.
    void add_request(const std::string& id, const std::string& collection, std::optional<std::string> parent, int sort,
        const documents::RequestData& data, std::optional<std::string> raw = std::nullopt)
    {
        exec("INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, postman_raw, "
             "created_at, updated_at) VALUES ('" +
            id + "', '" + collection + "', " + (parent ? quoted(*parent) : "NULL") + ", 'request', '" + id + "', " +
            std::to_string(sort) + ", " + quoted(data.method) + ", " + quoted(data.url) + ", " +
            quoted(documents::write_request_data(data)) + ", " + (raw ? quoted(*raw) : "NULL") + ", 1, 1)");
    }

    static documents::RequestData request(const std::string& method, const std::string& url)
    {
        auto data = documents::default_request_data();
        data.method = method;
        data.url = url;
        return data;
    }

    // Goes through the written text, so a command receives the same shape that add_request stores.
    static Json request_json(const documents::RequestData& data)
    {
        return parse_json(documents::write_request_data(data)).release_value();
    }

    // gtest builds a new fixture for each test, so no test works on the TestApp of another.
    TestApp m_app;
};

TEST_F(DataModelCommands, FindDuplicatesGroupsInTreeOrder)
{
    add_collection("c");
    // Sort 5 places the folder after A, B and D, so C is listed last in its group although its own
    // sort is 0.
    add_folder("F", "c", std::nullopt, 5);
    auto with_header = request("GET", "{{baseUrl}}/users/1");
    with_header.headers = {{.key = "X", .value = "1"}};
    // A comes first in the group, so its spelling "Users" is the one shown in the endpoint and the
    // others are compared with it. The lower-case method does not count as a difference: B lists
    // only url and headers.
    add_request("A", "c", std::nullopt, 0, request("get", "{{baseUrl}}/Users/1"));
    add_request("B", "c", std::nullopt, 1, with_header);
    // C equals B in full, so copyOf names B, while differs still tells how C departs from A.
    add_request("C", "c", std::string("F"), 0, with_header);
    add_request("D", "c", std::nullopt, 2, request("GET", "{{baseUrl}}/users/2"));
    // P1 and P2 share a key because scheme, user name, host case, fragment, parameter order and
    // parameter values do not count. Both come to "POST shop.io/orders?a&b", and only the url is
    // reported as different.
    add_request("P1", "c", std::nullopt, 3, request("POST", "http://me@Shop.io/orders?b=1&a=2#x"));
    add_request("P2", "c", std::nullopt, 4, request("POST", "https://shop.io/orders?a=9&b=8"));
    // Both blank urls would give the same key, "GET /", but requests without a url must not be
    // grouped.
    add_request("blank1", "c", std::nullopt, 6, request("GET", "  "));
    add_request("blank2", "c", std::nullopt, 7, request("GET", ""));
    // A request that shares its endpoint with no other gives no group.
    add_request("single", "c", std::nullopt, 8, request("DELETE", "x.io/a"));

    auto outcome = m_app.call("find_duplicates", {{"collectionId", "c"}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(write_json(outcome.value),
        R"([{"endpoint":"GET {{baseUrl}}/Users/{}","members":[)"
        R"({"id":"A","name":"A","location":"","differs":[],"copyOf":null},)"
        R"({"id":"B","name":"B","location":"","differs":["url","headers"],"copyOf":null},)"
        R"({"id":"D","name":"D","location":"","differs":["url"],"copyOf":null},)"
        R"({"id":"C","name":"C","location":"F","differs":["url","headers"],"copyOf":"B"}]},)"
        R"({"endpoint":"POST shop.io/orders?a&b","members":[)"
        R"({"id":"P1","name":"P1","location":"","differs":[],"copyOf":null},)"
        R"({"id":"P2","name":"P2","location":"","differs":["url"],"copyOf":null}]}])");

    // An unknown or empty collection id is answered with an empty list, not an error.
    for (const char* id : {"nobody", ""}) {
        auto none = m_app.call("find_duplicates", {{"collectionId", id}});
        ASSERT_TRUE(none.ok);
        EXPECT_EQ(write_json(none.value), "[]");
    }
    // Leaving the key out altogether is refused, unlike an empty value.
    EXPECT_EQ(m_app.call("find_duplicates", Json::object()).failure_text(),
        "invalid args `collectionId` for command `find_duplicates`: command find_duplicates missing required key "
        "collectionId");
}

TEST_F(DataModelCommands, IdenticalCopiesPointAtTheEarliest)
{
    add_collection("c");
    // With three equal requests, C must point at A, the earliest, and not at its neighbour B.
    for (auto [id, sort] : {std::pair {"A", 0}, {"B", 1}, {"C", 2}})
        add_request(id, "c", std::nullopt, sort, request("GET", "x.io/a"));
    auto outcome = m_app.call("find_duplicates", {{"collectionId", "c"}});
    ASSERT_TRUE(outcome.ok);
    std::vector<Json> copies;
    for (const auto& member : outcome.value[0]["members"])
        copies.push_back(member["copyOf"]);
    EXPECT_EQ(copies, (std::vector<Json> {nullptr, "A", "A"}));
}

TEST_F(DataModelCommands, SimilarRequests)
{
    add_collection("c");
    add_folder("F", "c", std::nullopt, 0);
    // G lies inside F, which gives the location "F › G".
    add_folder("G", "c", std::string("F"), 0);
    auto stored = request("GET", "x.io/users/1");
    // The saved response is not part of the comparison: this row still counts as identical to the
    // stored request below.
    add_request("same", "c", std::string("G"), 0, stored, std::string(R"({"response":[{"name":"kept","code":200}]})"));
    auto other_headers = stored;
    other_headers.headers = {{.key = "H", .value = "v"}};
    add_request("headers", "c", std::nullopt, 1, other_headers);
    add_request("elsewhere", "c", std::nullopt, 2, request("GET", "x.io/orders/1"));
    add_request("blank", "c", std::nullopt, 3, request("GET", ""));

    // Method case, scheme, host case, id and fragment all differ from the stored request, yet the
    // key is again "GET x.io/users/{}". So "same" and "headers" match, but neither is identical,
    // and "elsewhere" has another path.
    auto query = request("get", "https://X.io/users/2#top");
    // A null except leaves out nothing, just as a missing one does in the next call.
    auto outcome = m_app.call(
        "similar_requests", {{"collectionId", "c"}, {"data", request_json(query)}, {"except", nullptr}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(write_json(outcome.value),
        R"([{"id":"same","name":"same","location":"F › G","identical":false},)"
        R"({"id":"headers","name":"headers","location":"","identical":false}])");

    // Only "same" is identical now; "headers" has the same endpoint but one header more.
    auto copy = m_app.call("similar_requests", {{"collectionId", "c"}, {"data", request_json(stored)}});
    ASSERT_TRUE(copy.ok);
    EXPECT_EQ(write_json(copy.value),
        R"([{"id":"same","name":"same","location":"F › G","identical":true},)"
        R"({"id":"headers","name":"headers","location":"","identical":false}])");

    // except takes one request out of the answer, so a stored request need not be reported as
    // similar to itself.
    auto except = m_app.call(
        "similar_requests", {{"collectionId", "c"}, {"data", request_json(stored)}, {"except", "same"}});
    EXPECT_EQ(write_json(except.value), R"([{"id":"headers","name":"headers","location":"","identical":false}])");

    // A url of white space only matches nothing, not even the stored request with a blank url.
    auto blank = m_app.call("similar_requests", {{"collectionId", "c"}, {"data", request_json(request("GET", " \t"))}});
    EXPECT_EQ(write_json(blank.value), "[]");

    // A url of null is a type error in the data argument; it is not read as a blank url.
    auto bad = m_app.call("similar_requests", {{"collectionId", "c"}, {"data", Json {{"url", nullptr}}}});
    EXPECT_EQ(bad.failure_text(),
        "invalid args `data` for command `similar_requests`: invalid type: null, expected a string");
}

// A complete, valid example for the item. Headers are pairs of name and value, and one value is
// empty on purpose. The member "extra" is unknown to the command and must be ignored: the stored
// document below does not hold it.
Json example_args(const std::string& id)
{
    return Json {{"id", id},
        {"example",
            {{"name", "Created"}, {"code", 201}, {"status", "Created"},
                {"headers", Json::array({Json::array({"Content-Type", "application/json"}), Json::array({"X", ""})})},
                {"body", "{\"ok\":true}"}, {"language", "json"},
                {"request", {{"method", "POST"}, {"url", "https://x.io/items?a=1"}}}, {"extra", 1}}}};
}

TEST_F(DataModelCommands, SaveResponseExampleStoresThePostmanResponse)
{
    add_collection("c");
    add_folder("F", "c", std::nullopt, 0);
    // This response lives in the raw source of the request, not in the examples table, and must be
    // listed ahead of the table's rows.
    add_request("r", "c", std::nullopt, 1, request("POST", "x.io/items"),
        std::string(R"({"response":[{"id":"k","name":"kept","code":200,"body":"[1]"}]})"));
    // Two rows with sorts 0 and 1; the second has no name.
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e0', 'r', 0, '{\"name\":\"zero\"}', 1), "
         "('e1', 'r', 1, '{}', 2)");

    auto outcome = m_app.call("save_response_example", example_args("r"));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    // One response from the raw source, the two rows above and the new one.
    ASSERT_EQ(outcome.value.size(), 4u);
    // The id is null although the raw response has the id "k": it is not a row that
    // delete_response_example could take away. The language comes out as json although the
    // response names none.
    EXPECT_EQ(write_json(outcome.value[0]),
        R"({"id":null,"name":"kept","code":200,"status":"","headers":[],"body":"[1]","language":"json","request":null})");
    EXPECT_EQ(outcome.value[1]["id"], "e0");
    // An example without a name is shown by its place in the list counted from 1, so index 2 gives
    // "#3".
    EXPECT_EQ(outcome.value[2]["name"], "#3");
    auto saved = outcome.value[3];
    EXPECT_EQ(write_json(saved["headers"]),
        R"([{"key":"Content-Type","value":"application/json","enabled":true},{"key":"X","value":"","enabled":true}])");
    // The request is given back as one line of method and url, not as the object that was sent.
    EXPECT_EQ(saved["request"], "POST https://x.io/items?a=1");
    EXPECT_FALSE(saved.contains("requestBody"));
    EXPECT_FALSE(saved.contains("recorded"));

    auto id = saved["id"].get<std::string>();
    // The new row follows the largest sort of the item, 1, and so gets 2. The raw response does
    // not count.
    EXPECT_EQ(text("SELECT sort FROM examples WHERE id = '" + id + "'"), "2");
    auto stored = text("SELECT data FROM examples WHERE id = '" + id + "'");
    // The sent example is turned into Postman's shape. The url is taken apart, so x.io becomes the
    // host parts x and io, header pairs become key and value objects, and language becomes the
    // preview language. The text is compared as a whole, so the order of members matters.
    EXPECT_EQ(stored,
        R"({"name":"Created","originalRequest":{"method":"POST","header":[],"url":{"raw":"https://x.io/items?a=1",)"
        R"("protocol":"https","host":["x","io"],"path":["items"]}},"status":"Created","code":201,)"
        R"("_postman_previewlanguage":"json","header":[{"key":"Content-Type","value":"application/json"},)"
        R"({"key":"X","value":""}],"cookie":[],"body":"{\"ok\":true}"})");

    // The id from the answer is the row's own id, so it can be passed straight to the delete
    // command.
    EXPECT_EQ(m_app.call("delete_response_example", {{"id", id}}).value, Json());
    // Only the new row is gone; e0 and e1 stay.
    EXPECT_EQ(text("SELECT count(*) FROM examples WHERE item_id = 'r'"), "2");
    // Deleting an unknown id succeeds with null, so a repeated delete does no harm.
    auto missing = m_app.call("delete_response_example", {{"id", "nothing"}});
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(missing.value, Json());
}

TEST_F(DataModelCommands, SaveResponseExampleRefusals)
{
    add_collection("c");
    add_folder("F", "c", std::nullopt, 0);
    add_request("r", "c", std::nullopt, 1, request("GET", "x.io"));
    // Both lambdas start from fresh valid arguments and change one member, so a case can fail only
    // for that member.
    auto without = [](const char* key) {
        auto args = example_args("r");
        args["example"].erase(key);
        return args;
    };
    auto with = [](const char* key, Json value) {
        auto args = example_args("r");
        args["example"][key] = std::move(value);
        return args;
    };
    const std::string prefix = "invalid args `example` for command `save_response_example`: ";
    struct Case {
        Json args;
        std::string failure;
    };
    // The first two cases pass the reading of arguments and fail on the item: F exists, but as a
    // folder, and so is not found as a request. The others fail while the example is read. There
    // 70000 is above 65535, the largest u16, and 200.5 is not an integer.
    const Case cases[] = {
        {example_args("F"), "Not found: request F"},
        {example_args("gone"), "Not found: request gone"},
        {without("language"), prefix + "missing field `language`"},
        {with("code", 70000), prefix + "invalid value: integer `70000`, expected u16"},
        {with("code", 200.5), prefix + "invalid type: floating point `200.5`, expected u16"},
        {with("headers", Json::array({Json::array({"only"})})),
            prefix + "invalid length 1, expected a tuple of size 2"},
        {with("headers", Json::array({Json::array({"a", 1})})),
            prefix + "invalid type: integer `1`, expected a string"},
        {with("request", Json {{"url", 5}}), prefix + "invalid type: integer `5`, expected a string"},
    };
    for (const auto& c : cases) {
        auto outcome = m_app.call("save_response_example", c.args);
        EXPECT_FALSE(outcome.ok) << c.failure;
        EXPECT_EQ(outcome.failure_text(), c.failure);
    }
    // No refusal may leave a row behind.
    EXPECT_EQ(text("SELECT count(*) FROM examples"), "0");

    // Poisoning comes last because the row count above still needs the lock. From here on the four
    // commands must report the lock and not give an empty or partial answer.
    m_app.db()->poison();
    EXPECT_EQ(m_app.call("save_response_example", example_args("r")).failure_text(), "Database lock is poisoned");
    EXPECT_EQ(m_app.call("delete_response_example", {{"id", "x"}}).failure_text(), "Database lock is poisoned");
    EXPECT_EQ(m_app.call("find_duplicates", {{"collectionId", "c"}}).failure_text(), "Database lock is poisoned");
    EXPECT_EQ(m_app.call("similar_requests", {{"collectionId", "c"}, {"data", Json::object()}}).failure_text(),
        "Database lock is poisoned");
}

} // namespace
} // namespace lk
