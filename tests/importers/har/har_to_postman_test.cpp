/*
 * Feeds hand-made HAR logs to har_to_postman and checks the collection and the counters it
 * returns. The helpers build a log from the inside out: response makes a fragment, entry merges
 * fragments into a request and its record, and log_of wraps the entries. The tests then follow the
 * conversion from choosing entries, through grouping by host, to headers, bodies and saved
 * examples. The content type and form row helpers are also tested directly.
 */
#include <gtest/gtest.h>

#include "importers/har/content_language.h"
#include "importers/har/har_to_postman.h"
#include "importers/har/urlencoded.h"

namespace lk::importers::har {
namespace {

Json log_of(Json entries) { return Json {{"log", {{"version", "1.2"}, {"entries", std::move(entries)}}}}; }

// The extras are merged one level deep and replace keys that exist already. extra_request lands
// inside "request", while extra_entry lands beside it, which is where a response belongs.
Json entry(std::string method, std::string url, Json extra_request = Json::object(), Json extra_entry = Json::object())
{
    Json request {{"method", std::move(method)}, {"url", std::move(url)}};
    for (auto& [key, value] : extra_request.items())
        request[key] = value;
    Json out {{"request", std::move(request)}};
    for (auto& [key, value] : extra_entry.items())
        out[key] = value;
    return out;
}

// Returns an object with the single key "response", ready to pass as extra_entry; callers that
// need the bare value index it. The padded status text and the ":status" header are there on
// purpose: the example test expects the first trimmed and the second gone.
Json response(Json status, std::string mime, std::string text, Json more_content = Json::object())
{
    Json content {{"mimeType", std::move(mime)}, {"text", std::move(text)}};
    for (auto& [key, value] : more_content.items())
        content[key] = value;
    return Json {{"response",
        {{"status", std::move(status)}, {"statusText", " OK "}, {"content", content},
            {"headers",
                Json::array({{{"name", ":status"}, {"value", "200"}}, {{"name", "Set-Cookie"}, {"value", "a=1"}}})}}}};
}

TEST(HarToPostman, LeavesOutWhatIsNoCallAndCountsEachKind)
{
    // An explicit resource type outweighs the MIME type, so the fetch of a PNG is kept. Resource
    // types are matched with their case, which keeps "Image", whereas methods, MIME types and
    // header names match in any case. Two calls are repeats only if query and body agree as well.
    Json entries = Json::array({
        Json::object(), // no request: counted nowhere
        entry("GET", "ws://h/socket"), // not http
        entry("GET", "HTTP://h/caps"), // scheme in capitals
        entry("GET", "http://user@/x"), // empty host
        Json {{"request", "text"}}, // request that is a text
        entry("options", "https://h/a",
            {{"headers", Json::array({{{"name", "ACCESS-CONTROL-REQUEST-METHOD"}, {"value", "PUT"}}})}}),
        entry("OPTIONS", "https://h/a"), // a plain OPTIONS is kept
        entry("GET", "https://h/logo", {}, response(200, "IMAGE/PNG", "")),
        entry("GET", "https://h/font", {}, {{"_resourceType", "font"}}),
        entry("GET", "https://h/kept", {}, {{"_resourceType", "Image"}}),
        entry("GET", "https://h/fetch", {},
            Json {{"_resourceType", "fetch"}, {"response", response(200, "image/png", "")["response"]}}),
        entry("GET", "https://h/q?a=1"),
        entry("GET", "https://h/q?a=1"), // repeat
        entry("GET", "https://h/q?a=2"),
        entry("POST", "https://h/p", {{"postData", {{"text", "one"}}}}),
        entry("POST", "https://h/p", {{"postData", {{"text", "two"}}}}),
    });
    auto out = har_to_postman(log_of(entries), "capture");
    // Of the 16 entries one is counted nowhere and 4 + 1 + 2 + 1 = 8 are counted as left out,
    // which leaves the seven names below.
    EXPECT_EQ(out.not_http, 4u);
    EXPECT_EQ(out.preflights, 1u);
    EXPECT_EQ(out.page_files, 2u);
    EXPECT_EQ(out.repeats, 1u);
    std::vector<std::string> names;
    for (const auto& item : out.collection["item"])
        names.push_back(item["name"]);
    // Names hold the method and path without the query, so different calls may share one.
    EXPECT_EQ(names,
        (std::vector<std::string> {"OPTIONS /a", "GET /kept", "GET /fetch", "GET /q", "GET /q", "POST /p", "POST /p"}));
}

TEST(HarToPostman, GroupsHostsInFirstOrderAndKeepsOneHostFlat)
{
    auto flat = har_to_postman(log_of(Json::array({entry("GET", "http://u:p@API.Example:8080")})), "c").collection;
    ASSERT_EQ(flat["item"].size(), 1u);
    EXPECT_EQ(flat["item"][0]["name"], "GET /");
    EXPECT_EQ(flat["info"]["schema"].get<std::string>().size(), 68u);

    // The folder name is the host with its port but without the user part. The third entry joins
    // the folder of the first although host A came between them.
    auto grouped = har_to_postman(log_of(Json::array({entry("GET", "http://u@B:1/x"), entry("GET", "http://A/y"),
                                      entry("GET", "http://B:1/z#f")})),
        "c")
                       .collection;
    ASSERT_EQ(grouped["item"].size(), 2u);
    EXPECT_EQ(grouped["item"][0]["name"], "B:1");
    EXPECT_EQ(grouped["item"][0]["item"].size(), 2u);
    EXPECT_EQ(grouped["item"][1]["name"], "A");

    // Entries that are not an array give an empty collection rather than an error.
    EXPECT_EQ(har_to_postman(Json {{"log", {{"entries", Json::object()}}}}, "c").collection["item"], Json::array());
}

TEST(HarToPostman, RequestHeadersAndBodies)
{
    // Host, Content-Length, the pseudo-header and the nameless header must vanish, while X-A
    // without a value stays with an empty one.
    Json headers = Json::array({{{"name", "Host"}, {"value", "h"}}, {{"name", "Content-Length"}, {"value", "3"}},
        {{"name", ":authority"}, {"value", "h"}}, {{"name", "Cookie"}, {"value", "s=1"}},
        {{"name", "Authorization"}, {"value", "Bearer t"}}, {{"name", "X-A"}}, {{"value", "nameless"}}});
    // One entry per kind of body: a form given as text, multipart as text, multipart as params, an
    // empty postData on a GET, and JSON.
    Json entries = Json::array({
        entry("post", "https://h/form",
            {{"headers", headers},
                {"postData",
                    {{"mimeType", "application/x-www-form-urlencoded; charset=UTF-8"},
                        {"text", "a=1&b=two+words%21&&"}}}}),
        entry("POST", "https://h/multi",
            {{"postData", {{"mimeType", "multipart/form-data; boundary=x"}, {"text", "--x..."}}}}),
        entry("POST", "https://h/files",
            {{"postData",
                {{"mimeType", "multipart/form-data"},
                    {"params",
                        Json::array({{{"name", "f"}, {"fileName", "a.png"}, {"value", "bytes"}},
                            {{"name", "t"}, {"value", "v"}}})}}}}),
        entry("GET", "https://h/get", {{"postData", Json::object()}}),
        entry("PUT", "https://h/json", {{"postData", {{"mimeType", "Application/JSON"}, {"text", "{}"}}}}),
    });
    auto out = har_to_postman(log_of(entries), "c");
    const auto& items = out.collection["item"];
    ASSERT_EQ(items.size(), 5u);
    // Counts requests, not headers: Cookie and Authorization in the same request make one.
    EXPECT_EQ(out.credential_requests, 1u);
    EXPECT_EQ(items[0]["request"]["method"], "POST");
    EXPECT_EQ(items[0]["request"]["header"],
        Json::parse(
            R"([{"key":"Cookie","value":"s=1"},{"key":"Authorization","value":"Bearer t"},{"key":"X-A","value":""}])"));
    // In "a=1&b=two+words%21&&" the plus becomes a space and %21 an exclamation mark, and the
    // empty pieces after the last "&" give no rows.
    EXPECT_EQ(items[0]["request"]["body"],
        Json::parse(
            R"({"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"},{"key":"b","value":"two words!"}]})"));
    // Multipart that comes as text without params is not split into rows; it stays raw.
    EXPECT_EQ(items[1]["request"]["body"]["mode"], "raw");
    EXPECT_EQ(items[1]["request"]["body"]["options"]["raw"]["language"], "text");
    // The recorded file content is dropped and src stays empty, because a HAR gives a file name
    // but no path on this machine.
    EXPECT_EQ(items[2]["request"]["body"],
        Json::parse(
            R"({"mode":"formdata","formdata":[{"key":"f","type":"file","src":""},{"key":"t","type":"text","value":"v"}]})"));
    // An empty postData gives no body, yet the GET still gets the setting that lets it carry one.
    EXPECT_FALSE(items[3]["request"].contains("body"));
    EXPECT_EQ(items[3]["protocolProfileBehavior"], Json::parse(R"({"disableBodyPruning":true})"));
    EXPECT_EQ(items[4]["request"]["body"]["options"]["raw"]["language"], "json");
    EXPECT_EQ(items[4]["request"]["url"], Json::parse(R"({"raw":"https://h/json"})"));
}

TEST(HarToPostman, ExamplesFromRecordedResponses)
{
    // One byte over the limit. The last two rows pin the boundary: a body of exactly
    // max_example_body is kept, and one more byte empties it while the example itself remains.
    const std::string big(max_example_body + 1, 'a');
    // Only a positive whole number counts as a status, so 0, "200", 200.5 and -1 give no example.
    // A base64 body is decoded first, and one that cannot be stored as text leaves the example
    // with an empty body.
    struct Case {
        Json response;
        bool example;
        std::string name;
        std::string body;
    } cases[] = {
        {response(200, "text/plain", "hi")["response"], true, "200 OK", "hi"},
        {response(0, "text/plain", "hi")["response"], false, "", ""},
        {response("200", "text/plain", "hi")["response"], false, "", ""},
        {response(200.5, "text/plain", "hi")["response"], false, "", ""},
        {response(-1, "text/plain", "hi")["response"], false, "", ""},
        {response(200, "application/json", "eyJhIjoxfQ==", {{"encoding", "base64"}})["response"], true, "200 OK",
            "{\"a\":1}"},
        {response(200, "application/octet-stream", "iVBORw==", {{"encoding", "base64"}})["response"], true, "200 OK",
            ""},
        {response(200, "text/plain", "not base64", {{"encoding", "base64"}})["response"], true, "200 OK", ""},
        {response(200, "text/plain", "/w==", {{"encoding", "base64"}})["response"], true, "200 OK", ""},
        {response(200, "text/plain", big)["response"], true, "200 OK", ""},
        {response(200, "text/plain", std::string(max_example_body, 'a'))["response"], true, "200 OK",
            std::string(max_example_body, 'a')},
    };
    for (const auto& c : cases) {
        auto out = har_to_postman(
            log_of(Json::array({Json {{"request", {{"url", "http://h/"}}}, {"response", c.response}}})), "c");
        const auto& item = out.collection["item"][0];
        // The dump is cut because the large rows would otherwise print about a megabyte on
        // failure.
        SCOPED_TRACE(c.response.dump().substr(0, 120));
        ASSERT_EQ(item.contains("response"), c.example);
        // Such an item has no response to index below.
        if (!c.example)
            continue;
        const auto& example = item["response"][0];
        EXPECT_EQ(example["name"], c.name);
        EXPECT_EQ(example["body"], c.body);
        EXPECT_EQ(example["code"], 200);
        EXPECT_EQ(example["status"], "OK");
        EXPECT_EQ(example["header"], Json::parse(R"([{"key":"Set-Cookie","value":"a=1"}])"));
        // An example carries its own copy of the request it answers, equal to the converted one.
        EXPECT_EQ(example["originalRequest"], item["request"]);
        // Comparing with big singles out the one row over the limit; bodies emptied for other
        // reasons must not be counted.
        EXPECT_EQ(out.large_bodies, c.response["content"]["text"] == big ? 1u : 0u);
    }
    // A blank status text leaves the bare code as the name, without a trailing space. The missing
    // content falls back to the language "text".
    Json no_reason {{"status", 204}, {"statusText", "  "}};
    auto out = har_to_postman(
        log_of(Json::array({Json {{"request", {{"url", "http://h/"}}}, {"response", no_reason}}})), "c");
    EXPECT_EQ(out.collection["item"][0]["response"][0]["name"], "204");
    EXPECT_EQ(out.collection["item"][0]["response"][0]["_postman_previewlanguage"], "text");
}

TEST(HarToPostman, ContentLanguagesAndFormRows)
{
    EXPECT_EQ(language_of_content_type("application/XHTML+XML"), "xml");
    EXPECT_EQ(language_of_content_type("text/HTML"), "html");
    EXPECT_EQ(language_of_content_type("application/vnd.api+json"), "json");
    EXPECT_EQ(language_of_content_type("text/javascript"), "javascript");
    EXPECT_EQ(language_of_content_type(""), "text");
    // A row without "=" gets an empty value, and a row may have an empty key. The broken escape
    // %zz is left as written, while %FF decodes to a byte that is not valid UTF-8 and becomes
    // U+FFFD.
    EXPECT_EQ(urlencoded_rows("=v&k&%zz=%C3%A9%FF"),
        Json::parse(R"([{"key":"","value":"v"},{"key":"k","value":""},{"key":"%zz","value":"é\uFFFD"}])"));
}

} // namespace
} // namespace lk::importers::har
