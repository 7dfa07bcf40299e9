/*
 * Imports HAR texts through the whole pipeline and checks the report: collection names, schema
 * labels, request counts, warnings and skipped sources. The captures are built in memory, and
 * warnings are flattened to texts so that one comparison covers their wording, number and order.
 */
#include "importers/pipeline_fixture.h"

namespace lk::testing {
namespace {

class HarPipeline : public PipelineFixture {
protected:
    static std::vector<std::string> messages(const importers::ImportReport& report)
    {
        std::vector<std::string> out;
        for (const auto& warning : report.warnings)
            out.push_back(warning.location + ": " + warning.message);
        return out;
    }
};

// A successful response of type image/png is enough for the entry to count as a file of the page.
Json image_entry(std::string url)
{
    return Json {{"request", {{"method", "GET"}, {"url", std::move(url)}}},
        {"response", {{"status", 200}, {"content", {{"mimeType", "image/png"}}}}}};
}

TEST_F(HarPipeline, AllPageFilesGiveAnEmptyCollectionNamedAfterTheFile)
{
    // A capture without calls still gives a collection. Just the last extension is cut from its
    // name, so "site.capture.har" becomes "site.capture".
    Json har {
        {"log", {{"version", "1.1"}, {"entries", {image_entry("http://h/a.png"), image_entry("http://h/b.png")}}}}};
    auto report = import_one("site.capture.har", har.dump());
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].name, "site.capture");
    EXPECT_EQ(report.collections[0].schema, "HAR 1.1");
    EXPECT_EQ(report.collections[0].requests, 0u);
    EXPECT_EQ(messages(report),
        (std::vector<std::string> {
            "site.capture: Files of the page are left out (images, scripts, styles, fonts): 2"}));
}

TEST_F(HarPipeline, NotesComeInTheirOrderInTheRunsLanguage)
{
    Json cookie = Json::array({{{"name", "Cookie"}, {"value", "sid=1"}}});
    Json entries = Json::array({image_entry("http://h/a.png"), Json {{"request", {{"url", "http://h/x"}}}},
        Json {{"request", {{"url", "http://h/x"}}}}, Json {{"request", {{"url", "wss://h/s"}}}},
        Json {{"request",
            {{"method", "OPTIONS"}, {"url", "http://h/x"},
                {"headers", {{{"name", "Access-Control-Request-Method"}, {"value", "GET"}}}}}}},
        Json {{"request", {{"url", "http://h/c"}, {"headers", cookie}}},
            {"response", {{"status", 200}, {"content", {{"text", std::string(1'048'577, 'a')}}}}}}});
    // An empty version is reported as "HAR 1.2".
    Json har {{"log", {{"version", ""}, {"entries", entries}}}};
    auto report = import_one(".har", har.dump(), Lang::Ru);
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].schema, "HAR 1.2");
    EXPECT_EQ(report.collections[0].requests, 2u);
    // The notes have a fixed order of their own: the preflight note precedes the WebSocket one
    // although the entries come the other way round.
    EXPECT_EQ(messages(report),
        (std::vector<std::string> {
            ".har: Файлы страницы пропущены (картинки, скрипты, стили, шрифты): 1",
            ".har: Повторы одних и тех же вызовов пропущены: 1",
            ".har: Предварительные запросы CORS (OPTIONS) пропущены: 1",
            ".har: Записи не по HTTP (WebSocket, data: и другие) пропущены: 1",
            ".har: Ответы больше 1 МБ сохранены примерами без тела: 1",
            ".har: Запросы с заголовками Cookie или Authorization из браузера, в которых его сессия: 1. Удалите их или "
            "перенесите в переменные",
        }));
}

TEST_F(HarPipeline, DeepNestingInsideALogEndsWithAClearReport)
{
    const std::size_t depth = 100'000;
    std::string text = R"({"log":{"version":"1.2","entries":[{"request":{"url":"http://h/","postData":)";
    // The brackets balance, so depth is the sole reason to refuse this text. Building it as a
    // string avoids creating and dumping a Json value nested this deep.
    text += std::string(depth, '[') + std::string(depth, ']') + "}}]}}";
    auto report = import_one("deep.har", text);
    EXPECT_TRUE(report.collections.empty());
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].source, "deep.har");
    EXPECT_TRUE(report.skipped[0].reason.starts_with("Nested too deep: ")) << report.skipped[0].reason;
}

} // namespace
} // namespace lk::testing
