/*
 * Seeds one request with examples from two sources, responses inside its kept Postman JSON and
 * rows of the examples table, then checks that loading and exporting both put the kept ones first.
 */
#include "export/export_fixture.h"

#include "export/example_rows.h"

namespace lk::testing {
namespace {

class SavedExamplesExport : public ExportFixture {
protected:
    void SetUp() override
    {
        add_collection("c1");
        add_item("r1", "c1", "", "request", 0, R"({"method":"GET","url":"https://api.test/a"})");
        exec(
            R"(UPDATE items SET postman_raw = '{"name":"r1","response":[{"name":"Kept","code":200},{"code":404},7]}' WHERE id = 'r1')");
        // x2 is inserted first and has the earlier created_at, so x1 can come before it only by
        // sort.
        exec(R"(INSERT INTO examples (id, item_id, sort, data, created_at) VALUES
            ('x2', 'r1', 1, '{"name":"Recorded","code":201,"body":"b","_larkspire_recorded":true}', 2),
            ('x1', 'r1', 0, '{"code":500}', 3))");
    }
};

TEST_F(SavedExamplesExport, KeptResponsesComeFirstThenStoredRowsInTheirOrder)
{
    std::vector<exporting::ExampleRow> rows;
    {
        // The enclosing block releases the database lock before the export command runs below.
        auto guard = app.db()->lock();
        auto loaded = exporting::load_request_examples(guard.value().connection(), "r1");
        ASSERT_TRUE(loaded.ok());
        rows = loaded.release_value();
    }
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> names, ids;
    for (const auto& row : rows) {
        names.push_back(row.name);
        ids.push_back(row.id.value_or("-"));
    }
    // The kept 7 is no object and takes neither a row nor a number, so x1 is "#3". The export
    // still writes it.
    EXPECT_EQ(names, (std::vector<std::string> {"Kept", "#2", "#3", "Recorded"}));
    EXPECT_EQ(ids, (std::vector<std::string> {"-", "-", "x1", "x2"}));
    EXPECT_TRUE(rows[3].recorded);

    ok("export_collection", {{"id", "c1"}, {"path", out_path("out.json")}});
    auto responses = read_json(out_path("out.json"))["item"][0]["response"];
    EXPECT_EQ(responses, Json::parse(R"([{"name":"Kept","code":200},{"code":404},7,
        {"code":500},{"name":"Recorded","code":201,"body":"b"}])"));
}

} // namespace
} // namespace lk::testing
