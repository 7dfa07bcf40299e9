#include <gtest/gtest.h>

#include "importers/captures/charles_reader.h"

namespace lk::importers::captures {
namespace {

// Members given here replace the defaults but cannot remove one, so cases without a scheme build
// their object directly.
Json transaction(Json members)
{
    Json out {{"method", "GET"}, {"scheme", "http"}, {"host", "h"}};
    for (auto& [key, value] : members.items())
        out[key] = value;
    return out;
}

// The marker "<skipped>" makes a dropped transaction show up as a mismatch instead of an access to
// a missing entry.
std::string url_of(Json members)
{
    auto out = charles_to_entries(Json::array({transaction(std::move(members))}));
    return out.entries.empty() ? "<skipped>" : out.entries[0]["request"]["url"].get<std::string>();
}

TEST(CharlesReader, TransactionListsAndSkips)
{
    // A document without a list of transactions gives nothing and counts nothing as skipped.
    for (const char* document : {R"({"transactions":{}})", R"("text")", "5", R"({"other":[]})"}) {
        auto out = charles_to_entries(Json::parse(document));
        EXPECT_TRUE(out.entries.empty()) << document;
        EXPECT_EQ(out.skipped, 0u) << document;
    }
    // Seven of the eight items are skipped. A method is recognised as CONNECT in lower case too,
    // but the scheme "HTTPS" in capitals is not accepted. The item to survive names protocol
    // HTTP/1.1 in place of a scheme.
    Json list = Json::array({1, transaction({{"method", "connect"}}), transaction({{"method", ""}}),
        transaction({{"scheme", "HTTPS"}}), Json {{"method", "GET"}, {"protocol", "HTTP/1.1"}, {"host", "h"}},
        transaction({{"host", ""}}), transaction({{"scheme", "ws"}}), Json {{"method", "GET"}, {"host", "h"}}});
    // The list may sit under "transactions", as here, or be the whole document, as in the other
    // tests.
    auto out = charles_to_entries(Json {{"transactions", list}});
    EXPECT_EQ(out.skipped, 7u);
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.entries[0]["request"]["url"], "http://h/");
}

TEST(CharlesReader, UrlRule)
{
    // When actualPort is present it decides alone: 0, "65536" or "80 " leaves the URL without a
    // port, even if port holds 81. The default port of the scheme is dropped, so https with 443
    // shows none. A path gains its leading slash, extra question marks before the query are cut,
    // and a query already in the path wins over the query field. A bare IPv6 host gets brackets.
    struct Case {
        Json members;
        const char* url;
    } cases[] = {
        {{{"scheme", "https"}, {"actualPort", 443}, {"port", 8443}, {"path", "items/7"}, {"query", "??a=1"}},
            "https://h/items/7?a=1"},
        {{{"actualPort", "8080"}}, "http://h:8080/"},
        {{{"actualPort", "+8080"}}, "http://h:8080/"},
        {{{"actualPort", 0}, {"port", 81}}, "http://h/"},
        {{{"actualPort", "65536"}}, "http://h/"},
        {{{"actualPort", "80 "}, {"port", 81}}, "http://h/"},
        {{{"actualPort", -1}}, "http://h/"},
        {{{"port", 80}}, "http://h/"},
        {{{"port", 8443}, {"scheme", "https"}}, "https://h:8443/"},
        {{{"host", "::1"}}, "http://[::1]/"},
        {{{"host", "[::1]"}, {"port", 8}}, "http://[::1]:8/"},
        {{{"path", "/a?b=1"}, {"query", "c=2"}}, "http://h/a?b=1"},
        {{{"path", "/a"}, {"query", "?"}}, "http://h/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_of(c.members), c.url) << c.members.dump();
}

TEST(CharlesReader, RequestBodiesAndHeaders)
{
    // "key" serves where "name" is absent, but not where the name is a number, so X-B is dropped.
    // A value that is not a string becomes empty. Content-Length is left out.
    Json headers = Json::array(
        {{{"name", "Content-Type"}, {"value", "application/json"}}, {{"key", "X-A"}, {"value", 5}},
            {{"name", 7}, {"key", "X-B"}}, {{"value", "nameless"}}, {{"name", "Content-Length"}, {"value", "7"}}});
    // The first body decodes to {"a":1} and takes its type from the Content-Type header. "AGE="
    // decodes to a zero byte and "a", so it is binary.
    Json list = Json::array({
        transaction({{"method", "POST"},
            {"request", {{"header", {{"headers", headers}}}, {"body", {{"encoded", "eyJhIjoxfQ=="}}}}}}),
        transaction({{"request",
            {{"headers", Json::array()}, {"mimeType", "text/plain"}, {"body", {{"encoded", "not base64!"}}}}}}),
        transaction({{"request", {{"body", {{"base64", "AGE="}}}}}}),
        transaction({{"request", {{"mimeType", "text/plain"}, {"body", "plain\u0001"}}}}),
        transaction({{"request", {{"body", {{"text", 5}}}}}}),
    });
    auto out = charles_to_entries(list);
    ASSERT_EQ(out.entries.size(), 5u);
    EXPECT_EQ(out.entries[0]["request"],
        Json::parse(
            R"({"method":"POST","url":"http://h/","headers":[{"name":"Content-Type","value":"application/json"},{"name":"X-A","value":""}],"postData":{"mimeType":"application/json","text":"{\"a\":1}"}})"));
    EXPECT_FALSE(out.entries[1]["request"].contains("postData"));
    EXPECT_FALSE(out.entries[2]["request"].contains("postData"));
    // Text given as a plain string is kept as it stands, control character included; there is no
    // decoding step to fail.
    EXPECT_EQ(out.entries[3]["request"]["postData"], Json::parse(R"({"mimeType":"text/plain","text":"plain\u0001"})"));
    EXPECT_FALSE(out.entries[4]["request"].contains("postData"));
    // The two are the invalid base64 and the binary body. A text that is a number is not counted.
    EXPECT_EQ(out.unreadable_bodies, 2u);
}

TEST(CharlesReader, ResponseStatus)
{
    Json first_line {{"firstLine", "HTTP/1.1 404 Not Found"}};
    // A numeric status comes first, then the first line, then statusCode: 404 beats the 200 in the
    // first case. The reason can still come from the first line when the number does not, as in
    // 201 "Not Found". Numbers may be strings with a plus sign, but 70000 is over the 16-bit
    // range.
    struct Case {
        Json response;
        std::optional<int> status;
        const char* text;
    } cases[] = {
        {{{"status", "COMPLETE"}, {"statusCode", 200}, {"header", first_line}}, 404, "Not Found"},
        {{{"status", 201}, {"header", first_line}}, 201, "Not Found"},
        {{{"statusCode", "+202"}, {"statusText", "Accepted"}}, 202, "Accepted"},
        {{{"status", 70000}}, std::nullopt, ""},
        {{{"header", {{"firstLine", "garbage"}}}}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto out = charles_to_entries(Json::array({transaction({{"response", c.response}})}));
        ASSERT_EQ(out.entries.size(), 1u);
        const auto& entry = out.entries[0];
        // Without a usable status the response is left out, while the entry itself stays.
        ASSERT_EQ(entry.contains("response"), c.status.has_value()) << c.response.dump();
        if (!c.status)
            continue;
        EXPECT_EQ(entry["response"]["status"], *c.status);
        EXPECT_EQ(entry["response"]["statusText"], c.text);
        EXPECT_EQ(entry["response"]["content"], Json::parse(R"({"mimeType":"","text":""})"));
    }
}

} // namespace
} // namespace lk::importers::captures
