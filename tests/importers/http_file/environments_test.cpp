// Environments of .http folders: shared values, stable ids, private values as secrets.
#include <gmock/gmock.h>

#include "db/import_rows.h"
#include "importers/http_file/http_environments.h"
#include "importers/pipeline_fixture.h"

namespace lk::testing {
namespace {

using namespace importers::http_file;

TEST(HttpEnvironments, SharedValuesComeFirstUnlessOverridden)
{
    // The third member of a value marks it private: c is given true here and comes out with type
    // secret, while b is left at the default.
    HttpFileEnvironments environments {
        {"$shared", {{"a", "1"}, {"b", "2"}}}, {"dev", {{"b", "dev-b"}, {"c", "3", true}}}, {"Prod", {}}};
    auto documents = http_client_environments("", environments);
    // Three entries give two documents, because $shared is merged into the others instead of
    // becoming an environment itself.
    ASSERT_EQ(documents.size(), 2u);
    // Prod comes out before dev although it is listed after it, as in byte order, where upper case
    // sorts before lower case.
    EXPECT_EQ(documents[0]["name"], "Prod");
    // An overridden value keeps its shared place: b stays second but carries dev-b, and c, which
    // only dev has, follows the shared ones.
    EXPECT_EQ(documents[1], Json::parse(R"({"id":"http-client-54b826d24af397c4","name":"dev","values":[
        {"key":"a","value":"1","enabled":true,"type":"default"},
        {"key":"b","value":"dev-b","enabled":true,"type":"default"},
        {"key":"c","value":"3","enabled":true,"type":"secret"}],"_postman_variable_scope":"environment"})"));
    // Prod has no values of its own and still receives a and b.
    EXPECT_EQ(documents[0]["values"].size(), 2u);
}

TEST(HttpEnvironments, IdsDependOnFolderAndName)
{
    // The literal pins how the id is derived. A changed derivation would give other ids for the
    // same folder and name, and a repeated import relies on them being stable.
    EXPECT_EQ(http_environment_id("api", "Prod"), "http-client-0d2a5f86726b709e");
    EXPECT_NE(http_environment_id("other", "Prod"), http_environment_id("api", "Prod"));
    // Shared values with no named environment beside them give no document.
    EXPECT_TRUE(http_client_environments("api", {{"$shared", {{"a", "1"}}}}).empty());
}

class HttpEnvironmentPipeline : public PipelineFixture { };

TEST_F(HttpEnvironmentPipeline, PrivateValuesAreStoredAsSecretsAndReported)
{
    write_file("api/requests.http", "GET {{host}}/a\nAuthorization: Bearer {{token}}\n");
    write_file("api/http-client.env.json", R"({"$shared": {"host": "http://127.0.0.1"}, "dev": {"user": "me"}})");
    write_file("api/http-client.private.env.json", R"({"dev": {"token": "t0ps3cret", "user": "private-me"}})");
    auto report = report_of(importers::read_import_paths({dir / "api"}, Lang::En), importers::DirectMode {});
    ASSERT_EQ(report.collections.size(), 1u);
    ASSERT_EQ(report.environments.size(), 1u);
    std::vector<std::string> warnings;
    for (const auto& warning : report.warnings)
        warnings.push_back(warning.location + ": " + warning.message);
    // user is listed before token although the private file has them the other way round: it
    // already had its place from the public file.
    EXPECT_THAT(warnings,
        ::testing::Contains("api/http-client.env.json \u203A dev: Values of the private environment file stored as "
                            "secrets: user, token"));
    auto guard = db->lock();
    auto stored = db::load_environment(guard.value().connection(), report.environments[0].id).release_value();
    std::vector<std::string> rows;
    for (const auto& variable : stored.variables)
        rows.push_back(variable.key + "=" + variable.value + (variable.secret ? " secret" : ""));
    // The private value of user replaces the public "me" and turns the variable into a secret,
    // while host, which comes from $shared, stays plain.
    EXPECT_EQ(
        rows, (std::vector<std::string> {"host=http://127.0.0.1", "user=private-me secret", "token=t0ps3cret secret"}));
}

TEST_F(HttpEnvironmentPipeline, ImportingAgainFindsTheSameEnvironment)
{
    write_file("api/http-client.env.json", R"({"dev": {"user": "me"}})");
    auto sources = importers::read_import_paths({dir / "api"}, Lang::En);
    // This report is dropped: the call is there to put the environment into the database for the
    // second run to find.
    report_of(sources, importers::DirectMode {});
    auto outcome = run(sources, importers::PlanMode {});
    EXPECT_FALSE(std::holds_alternative<importers::ImportReport>(outcome)) << "the second import should plan a merge";
}

} // namespace
} // namespace lk::testing
