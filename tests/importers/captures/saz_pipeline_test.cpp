/*
 * Runs whole capture files through the import and checks the report a user gets: collections,
 * warnings in order, and skipped files. SAZ archives are built in memory with ZipBuilder, a
 * Charles session as a JSON string, and import_one takes the file name and the bytes. The name
 * matters, since the collection and the warning location carry it without its extension.
 */
#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

class SazPipeline : public PipelineFixture { };

// The Access-Control-Request-Method header is what marks an OPTIONS request as a preflight. The
// number gives each its own path, so that two of them are not repeats of one call.
std::string preflight(int i)
{
    return "OPTIONS /p" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\nAccess-Control-Request-Method: POST\r\n\r\n";
}

TEST_F(SazPipeline, ASessionOfPreflightsOnlyIsSkippedWithItsNotes)
{
    ZipBuilder zip;
    // Session 3 has a response but no request, so it is the one transaction counted as incomplete;
    // the two preflights are counted apart from it.
    zip.add("raw/1_c.txt", preflight(1)).add("raw/2_c.txt", preflight(2)).add("raw/3_s.txt", "HTTP/1.1 200 OK\r\n\r\n");
    auto report = import_one("trace.saz", zip.bytes(), Lang::Ru);
    EXPECT_TRUE(report.collections.empty());
    ASSERT_EQ(report.warnings.size(), 2u);
    EXPECT_EQ(report.warnings[0].message, "Пропущено транзакций вне HTTP, незавершённых или повреждённых: 1");
    EXPECT_EQ(report.warnings[1].message, "Предварительные запросы CORS (OPTIONS) пропущены: 2");
    EXPECT_EQ(report.warnings[1].location, "trace");
    // With no request left there is no collection, and the file is reported as skipped with a
    // reason, while the warnings are still kept.
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].reason, "В сессии нет HTTP-запросов для импорта");
}

TEST_F(SazPipeline, RequestsWithCredentialsBecomeACollection)
{
    ZipBuilder zip;
    // The request is imported with its Authorization header; the warning is the only sign that a
    // credential may have come along.
    zip.add("raw/1_c.txt", "GET /me HTTP/1.1\r\nHost: api:443\r\nAuthorization: Bearer t\r\n\r\n")
        .add("raw/1_s.txt", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{}");
    auto report = import_one("trace.saz", zip.bytes());
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].schema, "Fiddler SAZ");
    EXPECT_EQ(report.collections[0].requests, 1u);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0].message,
        "Requests with Cookie or Authorization headers that can hold credentials: 1. Remove them, or put them into "
        "variables");
}

TEST_F(SazPipeline, AHundredThousandSessionsEndWithACountedReport)
{
    ZipBuilder zip;
    // The sessions differ only in their number, so the first call is kept and the other 99,999 are
    // counted in a single warning instead of one each.
    for (int i = 0; i < 100'000; ++i)
        zip.add("raw/" + std::to_string(i) + "_c.txt", "GET /same HTTP/1.1\r\nHost: h\r\n\r\n");
    auto report = import_one("many.saz", zip.bytes());
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].requests, 1u);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0].message, "Repeats of a call are left out, each call comes once: 99999");
}

} // namespace
} // namespace lk::testing

namespace lk::testing {
namespace {

TEST_F(SazPipeline, ACharlesSessionIsACaptureOfItsOwn)
{
    // Each item sets off one of the warnings: CONNECT is the skipped transaction, "AA==" decodes
    // to a single zero byte and so is a binary body, and the Authorization header is the possible
    // credential.
    Json session = Json::array(
        {Json {{"method", "GET"}, {"scheme", "https"}, {"host", "api"}, {"path", "/me"},
             {"request", {{"header", {{"headers", {{{"name", "Authorization"}, {"value", "Bearer t"}}}}}}}},
             {"response", {{"status", 200}, {"body", {{"encoded", "AA=="}}}}}},
            Json {{"method", "CONNECT"}, {"host", "api"}}});
    auto report = import_one("session.chlsj", session.dump());
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].schema, "Charles JSON");
    EXPECT_EQ(report.collections[0].name, "session");
    std::vector<std::string> messages;
    for (const auto& warning : report.warnings)
        messages.push_back(warning.message);
    // The whole list is compared, so the order of the warnings is fixed too.
    EXPECT_EQ(messages,
        (std::vector<std::string> {"Non-HTTP, incomplete or unreadable transactions skipped: 1",
            "Binary or unreadable bodies skipped: 1",
            "Requests with Cookie or Authorization headers that can hold credentials: 1. Remove them, or put them into "
            "variables"}));
}

} // namespace
} // namespace lk::testing
