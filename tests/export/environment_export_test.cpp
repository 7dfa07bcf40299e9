/*
 * Runs the export_environment command on rows seeded straight into the database and checks the
 * JSON file it leaves behind. One seeded environment carries a kept Postman document and the other
 * has none, which decides where the exported id comes from. The helper returns the parsed file,
 * and repeated calls within a test write to the same path.
 */
#include "export/export_fixture.h"

namespace lk::testing {
namespace {

class EnvironmentExport : public ExportFixture {
protected:
    void SetUp() override
    {
        exec(
            R"(INSERT INTO environments (id, name, is_global, sort, variables, postman_raw, created_at, updated_at) VALUES
            ('e1', 'Staging', 0, 0, '[{"key":"host","value":"api.test","enabled":true,"secret":false},
              {"key":"token","value":"t-secret","enabled":false,"secret":true}]',
             '{"id":17,"name":"Old","values":[],"extra":true}', 1, 1),
            ('g1', 'Globals', 1, 1, '[]', NULL, 1, 1))");
    }

    Json export_environment(const std::string& id, Json extra = Json::object())
    {
        // Set after the caller's options, so id and path win over keys of the same name in extra.
        extra["id"] = id;
        extra["path"] = out_path("env.json");
        EXPECT_EQ(ok("export_environment", extra), Json());
        return read_json(out_path("env.json"));
    }
};

TEST_F(EnvironmentExport, SecretsAreWrittenEmptyUnlessAskedFor)
{
    struct Case {
        Json args;
        std::string token_value;
    };
    for (const auto& [args, token_value] : std::vector<Case> {
             {Json::object(), ""},
             {{{"includeSecrets", false}}, ""},
             {{{"includeSecrets", true}}, "t-secret"},
         }) {
        SCOPED_TRACE(args.dump());
        auto written = export_environment("e1", args);
        // The kept document supplies the id 17, but its name "Old" gives way to the row's
        // "Staging" and its "extra" key is not written.
        auto expected = Json::parse(R"({"id":17,"name":"Staging","values":[
            {"key":"host","value":"api.test","type":"default","enabled":true},
            {"key":"token","value":"","type":"secret","enabled":false}],
            "_postman_variable_scope":"environment","_postman_exported_using":"Larkspire/0.8.1"})");
        expected["values"][1]["value"] = token_value;
        EXPECT_EQ(written, expected);
    }
}

TEST_F(EnvironmentExport, GlobalsWithoutKeptJsonGetAFreshId)
{
    auto first = export_environment("g1");
    auto second = export_environment("g1");
    EXPECT_EQ(first["_postman_variable_scope"], "globals");
    EXPECT_EQ(first["values"], Json::array());
    // A UUID in hyphenated text has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
    EXPECT_NE(first["id"], second["id"]);
}

TEST_F(EnvironmentExport, AMissingEnvironmentWritesNothing)
{
    EXPECT_EQ(
        fails("export_environment", {{"id", "nope"}, {"path", out_path("env.json")}}), "Not found: environment nope");
    EXPECT_FALSE(std::filesystem::exists(out_path("env.json")));
}

} // namespace
} // namespace lk::testing
