// OpenAPI and Swagger files through the whole import road into a real database.
#include <algorithm>

#include "db/postman_raw_store.h"
#include "importers/pipeline_fixture.h"

namespace lk::testing {
namespace {

class OpenApiPipeline : public PipelineFixture {
protected:
    // Reads a fixture whole. LARKSPIRE_SOURCE_DIR must be set to the root of the source tree, and
    // binary mode keeps the bytes as they are on disk.
    static std::string openapi_fixture(const std::string& name)
    {
        std::ifstream in(std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/importers/openapi/fixtures/" + name,
            std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Puts location and message in one string and keeps the report's order, so a test compares the
    // whole list and notices an extra, missing or moved warning.
    static std::vector<std::string> warning_texts(const importers::ImportReport& report)
    {
        std::vector<std::string> texts;
        for (const auto& warning : report.warnings)
            texts.push_back(warning.location + ": " + warning.message);
        return texts;
    }
};

struct DescriptionCase {
    const char* file;
    const char* schema;
    std::int64_t requests;
};

// Adds the test parameter to the shared fixture, so each description runs as a test of its own.
class OpenApiPipelineFiles : public OpenApiPipeline, public ::testing::WithParamInterface<DescriptionCase> { };

TEST_P(OpenApiPipelineFiles, DescriptionBecomesACollection)
{
    const auto& c = GetParam();
    auto report = import_one(c.file, openapi_fixture(c.file));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(report.collections[0].schema, c.schema);
    EXPECT_EQ(report.collections[0].name, "Swagger Petstore");
    // Counts over the whole items table, so the number is right only if this import is the one
    // thing that put requests there.
    EXPECT_EQ(count("items WHERE kind = 'request'"), c.requests);
    // What the page checks responses against is kept with the collection.
    auto guard = db->lock();
    auto raw = db::load_postman_raw(guard.value().connection(), db::RawTable::Collections, report.collections[0].id);
    // The load can fail, or succeed and find nothing; both are ruled out before the value is
    // dereferenced.
    ASSERT_TRUE(raw.ok() && raw.value());
    auto kept = parse_json(*raw.value()).release_value()["_larkspire_openapi"];
    // One operation is kept per request, so the same expected number serves both checks.
    EXPECT_EQ(kept["operations"].size(), static_cast<std::size_t>(c.requests));
    // The Swagger 2.0 file is checked at this path too, so its schemas have to be kept under
    // components/schemas and not under definitions.
    EXPECT_TRUE(kept["components"]["schemas"].contains("Pet") || kept["components"]["schemas"].contains("Error"));
}

// The 3.0 petstore runs once as YAML and once as JSON with equal expectations: the notation may
// not change the result.
INSTANTIATE_TEST_SUITE_P(JsonAndYaml, OpenApiPipelineFiles,
    ::testing::Values(DescriptionCase {"petstore-3.0.yaml", "OpenAPI 3.0.0", 3},
        DescriptionCase {"petstore-3.0.json", "OpenAPI 3.0.0", 3},
        DescriptionCase {"petstore-expanded-swagger-2.0.json", "Swagger 2.0", 4}));

// Limits that need a word to the user become warnings, while features that can't be carried over
// are counted by name under unsupported.
TEST_F(OpenApiPipeline, NotesBecomeWarningsAndUnsupportedFeatures)
{
    const std::string document = R"({"openapi": "3.1.0", "info": {"title": "Notes"},
        "components": {"securitySchemes": {"d": {"type": "http", "scheme": "digest"},
                                           "k": {"type": "apiKey", "name": "k"}}},
        "paths": {
          "/a": {"servers": [{"url": "/relative"}], "get": {"security": [{"d": []}], "callbacks": {"x": {}},
                  "parameters": [{"name": "s", "in": "cookie", "example": "1"}, {"$ref": "other.yaml#/p"}]}},
          "/b": {"get": {"security": [{"k": []}]}, "put": {"security": [{"d": []}]}}},
        "webhooks": {"w": {}}})";
    auto report = import_one("notes.json", document);
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(warning_texts(report),
        (std::vector<std::string> {
            "Notes: The description gives no server address: fill in the collection variable baseUrl",
            "Notes: A reference to another file, other.yaml#/p, is not followed: what it describes is left empty",
            "Notes: Cookie parameters go in a Cookie header: 1",
            "Notes: Operations whose own servers give no full address: 1. Their requests go to baseUrl"}));
    // A feature that is not listed counts as 0, so a missing entry fails its comparison instead of
    // dereferencing end().
    auto feature = [&](const std::string& name) {
        auto found = std::find_if(report.unsupported.begin(), report.unsupported.end(),
            [&](const auto& entry) { return entry.feature == name; });
        return found == report.unsupported.end() ? std::uint64_t(0) : found->count;
    };
    // One callback on GET /a and one webhook share a single entry, hence 2. Digest is also 2, from
    // GET /a and PUT /b, and the key without a location is 1, from GET /b.
    EXPECT_EQ(feature("Webhooks and callbacks"), 2u);
    EXPECT_EQ(feature("Auth: digest"), 2u);
    EXPECT_EQ(feature("Auth: API key without a location"), 1u);
    EXPECT_EQ(report.unsupported.size(), 3u);
}

// Without an info title the collection is named after the file, api.json giving api. Empty paths
// still make a collection, and the language chosen for the import reaches the warning text.
TEST_F(OpenApiPipeline, WarningsInRussian)
{
    auto report = import_one("api.json", R"({"openapi": "3.0.0", "paths": {}})", Lang::Ru);
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].name, "api");
    EXPECT_EQ(warning_texts(report),
        std::vector<std::string> {"api: В описании нет адреса сервера: заполните переменную коллекции baseUrl"});
}

} // namespace
} // namespace lk::testing
