/*
 * Imports collections and environments kept as folders of YAML files, from disk and from zip
 * archives, and checks what the report says of them. A directory with .resources/definition.yaml
 * is the root of one collection and takes in what lies below it, while environment files outside
 * such roots are read on their own. Broken and unsupported files are reported without stopping the
 * rest.
 */
#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

class FolderImport : public PipelineFixture { };

TEST_F(FolderImport, AFolderFormatCollectionOnDiskIsOneCollection)
{
    write_file("api/.resources/definition.yaml", "name: Api\nextra: 1\n");
    write_file("api/list.request.yaml", "$kind: http-request\nurl: https://h/list\n");
    write_file("api/s.request.yaml", "$kind: grpc-request\n");
    write_file("api/bad.request.yaml", "$kind: [");
    write_file("api/loose.json", R"({"name":"E","values":[]})");
    write_file("root/sub/.resources/definition.yaml", "name: Sub\n");
    write_file("root/env.json", R"({"name":"E","values":[]})");
    write_file("root/.git/x.json", R"({"name":"Hidden","values":[]})");
    write_file("root/node_modules/y.json", R"({"name":"Hidden","values":[]})");

    // api is a collection itself, so its source is api/, while root is a plain folder in which sub
    // is found. The files below .git and node_modules are shaped like environments too, so the
    // count of one shows that they were left out.
    auto report = report_of(importers::read_import_paths({dir / "api", dir / "root"}, Lang::En));
    ASSERT_EQ(report.collections.size(), 2u);
    EXPECT_EQ(report.collections[0].source, "api/");
    EXPECT_EQ(report.collections[0].schema, "3.0");
    EXPECT_EQ(report.collections[0].requests, 1u);
    EXPECT_EQ(report.collections[1].source, "root/sub");
    ASSERT_EQ(report.environments.size(), 1u); // loose.json in the collection folder is not read on its own
    EXPECT_EQ(report.environments[0].source, "root/env.json");
    // The gRPC request is not here: a file that can be parsed but not used goes to unsupported,
    // one that cannot be parsed goes to skipped.
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].source, "api/ \u203A bad.request.yaml");
    EXPECT_TRUE(report.skipped[0].reason.starts_with("Broken YAML: ")) << report.skipped[0].reason;
    std::vector<std::string> features;
    for (const auto& feature : report.unsupported)
        features.push_back(feature.feature + " × " + std::to_string(feature.count) + ": " + feature.note);
    EXPECT_EQ(features,
        (std::vector<std::string> {
            "Requests: gRPC × 1: Not imported: Larkspire has no such requests yet. Their files are kept with the "
            "collection.",
            "Fields of Postman v3 files × 1: Kept with the collection but not used: extra.",
        }));
}

TEST_F(FolderImport, CollectionRootsInAnArchive)
{
    // v2 has a definition of its own but lies inside team/api, so it becomes a folder of that
    // collection and not a second one. README.md is passed over without an entry.
    auto archive = ZipBuilder()
                       .add("team/api/.resources/definition.yaml", "name: Api\n")
                       .add("team/api/v2/.resources/definition.yaml", "name: V2\n")
                       .add("team/api/v2/r.request.yaml", "$kind: http-request\nurl: https://h/r\n")
                       .add("team/api/README.md", "text")
                       .add("Team/.Resources/definition.yaml", "name: No\n")
                       .add("broken/.resources/definition.yaml", "name: [")
                       .bytes();
    auto report = import_one("repo.zip", archive);
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].source, "repo.zip \u203A team/api");
    EXPECT_EQ(report.collections[0].name, "Api");
    EXPECT_EQ(report.collections[0].folders, 1u);
    EXPECT_EQ(report.collections[0].requests, 1u);
    ASSERT_EQ(report.skipped.size(), 1u); // the case-changed "Team/.Resources" is no root, and quiet
    // A broken definition costs the whole root, so the source names the folder and not the file.
    EXPECT_EQ(report.skipped[0].source, "repo.zip \u203A broken");
    EXPECT_TRUE(report.skipped[0].reason.starts_with("Broken YAML in the collection's definition: "))
        << report.skipped[0].reason;
}

TEST_F(FolderImport, EnvironmentFilesOfTheFolderFormat)
{
    // Neither file has a collection root above it, so each is read as an environment by itself,
    // with its full path in the archive as the source.
    auto archive =
        ZipBuilder()
            .add("postman/environments/dev.environment.yaml", "name: Dev\nvalues:\n  - key: host\n    value: a\n")
            .add("postman/globals/workspace.globals.yaml", "name: Globals\nvalues:\n  - key: g\n    value: '1'\n")
            .bytes();
    auto report = import_one("repo.zip", archive);
    ASSERT_EQ(report.environments.size(), 2u) << (report.skipped.empty() ? "" : report.skipped[0].reason);
    EXPECT_EQ(report.environments[0].name, "Dev");
    EXPECT_EQ(report.environments[0].variables, 1u);
    EXPECT_FALSE(report.environments[0].is_global);
    EXPECT_TRUE(report.environments[1].is_global);
    EXPECT_EQ(report.environments[1].source, "repo.zip \u203A postman/globals/workspace.globals.yaml");
    EXPECT_EQ(count("environments WHERE name = 'Dev' AND variables LIKE '%host%'"), 1);
}

} // namespace
} // namespace lk::testing
