/*
 * Runs the history commands through the fixture's ok and fails, which give back a command's answer
 * or its failure text. Rows are written with plain SQL, so each test sets the times and stored
 * texts itself, broken ones included, and then reads them back through history_list and
 * history_get. The expected ids count up from 1, so every test relies on starting with an empty
 * history table.
 */
#include <gtest/gtest.h>

#include "documents/request_data.h"
#include "workspace_fixture.h"

namespace lk {
namespace {

class History : public testing::WorkspaceFixture {
protected:
    // The table hands out the ids, so row i gets created_at i but id i + 1. After add_rows(3) on
    // an empty table the ids are 1, 2 and 3 with times 0, 1 and 2.
    void add_rows(int n)
    {
        for (int i = 0; i < n; ++i)
            exec("INSERT INTO history (created_at, method, url, request) VALUES (" + std::to_string(i) +
                ", 'GET', 'http://x/" + std::to_string(i) + "', '{}')");
    }

    // Keeps the order of the answer, so comparing the result checks the sorting as well as the
    // choice of rows.
    std::vector<std::int64_t> ids(Json args)
    {
        std::vector<std::int64_t> out;
        for (const auto& entry : ok("history_list", std::move(args)))
            out.push_back(entry["id"].get<std::int64_t>());
        return out;
    }
};

TEST_F(History, ListsNewestFirstWithEveryColumn)
{
    EXPECT_EQ(ok("history_list"), Json::array());
    exec("INSERT INTO history (created_at, item_id, name, method, url, status, duration_ms, size, error, request) "
         "VALUES (7, 'it', 'Users', 'POST', 'http://a', 201, 12.5, 30, NULL, '{}'), "
         "(8, NULL, NULL, 'GET', 'http://b', NULL, NULL, NULL, 'refused', '{}'), "
         "(9, NULL, NULL, 'GET', 'http://c', 200, 3, 1, NULL, '{}')");
    // A null limit or before counts as one left out.
    auto listed = ok("history_list", {{"limit", nullptr}, {"before", nullptr}});
    ASSERT_EQ(listed.size(), 3u);
    // The oldest row comes last. Comparing the written text checks the order of the fields too,
    // which comparing values one by one would miss.
    EXPECT_EQ(write_json(listed[2]),
        R"({"id":1,"createdAt":7,"itemId":"it","name":"Users","method":"POST","url":"http://a","status":201,"durationMs":12.5,"size":30,"error":null})");
    EXPECT_EQ(write_json(listed[1]),
        R"({"id":2,"createdAt":8,"itemId":null,"name":null,"method":"GET","url":"http://b","status":null,"durationMs":null,"size":null,"error":"refused"})");
    // An integer duration is read as a number too.
    EXPECT_EQ(listed[0]["durationMs"], 3.0);
}

TEST_F(History, PagesAreClamped)
{
    // More rows than both the default page of 200 and the largest page of 1000, so both bounds
    // show in the sizes below.
    add_rows(1205);
    struct Case {
        Json args;
        std::size_t size;
    };
    // Limits below 1 are raised to 1, and 5000 is cut to 1000. The before bound leaves its own id
    // out: before 3 allows ids 2 and 1, so a limit of 3 still gives two rows, and before 1 gives
    // none.
    const Case cases[] = {
        {Json::object(), 200},
        {{{"limit", 0}}, 1},
        {{{"limit", -7}}, 1},
        {{{"limit", 5000}}, 1000},
        {{{"limit", 3}, {"before", 1}}, 0},
        {{{"limit", 3}, {"before", 3}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.args).size(), c.size) << c.args.dump();
    EXPECT_EQ(ids({{"limit", 2}}), (std::vector<std::int64_t> {1205, 1204}));
    EXPECT_EQ(ids({{"limit", 2}, {"before", 1204}}), (std::vector<std::int64_t> {1203, 1202}));
    EXPECT_EQ(fails("history_list", {{"limit", 1.5}}),
        "invalid args `limit` for command `history_list`: invalid type: floating point `1.5`, expected i64");
}

TEST_F(History, GetAnswersTheDocumentsOrTheirDefaults)
{
    // Row 1 has readable documents and a body of one byte, row 2 has a request that is not JSON
    // and no response, and row 3 has a response cut short.
    exec("INSERT INTO history (created_at, method, url, request, response, body) VALUES "
         "(1, 'GET', 'u', '{\"method\":\"PUT\",\"url\":\"http://x\"}', '{\"status\":200}', x'00'), "
         "(2, 'GET', 'u', 'not json', NULL, NULL), "
         "(3, 'GET', 'u', '{}', '{broken', NULL)");
    auto first = ok("history_get", {{"id", 1}});
    ASSERT_TRUE(first.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : first.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"entry", "request", "response", "hasBody"}));
    EXPECT_EQ(first["entry"]["id"], 1);
    EXPECT_EQ(first["request"]["method"], "PUT");
    EXPECT_EQ(first["request"]["url"], "http://x");
    EXPECT_EQ(write_json(first["response"]), R"({"status":200})");
    EXPECT_EQ(first["hasBody"], true);

    auto broken = ok("history_get", {{"id", 2}});
    EXPECT_EQ(broken["request"], write_json_value(documents::default_request_data()));
    EXPECT_TRUE(broken["response"].is_null());
    EXPECT_EQ(broken["hasBody"], false);
    EXPECT_TRUE(ok("history_get", {{"id", 3}})["response"].is_null());
    // Reading never rewrites the stored text.
    EXPECT_EQ(scalar_text("SELECT request FROM history WHERE id = 2"), "not json");

    EXPECT_EQ(fails("history_get", {{"id", 42}}), "Not found: history entry 42");
    // A number sent as a string is refused, not converted.
    EXPECT_EQ(fails("history_get", {{"id", "1"}}),
        "invalid args `id` for command `history_get`: invalid type: string \"1\", expected i64");
}

TEST_F(History, DeleteAndClearAndIdsAreNeverReused)
{
    add_rows(3);
    // Deleting an id that does not exist is no error.
    EXPECT_TRUE(ok("history_delete", {{"id", 99}}).is_null());
    EXPECT_TRUE(ok("history_delete", {{"id", 3}}).is_null());
    EXPECT_EQ(ids({}), (std::vector<std::int64_t> {2, 1}));
    EXPECT_TRUE(ok("history_clear").is_null());
    EXPECT_TRUE(ok("history_clear").is_null());
    add_rows(1);
    // Ids 1 to 3 were used, and all their rows are gone by now. The next row still gets 4, so the
    // numbering does not start again from what is left in the table.
    EXPECT_EQ(ids({}), (std::vector<std::int64_t> {4}));
}

} // namespace
} // namespace lk
